#pragma once
// A chase camera that trails its target: it swings round to the target's heading and rises or sinks to
// the target's height with their own damping, and keeps looking at the target.

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"

namespace lp {

struct Registry;
class GameObject;

/**
 * In on_late_update, while switched on and `target` is set, with dt the scaled frame delta: the camera's
 * heading (its yaw) turns toward the target's by rotation_damping * dt of the angle left (the short way
 * round), its height moves toward target height + `height` by height_damping * dt of the gap (both factors
 * clamped to 1); the camera is then put `distance` behind the target along that heading, at that height,
 * facing the target.
 */
class FollowCamera : public Behaviour {
 public:
  Ref<GameObject> target;
  float distance = 10;
  float height = 5;
  float height_damping = 2;
  float rotation_damping = 3;

  void on_late_update() override;

  static void register_class(Registry& registry);
};

/** Moves `from` toward `to` (degrees) by fraction `t`, the short way round. */
float lerp_angle_degrees(float from, float to, float t);

}  // namespace lp
