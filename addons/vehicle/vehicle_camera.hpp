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
 *  - mode 0 (fixed): the camera takes `fixedTarget`'s world position and rotation;
 *  - mode 1 (follow): the camera moves toward a point `followDistance` behind `followTarget` (along its
 *    heading, level with the ground) and `followHeight` above it, by followDamping * dt of the gap per frame
 *    (0 snaps), and looks at the target.
 * A missing target leaves the camera where it is; an unknown mode is logged once.
 */
class VehicleCamera : public Behaviour {
 public:
  static constexpr int k_fixed = 0;
  static constexpr int k_follow = 1;

  int mode = k_follow;
  Ref<GameObject> fixedTarget;
  Ref<GameObject> followTarget;
  float followHeight = 3;
  float followDistance = 7;
  float followDamping = 6;

  void set_follow_target(GameObject* target) { followTarget = Ref<GameObject>(target); }

  void on_late_update() override;

  static void register_class(Registry& registry);

 private:
  int m_reported_mode = -1;
};

}  // namespace lp
