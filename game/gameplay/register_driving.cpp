/*
 * Puts the game's driving behaviours into the registry the caller passes, by handing that registry
 * to each class's own register_class in turn.
 */
#include "game/gameplay/register_driving.hpp"

#include "game/gameplay/cameras.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "game/objectives/mobile_input.hpp"
#include "game/objectives/path_follower.hpp"

namespace liftpark {

void register_driving(lp::Registry& registry) {
  // Takes its inherited fields from the package's manager, if the registry already holds it.
  VehicleManager_ZR61::register_class(registry);
  Vechiclemmobileinputs::register_class(registry);
  CharterScript_ZR61::register_class(registry);
  CameraControlls_ZR61::register_class(registry);
  ViewRig::register_class(registry);
  RotateCam_ZR61::register_class(registry);
  Lookat_ZR61::register_class(registry);
  ScreenFader_ZR61::register_class(registry);
  Objconttt_ZR61::register_class(registry);
}

}  // namespace liftpark
