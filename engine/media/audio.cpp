/*
 * Resolves clip names to WAV files and sends plays to a backend that hands out voice ids. A play
 * looks up its clip, adds an entry to the record, then starts a voice; the queries at the end read
 * that record and not the backend. Live Audio objects form a chain through a global pointer, the
 * newest being current, so a test can put its own in front and have the former one return
 * afterwards.
 */
#include "engine/media/audio.hpp"

#include <algorithm>
#include <system_error>

#include <SDL.h>
#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace lp {

// ---- clips ----

AudioClips::AudioClips(std::filesystem::path content_dir)
    : m_dir(content_dir.empty() ? std::filesystem::path() : content_dir / "audio") {}

namespace {
// A name must be a single path component, so 'a/b' is refused instead of reaching into a
// subfolder.
bool valid_clip_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\") == std::string_view::npos;
}

// Reads only what the game needs to know of the file; the samples are the backend's business.
std::string read_clip(const std::filesystem::path& file, AudioClip& clip) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return fmt::format("{}: no such sound file", file.string());
  SDL_AudioSpec wav{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &length))
    return fmt::format("{}: not a readable WAV file ({})", file.string(), SDL_GetError());
  // The decoded samples can go at once: what follows needs just the format and the byte length.
  SDL_FreeWAV(buffer);
  // A frame is one sample for each channel. 16-bit stereo gives 2 * 2 = 4 bytes, so 176400 bytes
  // at 44100 Hz last 1 second. The check below keeps both divisors above zero.
  const int frame_bytes = static_cast<int>(SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
  if (wav.freq <= 0 || frame_bytes <= 0)
    return fmt::format("{}: WAV file with no usable sample format", file.string());
  clip.file = file;
  clip.sample_rate = wav.freq;
  clip.channels = wav.channels;
  clip.seconds = static_cast<double>(length) / frame_bytes / wav.freq;
  return {};
}
}  // namespace

const AudioClip* AudioClips::get(std::string_view name, std::string* error) {
  // Returned pointers stay valid while further clips are added, because std::map does not move its
  // nodes.
  if (auto it = m_clips.find(name); it != m_clips.end()) return &it->second;
  std::string why;
  // A failed read is remembered too: the file is not tried again by this object, even if it
  // appears later, and each request gets the same reason.
  if (auto it = m_errors.find(name); it != m_errors.end()) {
    why = it->second;
  } else if (!valid_clip_name(name)) {
    why = fmt::format("'{}' is not a sound clip name", name);
  } else if (m_dir.empty()) {
    why = fmt::format("{}.wav: no audio folder is set", name);
  } else {
    AudioClip clip;
    clip.name = std::string(name);
    why = read_clip(m_dir / (clip.name + ".wav"), clip);
    // The pair builds its key first, so the name is copied before the clip holding it is moved
    // away.
    if (why.empty()) return &m_clips.emplace(clip.name, std::move(clip)).first->second;
    m_errors.emplace(std::string(name), why);
  }
  if (error) *error = why;
  return nullptr;
}

std::string AudioClips::check(std::string_view name) {
  if (name.empty()) return {};
  std::string error;
  get(name, &error);
  return error;
}

std::vector<std::string> AudioClips::load_all() {
  std::vector<std::string> errors;
  std::error_code ec;
  if (m_dir.empty() || !std::filesystem::is_directory(m_dir, ec)) return errors;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir, ec))
    if (entry.path().extension() == ".wav") files.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the error lines in the same order from run to
  // run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files)
    if (std::string e = check(f.stem().string()); !e.empty()) errors.push_back(std::move(e));
  return errors;
}

// ---- the silent backend ----

int SilentAudio::play(const AudioClip& clip, float /*volume*/, bool loop, double now) {
  // Ids start at 1 and rise, so they never collide with the -1 that means no voice.
  const int id = m_next++;
  // A 1.5 second clip started at 10 ends at 11.5. The end is ignored for a looping voice, which
  // plays until stopped.
  m_voices[id] = Voice{now + clip.seconds, loop};
  return id;
}

void SilentAudio::stop(int voice) { m_voices.erase(voice); }

bool SilentAudio::playing(int voice, double now) const {
  auto it = m_voices.find(voice);
  if (it == m_voices.end()) return false;
  return it->second.loop || now < it->second.end;
}

// ---- the audio of the process ----

namespace {
Audio* g_audio = nullptr;

std::unique_ptr<AudioBackend> open_backend(AudioMode mode) {
  if (mode == AudioMode::Silent) return std::make_unique<SilentAudio>();
  std::string error;
  if (auto mixer = open_mixer_audio(&error)) return mixer;
  log::warn("audio: no sound device ({}); the game runs silent", error);
  return std::make_unique<SilentAudio>();
}
}  // namespace

Audio::Audio(std::filesystem::path content_dir, AudioMode mode) : Audio(std::move(content_dir), open_backend(mode)) {}

Audio::Audio(std::filesystem::path content_dir, std::unique_ptr<AudioBackend> backend)
    : m_clips(std::move(content_dir)),
      m_backend(backend ? std::move(backend) : std::make_unique<SilentAudio>()),
      m_previous(g_audio) {
  g_audio = this;
}

Audio::~Audio() {
  // With A made before B, destroying B makes A current again. Destroying A first leaves B current.
  if (g_audio == this) g_audio = m_previous;
}

Audio& Audio::current() {
  // The fallback's constructor also sets g_audio, so later calls return here until another Audio
  // is made.
  if (g_audio) return *g_audio;
  // Nothing set up audio (a tool, a test of something else): plays are still recorded, never heard.
  static Audio fallback({}, std::unique_ptr<AudioBackend>());
  return fallback;
}

// Unscaled, so slowing the game clock does not stretch a clip's playing time. Without an engine
// the time stays at 0.
double Audio::now() { return Engine::exists() ? Engine::current().clock().unscaled_time() : 0.0; }

int Audio::play(const GameObject& source, std::string_view clip_name, float volume, bool loop) {
  std::string error;
  const AudioClip* clip = m_clips.get(clip_name, &error);
  if (!clip) {
    log::error("{}: AudioSource: cannot play: {}", source.path(), error);
    return -1;
  }
  const std::uint64_t frame = Engine::exists() ? Engine::current().clock().frame_count() : 0;
  // Recorded before the backend starts the clip, so a play counts even when the backend returns
  // -1. An unknown clip has already returned and leaves no entry.
  m_record.push_back(PlayRecord{Ref<GameObject>(const_cast<GameObject*>(&source)), source.path(), clip->name, frame});
  return m_backend->play(*clip, std::clamp(volume, 0.0f, 1.0f), loop, now());
}

void Audio::stop(int voice) {
  if (voice >= 0) m_backend->stop(voice);
}

bool Audio::playing(int voice) const { return voice >= 0 && m_backend->playing(voice, now()); }

void Audio::set_volume(int voice, float volume) {
  if (voice >= 0) m_backend->set_volume(voice, std::clamp(volume, 0.0f, 1.0f));
}

std::size_t sound_count(const GameObject& object) {
  // Matches the object itself and not its path, so a renamed object keeps its plays. References to
  // destroyed objects are null and match nothing.
  const auto& record = audio().record();
  return static_cast<std::size_t>(std::count_if(record.begin(), record.end(),
                                                [&](const PlayRecord& r) { return r.object.get() == &object; }));
}

std::string sound_last(const GameObject& object) {
  const auto& record = audio().record();
  for (auto it = record.rbegin(); it != record.rend(); ++it)
    if (it->object.get() == &object) return it->clip;
  return {};
}

}  // namespace lp
