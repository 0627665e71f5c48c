#pragma once
// A vehicle that drives round a closed loop of waypoints on its own and waits while the way ahead is blocked.

#include <optional>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_world.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/**
 * When it starts, `Targets` becomes the children of `pathsGiven` in child order (whatever the scene gave)
 * and the first waypoint is driven to. Each frame it looks 6 units ahead along its forward axis from its
 * position plus `frontoffSets` (world axes); while the first collider on that ray belongs to an object named
 * "pasted__polySurface1" it waits, otherwise it runs Move(). The ray skips the vehicle's own colliders and,
 * as every ray query of the physics world, triggers.
 *
 * Move(): nothing while `isCollideWithPoliceCar` is set or there is no waypoint; otherwise a straight step of
 * at most `speed` times the scaled frame time toward the waypoint (landing on it), a turn to face it at the
 * vehicle's own height, and once within 0.1 of it, on to the next. On the last one it stays one frame, then
 * heads for the first again. Switched off, it keeps its waypoint and drives on toward it when back on.
 */
class CharterScript_ZR61 final : public lp::Behaviour {
 public:
  static constexpr float k_look_ahead = 6;
  static constexpr float k_arrived = 0.1f;
  static constexpr const char* k_blocker_name = "pasted__polySurface1";

  float speed = 0;
  std::vector<lp::Ref<lp::GameObject>> Targets;
  lp::Ref<lp::GameObject> pathsGiven;
  lp::Vec3 frontoffSets{0, 0, 0};
  bool isCollideWithPoliceCar = false;
  lp::Ref<lp::GameObject> temp;  // not used

  void Move();

  int counter_index() const { return counter; }
  bool complete() const { return isComplete; }
  /** The object the last look-ahead ray hit, or null. */
  lp::GameObject* last_hit() const { return hit ? hit->object : nullptr; }

  void on_start() override;
  void on_update() override;

  static void register_class(lp::Registry& registry);

 private:
  /** The first collider ahead that is not the vehicle's own. */
  std::optional<lp::RayHit> look_ahead() const;
  bool is_own(const lp::GameObject& object) const;

  std::optional<lp::RayHit> hit;
  bool isComplete = false;
  int counter = 0;
  bool m_reported_missing = false;
};

}  // namespace liftpark
