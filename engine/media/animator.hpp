#pragma once
// Plays a named animation of its object: a keyframed clip of the object's local position, rotation and scale
// (an AnimationClip component of that name on the object), sampled on scaled time. An animation without a
// clip keeps only its name and time, so that the game and the tests can still see it run.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

namespace lp {

/** One clip: keys at `times` (seconds, rising), each channel either empty (left alone) or one value a key.
 *  Between keys the pose moves in a straight line (rotations turn the short way); before the first key it is
 *  the first key's, after the last the last's. */
class AnimationClip : public Behaviour {
 public:
  std::string clip;
  std::vector<float> times;
  std::vector<Vec3> positions;  // local
  std::vector<Vec3> rotations;  // local Euler angles in degrees
  std::vector<Vec3> scales;     // local

  /** The time of the last key; 0 without keys. */
  double duration() const { return times.empty() ? 0 : times.back(); }
  /** "" when the keys can be played, else why not (times not rising, a channel of the wrong length). */
  std::string fault() const;
  /** Puts `transform` in the pose at `t` seconds; does nothing for a clip with a fault. */
  void pose(double t, Transform& transform) const;
};

class Animator : public Behaviour {
 public:
  /** The animation played whenever the animator is switched on; "" for none. */
  std::string animation;
  /** Seconds of one run; 0 runs until stopped, or for the length of its clip when it has one. */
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
  /** The clip of the current animation on this object; null when it has none (or it cannot be played). */
  const AnimationClip* clip() const;

  void on_enable() override;
  void on_disable() override;
  void on_update() override;

 private:
  double run_length() const;

  std::string m_current;
  double m_time = 0;
  bool m_playing = false;
};

}  // namespace lp
