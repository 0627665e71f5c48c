/*
 * Moves the camera's own transform in the late update, either copying a fixed object's pose or
 * easing toward a point behind and above a target. Both targets are read through their references
 * each frame. Only the position is eased: the aim is set outright afterwards, from the new
 * position, so the target stays centred while the camera catches up.
 */
#include "addons/vehicle/vehicle_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"

namespace lp {

void VehicleCamera::register_class(Registry& registry) {
  registry.add<VehicleCamera>("VehicleCamera")
      .field("mode", &VehicleCamera::mode)
      .field("fixedTarget", &VehicleCamera::fixed_target)
      .field("followTarget", &VehicleCamera::follow_target)
      .field("followHeight", &VehicleCamera::follow_height)
      .field("followDistance", &VehicleCamera::follow_distance)
      .field("followDamping", &VehicleCamera::follow_damping);
}

void VehicleCamera::on_late_update() {
  if (mode == k_fixed) {
    if (GameObject* spot = fixed_target.get())
      transform().set_position_and_rotation(spot->transform().position(), spot->transform().rotation());
    return;
  }
  if (mode != k_follow) {
    // Keeping the value rather than a flag lets a change from one unknown mode to another, say 5
    // to 7, be logged again.
    if (m_reported_mode != mode) {
      log::warn("{}: VehicleCamera: unknown mode {} (0 fixed, 1 follow); the camera stays put",
                game_object().path(), mode);
      m_reported_mode = mode;
    }
    return;
  }
  GameObject* followed = follow_target.get();
  if (!followed) return;
  const Transform& goal = followed->transform();
  const Vec3 goal_position = goal.position();

  // Behind the target along its heading on the ground plane; a target pointing straight up or down keeps
  // the camera's own heading.
  Vec3 heading = goal.forward();
  heading.y = 0;
  if (glm::length(heading) < 1e-4f) {
    heading = transform().forward();
    heading.y = 0;
  }
  // If the camera also looks straight up or down, the world's forward is used, since normalizing a
  // near-zero vector would give NaN.
  heading = glm::length(heading) < 1e-4f ? k_forward : glm::normalize(heading);

  const Vec3 wanted = goal_position - heading * follow_distance + k_up * follow_height;
  const float dt = static_cast<float>(engine().clock().delta());
  // With damping 6 and a frame of 1/60 s, t is 0.1; a 0.5 s frame would give 3, and the clamp
  // stops it at the goal.
  const float t = follow_damping > 0 ? std::clamp(follow_damping * dt, 0.0f, 1.0f) : 1.0f;
  transform().set_position(glm::mix(transform().position(), wanted, t));
  transform().look_at(goal_position);
}

}  // namespace lp
