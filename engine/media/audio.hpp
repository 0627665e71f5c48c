#pragma once
// Sound: clips read from content/audio/NAME.wav, a backend that plays them (the sound device through
// SDL2_mixer, or a silent one when there is no device or the game runs headless), and the record of every
// play of this run, which the automation runner and the tests read back whichever backend plays.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"

namespace lp {

class GameObject;

/** One sound effect: its name (the file name without ".wav"), its file and how long it plays. */
struct AudioClip {
  std::string name;
  std::filesystem::path file;
  double seconds = 0;
  int sample_rate = 0;
  int channels = 0;
};

/** The clips of content/audio, read on first use by name and kept for the run. */
class AudioClips {
 public:
  explicit AudioClips(std::filesystem::path content_dir = {});

  const std::filesystem::path& audio_dir() const { return m_dir; }
  /** The clip `name`, read from audio_dir()/name.wav the first time; null when the file is missing or not
   *  a WAV file, with the reason (naming the file) in `error`. */
  const AudioClip* get(std::string_view name, std::string* error = nullptr);
  /** "" when `name` is empty (no clip) or names a readable clip; otherwise the error, naming the file.
   *  Scene loading calls it for every clip field. */
  std::string check(std::string_view name);
  /** Reads every .wav file of audio_dir() now; returns one error line per bad file. */
  std::vector<std::string> load_all();

 private:
  std::filesystem::path m_dir;
  std::map<std::string, AudioClip, std::less<>> m_clips;
  std::map<std::string, std::string, std::less<>> m_errors;
};

/** Plays clips on voices. Voice ids are never reused within a run, so a stale id stops nothing. */
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /** "mixer" or "silent", for log lines. */
  virtual const char* name() const = 0;
  /** Starts `clip` at `volume` (0..1), looping or once; `now` is the unscaled game time. Returns the voice
   *  id, or -1 when the clip cannot be played (logged). */
  virtual int play(const AudioClip& clip, float volume, bool loop, double now) = 0;
  virtual void stop(int voice) = 0;
  virtual bool playing(int voice, double now) const = 0;
  virtual void set_volume(int voice, float volume) = 0;
};

/** Plays into nothing, but knows how long each clip lasts, so `playing` reads as it would with sound. */
class SilentAudio final : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }
  int play(const AudioClip& clip, float volume, bool loop, double now) override;
  void stop(int voice) override;
  bool playing(int voice, double now) const override;
  void set_volume(int /*voice*/, float /*volume*/) override {}

 private:
  struct Voice {
    double end = 0;
    bool loop = false;
  };
  std::map<int, Voice> m_voices;
  int m_next = 1;
};

/** The sound device through SDL2_mixer, or null when it cannot be opened (the reason in `error`). */
std::unique_ptr<AudioBackend> open_mixer_audio(std::string* error);

/** One play of this run. */
struct PlayRecord {
  Ref<GameObject> object;  // the object whose audio source played; null once it is gone
  std::string path;        // that object's path at the time
  std::string clip;
  std::uint64_t frame = 0;
};

/** How the game sounds: the device when it can be opened (else silent, with one log line), or silent. */
enum class AudioMode { Device, Silent };

/**
 * The audio of this process: clips, backend and the record of plays. The app makes one at start-up (a
 * test makes its own); it is reached through `audio()`, like the engine.
 */
class Audio {
 public:
  Audio(std::filesystem::path content_dir, AudioMode mode);
  /** With a given backend (tests); null means silent. */
  Audio(std::filesystem::path content_dir, std::unique_ptr<AudioBackend> backend);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  /** The audio of this process: the last one made and not yet destroyed, or a silent one without clips. */
  static Audio& current();

  AudioClips& clips() { return m_clips; }
  AudioBackend& backend() { return *m_backend; }

  /** Plays clip `name` for `source` and records it; -1 when the clip is unknown (logged, naming the file). */
  int play(const GameObject& source, std::string_view clip, float volume, bool loop);
  void stop(int voice);
  bool playing(int voice) const;
  void set_volume(int voice, float volume);

  const std::vector<PlayRecord>& record() const { return m_record; }
  void clear_record() { m_record.clear(); }

 private:
  static double now();

  AudioClips m_clips;
  std::unique_ptr<AudioBackend> m_backend;
  std::vector<PlayRecord> m_record;
  Audio* m_previous = nullptr;
};

inline Audio& audio() { return Audio::current(); }

/** Plays recorded this run on the audio sources of `object` (for the automation runner). */
std::size_t sound_count(const GameObject& object);
/** The clip of the last play on `object`'s audio sources, or "" when there was none. */
std::string sound_last(const GameObject& object);

}  // namespace lp
