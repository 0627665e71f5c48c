// The sound device through SDL2_mixer: one chunk per clip, read on first play, and a fixed set of channels.

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include "engine/media/audio.hpp"
#include "engine/platform/log.hpp"

namespace lp {

namespace {

constexpr int k_channels = 32;

class MixerAudio final : public AudioBackend {
 public:
  MixerAudio() : m_owner(k_channels, 0) { Mix_AllocateChannels(k_channels); }

  ~MixerAudio() override {
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : m_chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  const char* name() const override { return "mixer"; }

  int play(const AudioClip& clip, float volume, bool loop, double /*now*/) override {
    Mix_Chunk* chunk = chunk_of(clip);
    if (!chunk) return -1;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
      // Every channel busy: the sound is dropped, as a full mixer would do anyway.
      log::warn("audio: {}: not played: {}", clip.name, Mix_GetError());
      return -1;
    }
    Mix_Volume(channel, to_mixer_volume(volume));
    const int id = m_next++;
    int& owner = m_owner[static_cast<std::size_t>(channel)];
    m_channel_of.erase(owner);
    owner = id;
    m_channel_of[id] = channel;
    return id;
  }

  void stop(int voice) override {
    if (const int channel = channel_of(voice); channel >= 0) Mix_HaltChannel(channel);
    m_channel_of.erase(voice);
  }

  bool playing(int voice, double /*now*/) const override {
    const int channel = channel_of(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
  }

  void set_volume(int voice, float volume) override {
    if (const int channel = channel_of(voice); channel >= 0) Mix_Volume(channel, to_mixer_volume(volume));
  }

 private:
  static int to_mixer_volume(float volume) { return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f); }

  // A channel is reused once its sound ends; a voice owns it only while no later voice took it.
  int channel_of(int voice) const {
    auto it = m_channel_of.find(voice);
    if (it == m_channel_of.end()) return -1;
    return m_owner[static_cast<std::size_t>(it->second)] == voice ? it->second : -1;
  }

  Mix_Chunk* chunk_of(const AudioClip& clip) {
    const std::string key = clip.file.string();
    if (auto it = m_chunks.find(key); it != m_chunks.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(key.c_str());
    if (!chunk) {
      log::error("audio: {}: {}", key, Mix_GetError());
      return nullptr;
    }
    m_chunks.emplace(key, chunk);
    return chunk;
  }

  std::map<std::string, Mix_Chunk*> m_chunks;
  std::vector<int> m_owner;
  std::map<int, int> m_channel_of;
  int m_next = 1;
};

// The sound library prints each step of a failed device search to standard error ("ALSA lib ..."), some
// lines for every start on a machine without a sound card. The player is told once, by our own warning that
// the game runs silent; the library's lines go to the log at debug level.
__attribute__((format(printf, 5, 6))) void alsa_to_log(const char* file, int line, const char* function, int err,
                                                       const char* format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  log::debug("audio: alsa {}:{} ({}): {}{}{}", file ? file : "?", line, function ? function : "?", message,
             err ? ": " : "", err ? snd_strerror(err) : "");
}

}  // namespace

std::unique_ptr<AudioBackend> open_mixer_audio(std::string* error) {
  // SDL loads the same sound library when it looks for a device, so the handler holds for its calls too.
  snd_lib_error_set_handler(alsa_to_log);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<MixerAudio>();
}

}  // namespace lp
