/*
 * Turns contact with the failure zone into a lost level: the trigger handler checks the tag,
 * switches the driving camera off and starts a routine, which waits before it asks the panels
 * handler for the failed dialog. Both steps find their component through on_main_camera, so a
 * lookup that fails is logged there and ends only that step.
 */
#include "game/objectives/mission_failed.hpp"

#include <fmt/format.h>

#include "addons/vehicle/vehicle_camera.hpp"
#include "engine/core/registry.hpp"
#include "game/gameplay/panels_handler.hpp"
#include "game/objectives/required.hpp"

namespace liftpark {

namespace {
constexpr const char* k_class = "MissionFaileddd_ZR61";
}

void report_not_on_main_camera(const lp::Behaviour& self, std::string_view class_name, std::string_view component) {
  report_absent(self, class_name, fmt::format("no {} on the object tagged \"MainCamera\"", component));
}

void MissionFaileddd_ZR61::on_trigger_enter(lp::GameObject& other) {
  if (!other.compare_tag("MissionFailed")) return;
  auto* view = on_main_camera<lp::VehicleCamera>(*this, k_class, "VehicleCamera");
  if (!view) return;
  // The view stops where it is while the car falls on.
  view->set_enabled(false);
  start_routine(showMissionFailed(), "showMissionFailed");
}

lp::Routine MissionFaileddd_ZR61::showMissionFailed() {
  co_await wait(k_failed_after);
  // Looked up after the wait, so no pointer is held while the routine is suspended.
  if (auto* dialogs = on_main_camera<PanelsHandler_ZR61>(*this, k_class, "PanelsHandler_ZR61")) dialogs->Dia_Failed();
}

void MissionFaileddd_ZR61::register_class(lp::Registry& registry) {
  registry.add<MissionFaileddd_ZR61>("MissionFaileddd_ZR61")
      .routine("showMissionFailed", &MissionFaileddd_ZR61::showMissionFailed);
}

}  // namespace liftpark
