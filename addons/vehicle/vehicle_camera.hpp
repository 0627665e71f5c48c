#pragma once
// The main camera's driving view: either parked on a fixed viewpoint or chasing the current vehicle.

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"

namespace lp {

struct Registry;
class GameObject;

/**
 * In on_late_update, while switched on (a switched-off camera is never moved, so another component or a
 * cut scene may own it):
 *  - mode 0 (fixed): the camera takes `fixed_target`'s world position and rotation;
 *  - mode 1 (follow): the camera moves toward a point `follow_distance` behind `follow_target` (along its
 *    heading, level with the ground) and `follow_height` above it, by follow_damping * dt of the gap per frame
 *    (0 snaps), and looks at the target.
 * A missing target leaves the camera where it is; an unknown mode is logged once.
 */
class VehicleCamera : public Behaviour {
 public:
  static constexpr int k_fixed = 0;
  static constexpr int k_follow = 1;

  int mode = k_follow;
  Ref<GameObject> fixed_target;
  Ref<GameObject> follow_target;
  float follow_height = 3;
  float follow_distance = 7;
  float follow_damping = 6;

  void set_follow_target(GameObject* target) { follow_target = Ref<GameObject>(target); }

  void on_late_update() override;

  static void register_class(Registry& registry);

 private:
  int m_reported_mode = -1;
};

}  // namespace lp
