#pragma once
// Plays a named animation of its object. The animation data belongs to the window build; here the animator
// keeps which animation plays and for how long, so the game and the tests can see it run.

#include <string>
#include <string_view>

#include "engine/core/behaviour.hpp"

namespace lp {

class Animator : public Behaviour {
 public:
  /** The animation played whenever the animator is switched on; "" for none. */
  std::string animation;
  /** Seconds of one run; 0 runs until stopped. */
  float length = 0;
  bool loop = false;
  float speed = 1;

  /** Starts `name` from its beginning. */
  void play(std::string_view name);
  void stop();
  bool playing() const { return m_playing; }
  /** The animation playing or last played; "" when none has. */
  const std::string& current() const { return m_current; }
  /** Scaled seconds into the current run, times speed. */
  double time() const { return m_time; }

  void on_enable() override;
  void on_disable() override;
  void on_update() override;

 private:
  std::string m_current;
  double m_time = 0;
  bool m_playing = false;
};

}  // namespace lp
