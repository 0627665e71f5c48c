/*
 * Plays sounds through audio sources on engine objects, using small WAV files written to a
 * temporary directory, and reads the outcome back from the play record, the per-object sound
 * counts and the log. The Audio object is never handed to a source; each test that plays builds
 * one first, and the source finds it. In silent mode a sound's end follows from the clip's length
 * and the engine's frames. The last two tests choose SDL's audio driver through the environment,
 * once to get the mixer and once to force the fallback to silence.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/register.hpp"
#include "engine/platform/log.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// A mono 16-bit PCM file of `seconds` of a quiet tone.
void write_wav(const fs::path& file, double seconds, int rate = 22050) {
  // A frame is one 2-byte sample here: 0.5 s at 22050 Hz gives 11025 frames and 22050 data bytes.
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t data_bytes = frames * 2;
  std::ofstream out(file, std::ios::binary);
  // WAV numbers are little-endian. These helpers write the value's bytes as they lie in memory, so
  // they rely on a little-endian host.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: 36 bytes of headers plus the samples, so 22086
  // for horn.wav.
  u32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  // Bytes per second, then bytes per frame (2) and bits per sample (16). The three must agree with
  // each other and with the mono format above.
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data_bytes);
  // The samples are signed, within 800 either side of zero. The cast to unsigned keeps their two's
  // complement bits, which is what the file needs.
  for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>(std::lround(800 * std::sin(i * 0.1))));
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    m_content = lp::test::unique_temp_dir("lp-audio");
    fs::create_directories(m_content / "audio");
    write_wav(m_content / "audio" / "horn.wav", 0.5);
    write_wav(m_content / "audio" / "click.wav", 0.1);
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test reads it.
    std::ofstream(m_content / "audio" / "broken.wav") << "not a sound";
    lp::register_media(m_registry);
    lp::log::clear_memory();
  }
  void TearDown() override { fs::remove_all(m_content); }

  // The fields are set before the component is attached, so whatever runs on attaching already
  // sees the clip and play_on_awake. The reference stays good after the move, because only
  // ownership passes to the object.
  lp::AudioSource& add_source(lp::GameObject& o, const std::string& clip = "", bool play_on_awake = false) {
    auto c = m_registry.create(m_registry.get("AudioSource"));
    auto& source = static_cast<lp::AudioSource&>(*c);
    source.clip = clip;
    source.play_on_awake = play_on_awake;
    o.add_component(std::move(c));
    return source;
  }

  fs::path m_content;
  lp::Registry m_registry;
  lp::Engine m_engine;
};

TEST_F(AudioTest, SilentBackendRecordsEveryPlayWithObjectClipAndFrame) {
  lp::Audio audio(m_content, lp::AudioMode::Silent);
  lp::GameObject& ship = m_engine.create_object("Ship");
  lp::GameObject& horn = m_engine.create_object("Horn", &ship);
  lp::GameObject& other = m_engine.create_object("Other");
  lp::AudioSource& source = add_source(horn, "horn");
  add_source(other, "click");

  m_engine.frame(0.02);
  source.play();
  m_engine.frame(0.02);
  source.play_once("click");

  ASSERT_EQ(audio.record().size(), 2u);
  EXPECT_EQ(audio.record()[0].path, "Ship/Horn");
  EXPECT_EQ(audio.record()[0].clip, "horn");
  // The frame is the number of frames run before the play: one before the horn, two before the
  // click.
  EXPECT_EQ(audio.record()[0].frame, 1u);
  EXPECT_EQ(audio.record()[1].clip, "click");
  EXPECT_EQ(audio.record()[1].frame, 2u);
  EXPECT_EQ(lp::sound_count(horn), 2u);
  EXPECT_EQ(lp::sound_last(horn), "click");
  EXPECT_EQ(lp::sound_count(other), 0u);
  EXPECT_EQ(lp::sound_last(other), "");
  // Counts belong to the object that holds the source. Ship stays at 0 although its child Horn
  // played twice.
  EXPECT_EQ(lp::sound_count(ship), 0u);
}

TEST_F(AudioTest, PlayingLastsTheClipsLengthOnTheUnscaledClockAndLoopsUntilStopped) {
  lp::Audio audio(m_content, lp::AudioMode::Silent);
  lp::GameObject& o = m_engine.create_object("Speaker");
  lp::AudioSource& source = add_source(o, "horn");
  m_engine.frame(0.1);
  source.play();
  EXPECT_TRUE(source.is_playing());
  // Sound goes on through a pause: the time scale does not stretch it.
  m_engine.clock().set_time_scale(0);
  // Four frames make 0.4 s of the 0.5 s clip. The next one brings it to 0.51 s, just past the end,
  // so rounding cannot decide the check. The 0.1 s frame before play does not count.
  for (int i = 0; i < 4; ++i) m_engine.frame(0.1);
  EXPECT_TRUE(source.is_playing());
  m_engine.frame(0.11);
  EXPECT_FALSE(source.is_playing());

  source.loop = true;
  source.play();
  // 2 s is four times the clip's length, so only looping can keep it playing.
  for (int i = 0; i < 20; ++i) m_engine.frame(0.1);
  EXPECT_TRUE(source.is_playing());
  source.stop();
  EXPECT_FALSE(source.is_playing());
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenSwitchedOnAndSwitchingOffStopsAndRefusesPlays) {
  lp::Audio audio(m_content, lp::AudioMode::Silent);
  lp::GameObject& ramp = m_engine.create_object("Ramp");
  // Switched off before the source is attached, so that attaching does not start the sound and
  // set_active(true) is what does.
  ramp.set_active(false);
  lp::AudioSource& source = add_source(ramp, "horn", true);
  source.loop = true;
  EXPECT_EQ(lp::sound_count(ramp), 0u);

  ramp.set_active(true);
  EXPECT_EQ(lp::sound_count(ramp), 1u);
  EXPECT_TRUE(source.is_playing());

  source.set_enabled(false);
  EXPECT_FALSE(source.is_playing());
  source.play();
  source.play_once("click");
  // Still the one play from switching on: a refused play or play_once is logged but not counted.
  EXPECT_EQ(lp::sound_count(ramp), 1u);
  EXPECT_EQ(lp::log::count_containing("Ramp: AudioSource: play refused"), 1u);
  EXPECT_EQ(lp::log::count_containing("Ramp: AudioSource: play_once refused"), 1u);
}

TEST_F(AudioTest, MissingOrBrokenWavIsAnErrorNamingTheFile) {
  lp::Audio audio(m_content, lp::AudioMode::Silent);
  struct Case {
    std::string clip;
    std::string in_error;
  };
  const std::vector<Case> cases{
      {"nosuch", (m_content / "audio" / "nosuch.wav").string() + ": no such sound file"},
      {"broken", (m_content / "audio" / "broken.wav").string() + ": not a readable WAV file"},
      {"../horn", "'../horn' is not a sound clip name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    EXPECT_NE(audio.clips().check(c.clip).find(c.in_error), std::string::npos) << audio.clips().check(c.clip);
  }
  EXPECT_EQ(audio.clips().check("horn"), "");
  EXPECT_EQ(audio.clips().check(""), "");
  // Loads the files that are in the directory and returns one error for each that fails. horn and
  // click load, so broken.wav is the only entry; a name without a file, such as nosuch, cannot
  // show up here.
  const std::vector<std::string> all = audio.clips().load_all();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_NE(all[0].find("broken.wav"), std::string::npos);

  // Played anyway: logged with the file, nothing recorded, nothing thrown.
  lp::GameObject& o = m_engine.create_object("Speaker");
  lp::AudioSource& source = add_source(o, "nosuch");
  source.play();
  EXPECT_EQ(lp::sound_count(o), 0u);
  EXPECT_FALSE(source.is_playing());
  EXPECT_EQ(lp::log::count_containing("Speaker: AudioSource: cannot play: " + cases[0].in_error), 1u);
}

TEST_F(AudioTest, VolumeSetThroughTheRegistryIsClamped) {
  lp::GameObject& o = m_engine.create_object("Speaker");
  lp::AudioSource& source = add_source(o);
  const lp::FieldInfo& volume = m_registry.get("AudioSource").field("volume");
  // NaN compares false against both bounds, so a plain clamp would let it through. The setter has
  // to turn it into 0.
  for (auto [given, kept] : std::vector<std::pair<float, float>>{{-1, 0}, {0.25f, 0.25f}, {3, 1}, {NAN, 0}}) {
    volume.set(&source, lp::Value{given, {}});
    EXPECT_FLOAT_EQ(std::get<float>(volume.get(&source).one), kept) << given;
  }
}

TEST_F(AudioTest, MixerOnTheDummyDevicePlaysAndStillRecords) {
  // Set before Audio is built, since the driver is chosen when the device is opened. The variable
  // outlives the test; the final argument 1 lets the next test overwrite it.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  lp::Audio audio(m_content, lp::AudioMode::Device);
  EXPECT_STREQ(audio.backend().name(), "mixer");
  lp::GameObject& o = m_engine.create_object("Speaker");
  lp::AudioSource& source = add_source(o, "horn");
  source.loop = true;
  source.play();
  source.play_once("click");
  // play_once adds a sound on top and does not end the looping horn, so the source is still
  // playing and both plays are counted.
  EXPECT_TRUE(source.is_playing());
  EXPECT_EQ(lp::sound_count(o), 2u);
  EXPECT_EQ(lp::sound_last(o), "click");
  source.stop();
  EXPECT_FALSE(source.is_playing());
}

TEST_F(AudioTest, NoDeviceFallsBackToSilentWithOneLogLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  lp::Audio audio(m_content, lp::AudioMode::Device);
  // The failed device is no error to the caller: the constructor falls back, and plays are
  // recorded as in silent mode.
  EXPECT_STREQ(audio.backend().name(), "silent");
  EXPECT_EQ(lp::log::count_containing("audio: no sound device"), 1u);
  lp::GameObject& o = m_engine.create_object("Speaker");
  add_source(o, "horn").play();
  EXPECT_EQ(lp::sound_last(o), "horn");
}

}  // namespace
