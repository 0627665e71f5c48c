#pragma once
// Moves its object along a path of points over a set time, eased, once, looping or back and forth.

#include <string>
#include <vector>

#include "addons/tween/ease.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

namespace lp {

struct Registry;

/**
 * The path is `waypoints` when it has two points or more; one waypoint means "from where the object stands
 * to there"; no waypoints means `from` to `to`. Points are local positions (relative to the parent) when
 * `local_space` is set, world positions otherwise. The object moves at a steady speed along the path's
 * length, shaped by `ease` over each run.
 *
 * Switching the component on plays the tween from the start (the object is put at the first point at once);
 * it advances by the scaled frame delta in on_update, or by the physics step in on_fixed_update when
 * `fixed_step` is set (for a kinematic body that carries others, so its velocity is smooth). With `loop`
 * "none" it stops at the last point once `duration` has passed; "loop" jumps back to the start; "pingpong"
 * goes back and forth. Time scale 0 stands it still.
 */
class PositionTween : public Behaviour {
 public:
  std::vector<Vec3> waypoints;
  Vec3 from{0, 0, 0};
  Vec3 to{0, 0, 0};
  float duration = 1;
  std::string ease = "linear";
  std::string loop = "none";
  bool local_space = true;
  bool fixed_step = false;

  /** Starts again from the first point. */
  void play();
  /** Stops where it is. */
  void stop();
  bool playing() const { return m_playing; }
  /** Scaled seconds since the tween was last started. */
  double elapsed() const { return m_elapsed; }

  void on_enable() override;
  void on_update() override;
  void on_fixed_update() override;

  static void register_class(Registry& registry);

 private:
  enum class Loop { None, Repeat, PingPong };
  void advance(double dt);
  void apply();
  Vec3 point_at(float progress) const;

  std::vector<Vec3> m_path;
  std::vector<float> m_lengths;  // cumulative length at each point of m_path
  Ease m_ease = Ease::Linear;
  Loop m_loop = Loop::None;
  double m_elapsed = 0;
  bool m_playing = false;
};

}  // namespace lp
