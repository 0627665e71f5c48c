/*
 * Carries out the shared steps of winning a level, each reporting its own failure through
 * report_absent or present. The lookups tagged and named return a pointer that can go straight
 * into stop_countdown or open_success, which accept null. The bool results let a caller chain the
 * steps and stop at the first false.
 */
#include "game/objectives/win_steps.hpp"

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/media/ui.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "game/gameplay/panels_handler.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "game/objectives/required.hpp"

namespace liftpark::win {

lp::GameObject* tagged(const lp::Behaviour& self, std::string_view class_name, std::string_view tag) {
  lp::GameObject* found = lp::engine().find_with_tag(tag);
  if (!found) report_absent(self, class_name, fmt::format("no active object tagged \"{}\"", tag));
  return found;
}

lp::GameObject* named(const lp::Behaviour& self, std::string_view class_name, std::string_view name) {
  lp::GameObject* found = lp::engine().find(name);
  if (!found) report_absent(self, class_name, fmt::format("no active object named \"{}\"", name));
  return found;
}

bool freeze_body(const lp::Behaviour& self, std::string_view class_name, const lp::GameObject& car) {
  // component_on logs the missing body itself, so the null check below only has to return.
  lp::RigidBody* body = component_on<lp::RigidBody>(self, class_name, car, "rigid body");
  if (!body) return false;
  body->freeze();
  return true;
}

bool reset_hits(const lp::Behaviour& self, std::string_view class_name, const lp::Ref<lp::Text>& counterBack) {
  // The static count is cleared before the label is checked, so a missing label leaves the count
  // at zero and only the display stale.
  HitParkingCar_ZR61::reset_hits();
  if (!present(self, class_name, "counterBack", counterBack)) return false;
  counterBack->text = "0";
  return true;
}

bool stop_countdown(const lp::Behaviour& self, std::string_view class_name, lp::GameObject* holder) {
  // Silent on purpose of the chain: a null coming from tagged or named has already been logged
  // there, and a second line would repeat it.
  if (!holder) return false;
  auto* countdown = component_on<TimeManager_ZR61>(self, class_name, *holder, "TimeManager_ZR61");
  if (!countdown) return false;
  // The component is only disabled and stays on its object.
  countdown->set_enabled(false);
  return true;
}

bool open_success(const lp::Behaviour& self, std::string_view class_name, lp::GameObject* holder) {
  if (!holder) return false;
  auto* dialogs = component_on<PanelsHandler_ZR61>(self, class_name, *holder, "PanelsHandler_ZR61");
  if (!dialogs) return false;
  dialogs->Dia_Success();
  return true;
}

void log_loaded_level() { lp::log::info("loaded levl Our:{}", lp::engine().scenes().current_index()); }

}  // namespace liftpark::win
