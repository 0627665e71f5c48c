/*
 * Counts the parked cars that the player's car touches and fails the level on the fourth hit. A
 * trigger contact is filtered by tag and by the last car's name, then counted_hit shows the
 * number, spawns an effect and, at the limit, calls crash. Each step reports success as a bool, so
 * a missing reference ends the chain there. The failed dialog opens later, from a routine.
 */
#include "game/objectives/hit_parking_car.hpp"

#include "addons/vehicle/vehicle_camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/templates.hpp"
#include "engine/media/ui.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/gameplay/panels_handler.hpp"
#include "game/objectives/mission_failed.hpp"
#include "game/objectives/required.hpp"

namespace liftpark {

namespace {
constexpr const char* k_class = "HitParkingCar_ZR61";
}

// Both are class-wide and outlive a single component, so without reset_hits a new level would
// carry on from the old count.
int HitParkingCar_ZR61::counter = 0;
std::string HitParkingCar_ZR61::lastHittedcar;

void HitParkingCar_ZR61::on_trigger_enter(lp::GameObject& other) {
  if (!other.compare_tag("parkingCar")) return;
  // Scraping along one parked car, or touching it again right after, counts once.
  if (other.name() == lastHittedcar) return;
  // Only the last name is remembered: touching cars A, A, B, A counts 1, nothing, 2, 3. The count
  // rises before the steps run and stays raised if one of them fails.
  counter = counter + 1;
  // On a failed step the name is not stored, so the next contact with this car counts again.
  if (!counted_hit(counter)) return;
  lastHittedcar = other.name();
}

bool HitParkingCar_ZR61::counted_hit(int count) {
  // Past the fourth hit the level is already lost: nothing shows and nothing fails again.
  if (count > k_failing_hit) return true;
  if (!present(*this, k_class, "HitText", HitText)) return false;
  HitText->text = std::to_string(count);
  if (count < k_failing_hit) return spawn_effect(firstAndSecondExp, "firstAndSecondExp");
  // The && makes the crash depend on the effect: if LastExp cannot be spawned, the view, the body
  // and the dialog are left alone.
  return spawn_effect(LastExp, "LastExp") && crash();
}

bool HitParkingCar_ZR61::spawn_effect(const lp::Template& effect, const char* field) {
  if (!effect.is_set()) {
    report_missing(*this, k_class, field);
    return false;
  }
  // A root object of its own where the car is now: the effect stays behind as the car moves on.
  return lp::instantiate(*this, effect, transform().position(), transform().rotation()) != nullptr;
}

// The camera and viewpoint are both checked before the view changes, so a missing one leaves it as
// it was. The body is looked up afterwards; without it the view is already fixed, but no failure
// routine starts.
bool HitParkingCar_ZR61::crash() {
  auto* view = on_main_camera<lp::VehicleCamera>(*this, k_class, "VehicleCamera");
  if (!view) return false;
  if (!present(*this, k_class, "targetFixedPositionss", targetFixedPositionss)) return false;
  view->mode = lp::VehicleCamera::k_fixed;
  view->fixed_target = targetFixedPositionss;
  auto* body = game_object().get_component<lp::RigidBody>();
  if (!body) {
    report_absent(*this, k_class, "no RigidBody on the car");
    return false;
  }
  body->freeze();
  start_routine(showMissionFailed(), "showMissionFailed");
  return true;
}

lp::Routine HitParkingCar_ZR61::showMissionFailed() {
  co_await wait(k_failed_after);
  // MainCamera is looked at only after the wait, since it may have gone by then.
  if (!present(*this, k_class, "MainCamera", MainCamera)) co_return;
  auto* dialogs = MainCamera->get_component<PanelsHandler_ZR61>();
  if (!dialogs) {
    report_absent(*this, k_class, "no PanelsHandler_ZR61 on MainCamera '" + MainCamera->path() + "'");
    co_return;
  }
  dialogs->Dia_Failed();
}

void register_hit_parking_car(lp::Registry& registry) {
  registry.add<HitParkingCar_ZR61>("HitParkingCar_ZR61")
      .field("MainCamera", &HitParkingCar_ZR61::MainCamera)
      .required()
      .field("firstAndSecondExp", &HitParkingCar_ZR61::firstAndSecondExp)
      .required()
      .field("LastExp", &HitParkingCar_ZR61::LastExp)
      .required()
      .field("targetFixedPositionss", &HitParkingCar_ZR61::targetFixedPositionss)
      .required()
      .static_field("counter", &HitParkingCar_ZR61::counter)
      .static_field("lastHittedcar", &HitParkingCar_ZR61::lastHittedcar)
      .field("HitText", &HitParkingCar_ZR61::HitText)
      .required()
      .routine("showMissionFailed", &HitParkingCar_ZR61::showMissionFailed);
  MissionFaileddd_ZR61::register_class(registry);
}

}  // namespace liftpark
