#pragma once
// A sound emitter on a scene object: one clip that it plays (looping or once), plus one-shot plays of any
// clip on top. Every play goes into the run's record (see audio.hpp), heard or not.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace lp {

class AudioSource : public Behaviour {
 public:
  /** The clip's name (content/audio/<clip>.wav); "" for none. */
  std::string clip;
  bool loop = false;
  bool play_on_awake = true;

  float volume() const { return m_volume; }
  /** Clamped to 0..1; applies at once to what is playing. */
  void set_volume(float volume);

  /** Plays `clip` from its start, replacing what this source played before. Refused (logged) while the
   *  source is switched off or has no clip. */
  void play();
  /** Plays `clip_name` once on top of whatever plays; stop() does not cut it, switching the source off does. */
  void play_once(std::string_view clip_name);
  /** Stops the clip started by play(). */
  void stop();
  /** Whether the clip started by play() is still sounding. */
  bool is_playing() const;

  void on_enable() override;
  void on_disable() override;

 private:
  bool can_play(std::string_view what) const;

  float m_volume = 1;
  int m_voice = -1;
  std::vector<int> m_one_shots;
};

}  // namespace lp
