/*
 * Once per late update, on_late_update damps the camera's yaw and height separately toward the
 * target's, then rebuilds the position from them. No damping state is stored: the transform itself
 * carries the progress between frames.
 */
#include "addons/camera/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"

namespace lp {

void FollowCamera::register_class(Registry& registry) {
  registry.add<FollowCamera>("FollowCamera")
      .field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("heightDamping", &FollowCamera::height_damping)
      .field("rotationDamping", &FollowCamera::rotation_damping);
}

float lerp_angle_degrees(float from, float to, float t) {
  // fmod leaves a value strictly between -360 and 360, so one correction by 360 is enough. From
  // 350 to 10: -340 becomes 20, and t = 1 gives 370, not wrapped back to 10.
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return from + delta * std::clamp(t, 0.0f, 1.0f);
}

void FollowCamera::on_late_update() {
  GameObject* followed = target.get();
  if (!followed) return;
  const float dt = static_cast<float>(engine().clock().delta());
  const Transform& goal = followed->transform();
  const Vec3 goal_position = goal.position();

  const float yaw = lerp_angle_degrees(transform().euler_angles().y, goal.euler_angles().y, rotation_damping * dt);
  const float current_height = transform().position().y;
  const float wanted_height = goal_position.y + height;
  const float h = current_height + (wanted_height - current_height) * std::clamp(height_damping * dt, 0.0f, 1.0f);

  const Vec3 heading = glm::angleAxis(glm::radians(yaw), k_up) * k_forward;
  Vec3 position = goal_position - heading * distance;
  // Overwrites the height the heading offset gave, so `distance` is measured behind the target,
  // not along the line of sight.
  position.y = h;
  transform().set_position(position);
  transform().look_at(goal_position);
}

}  // namespace lp
