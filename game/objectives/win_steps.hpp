#pragma once
// The steps the winning behaviours share (parking spots, finish blocks, completion zones, the automatic
// parking): finding the scene objects they act on at the moment of each step, freezing a car, resetting the
// hit count, stopping the countdown and opening the success dialog. Each step that finds nothing it needs
// logs one line naming the behaviour's object, its class and what was missing, and returns false (or null):
// the caller's handling ends there.

#include <string>
#include <string_view>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "game/objectives/required.hpp"

namespace lp {
class Text;
}

namespace liftpark::win {

/** The first active object tagged `tag`; null, reported, when there is none. */
lp::GameObject* tagged(const lp::Behaviour& self, std::string_view class_name, std::string_view tag);
/** The first active object named `name`; null, reported, when there is none. */
lp::GameObject* named(const lp::Behaviour& self, std::string_view class_name, std::string_view name);

/** The first C on `holder`; null, reported as "no C on 'PATH'", when it has none. */
template <class C>
C* component_on(const lp::Behaviour& self, std::string_view class_name, const lp::GameObject& holder,
                std::string_view component_name);

/** Freezing a car: all position and rotation axes of `car`'s rigid body frozen, its velocities zero. False,
 *  reported, when `car` carries no rigid body. */
bool freeze_body(const lp::Behaviour& self, std::string_view class_name, const lp::GameObject& car);

/** Resetting the hit count: no counted hits, no last car, and `counterBack` showing "0". False, reported,
 *  when `counterBack` is not set (the count itself is reset by then). */
bool reset_hits(const lp::Behaviour& self, std::string_view class_name, const lp::Ref<lp::Text>& counterBack);

/** Switches off the countdown on `holder` (found by the caller, by name or tag), so the level can no longer
 *  time out. False, reported, when `holder` is null or has no countdown. */
bool stop_countdown(const lp::Behaviour& self, std::string_view class_name, lp::GameObject* holder);

/** The dialog controller's `Dia_Success` on `holder` (the main camera). False, reported, when `holder` is
 *  null or carries no dialog controller. */
bool open_success(const lp::Behaviour& self, std::string_view class_name, lp::GameObject* holder);

/** The line every parking spot logs at a contact: "loaded levl Our:" and the loaded scene's build index. */
void log_loaded_level();

// ---- implementation of the template ----

template <class C>
C* component_on(const lp::Behaviour& self, std::string_view class_name, const lp::GameObject& holder,
                std::string_view component_name) {
  C* found = holder.get_component<C>();
  if (!found)
    report_absent(self, class_name, std::string("no ") + std::string(component_name) + " on '" + holder.path() + "'");
  return found;
}

}  // namespace liftpark::win
