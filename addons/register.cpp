/*
 * Passes one registry to each component's static register_class, which for FollowCamera and
 * PositionTween adds the class name with its fields; a further component needs its own call here
 * to be included.
 */
#include "addons/register.hpp"

#include "addons/camera/follow_camera.hpp"
#include "addons/tween/position_tween.hpp"
#include "addons/vehicle/vehicle_camera.hpp"
#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "addons/vehicle/vehicle_manager.hpp"
#include "engine/core/registry.hpp"

namespace lp {

void register_addons(Registry& registry) {
  VehicleController::register_class(registry);
  VehicleKeyboardInput::register_class(registry);
  VehicleManager::register_class(registry);
  VehicleCamera::register_class(registry);
  FollowCamera::register_class(registry);
  PositionTween::register_class(registry);
}

}  // namespace lp
