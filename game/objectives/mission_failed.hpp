#pragma once
// The failure zone's effect on the player's car: entering an object tagged "MissionFailed" stops the driving
// view where it is and fails the level 1.5 s later.

#include <string_view>

#include "engine/core/behaviour.hpp"
#include "engine/core/engine.hpp"

namespace lp {
struct Registry;
}  // namespace lp

namespace liftpark {

void report_not_on_main_camera(const lp::Behaviour& self, std::string_view class_name, std::string_view component);

/** The `component` of type C on the object tagged "MainCamera"; null (logged, naming the object and class of
 *  `self`) when there is no such object or it lacks one. */
template <class C>
C* on_main_camera(const lp::Behaviour& self, std::string_view class_name, std::string_view component) {
  lp::GameObject* holder = lp::engine().find_with_tag("MainCamera");
  C* found = holder ? holder->get_component<C>() : nullptr;
  if (!found) report_not_on_main_camera(self, class_name, component);
  return found;
}

/**
 * On a trigger contact with an object tagged "MissionFailed": switches off the VehicleCamera on the object
 * tagged "MainCamera" and starts `showMissionFailed`. Every entry starts one more routine; the dialog opens
 * once, since the first to finish stops play.
 */
class MissionFaileddd_ZR61 final : public lp::Behaviour {
 public:
  static constexpr double k_failed_after = 1.5;

  void on_trigger_enter(lp::GameObject& other) override;
  /** Waits 1.5 s of game time, then opens the failed dialog of the object tagged "MainCamera". */
  lp::Routine showMissionFailed();

  static void register_class(lp::Registry& registry);
};

}  // namespace liftpark
