#pragma once
// The add-on packages' components, under the names the scene files use.

namespace lp {

struct Registry;

/** VehicleController, VehicleKeyboardInput, VehicleManager, VehicleCamera, FollowCamera and PositionTween. */
void register_addons(Registry& registry);

}  // namespace lp
