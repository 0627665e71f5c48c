/*
 * Raises and lowers a car on a lift by switching the movers on its body and wheel parts on and off
 * at set times. bodyUp and sitDown each start the body moving and set off routines timed from the
 * same press; the wheels follow once the body has stopped. The pressed button is hidden at once,
 * and the one for the opposite direction appears at the end of a chain of waits. The state lives
 * in the movers' enabled flags, the columns and the two buttons.
 */
#include "game/lift/elevator.hpp"

#include <string>
#include <utility>

#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/lift/movers.hpp"
#include "game/objectives/required.hpp"

namespace liftpark {

namespace {

// Every reference of the lift, in the order of its fields.
const std::pair<const char*, lp::Ref<lp::GameObject> ElevatorScript_ZR61::*> k_references[] = {
    {"LerpScript", &ElevatorScript_ZR61::LerpScript},
    {"RightTyres", &ElevatorScript_ZR61::RightTyres},
    {"LeftTyre", &ElevatorScript_ZR61::LeftTyre},
    {"Left_Front", &ElevatorScript_ZR61::Left_Front},
    {"Left_Rear", &ElevatorScript_ZR61::Left_Rear},
    {"WheelFL", &ElevatorScript_ZR61::WheelFL},
    {"WheelRL", &ElevatorScript_ZR61::WheelRL},
    {"Right_Front", &ElevatorScript_ZR61::Right_Front},
    {"Right_Rear", &ElevatorScript_ZR61::Right_Rear},
    {"WheelFR", &ElevatorScript_ZR61::WheelFR},
    {"WheelRR", &ElevatorScript_ZR61::WheelRR},
    {"CylinderLeftFront", &ElevatorScript_ZR61::CylinderLeftFront},
    {"CylinderLeftRear", &ElevatorScript_ZR61::CylinderLeftRear},
    {"CylinderRightFront", &ElevatorScript_ZR61::CylinderRightFront},
    {"CylinderRightRear", &ElevatorScript_ZR61::CylinderRightRear},
    {"StandUp", &ElevatorScript_ZR61::StandUp},
    {"SitDown", &ElevatorScript_ZR61::SitDown}};

// Dereferences without a check, so complete() must have returned true first.
template <class M>
M& mover(lp::GameObject* o) {
  return *o->get_component<M>();
}

template <class M>
void switch_on(std::initializer_list<lp::GameObject*> objects, bool on) {
  for (lp::GameObject* o : objects) mover<M>(o).set_enabled(on);
}

}  // namespace

std::array<lp::GameObject*, 4> ElevatorScript_ZR61::columns() const {
  return {CylinderLeftFront.get(), CylinderLeftRear.get(), CylinderRightFront.get(), CylinderRightRear.get()};
}

// Checks the references first, because the component checks below dereference them. Stops at the
// first gap and reports that one alone. Every routine calls this again after its wait, since an
// object present at the press may be gone by then.
bool ElevatorScript_ZR61::complete() const {
  for (const auto& [name, member] : k_references)
    if (!present(*this, k_class, name, this->*member)) return false;

  // What each object must carry: the body its two movers, each wheel part its side's two, each column a
  // capsule.
  auto carries = [this](const lp::GameObject* o, bool has, const char* what) {
    if (!has) report_absent(*this, k_class, std::string("no ") + what + " on '" + o->path() + "'");
    return has;
  };
  lp::GameObject* body = LerpScript.get();
  if (!carries(body, body->get_component<LerpTwo_ZR61>(), "LerpTwo_ZR61") ||
      !carries(body, body->get_component<SitDownLerp_ZR61>(), "SitDownLerp_ZR61"))
    return false;
  for (lp::GameObject* o : {RightTyres.get(), Right_Front.get(), Right_Rear.get(), WheelFR.get(), WheelRR.get()})
    if (!carries(o, o->get_component<RightTyreScript_ZR61>(), "RightTyreScript_ZR61") ||
        !carries(o, o->get_component<SitDownRightTyres_ZR61>(), "SitDownRightTyres_ZR61"))
      return false;
  for (lp::GameObject* o : {LeftTyre.get(), Left_Front.get(), Left_Rear.get(), WheelFL.get(), WheelRL.get()})
    if (!carries(o, o->get_component<LeftTyreScript_ZR61>(), "LeftTyreScript_ZR61") ||
        !carries(o, o->get_component<SitDownleftTyres_ZR61>(), "SitDownleftTyres_ZR61"))
      return false;
  for (lp::GameObject* o : columns())
    if (!carries(o, o->get_component<lp::CapsuleCollider>(), "CapsuleCollider")) return false;
  return true;
}

void ElevatorScript_ZR61::show_columns(bool shown) const {
  for (lp::GameObject* o : columns()) o->set_active(shown);
}

void ElevatorScript_ZR61::columns_trigger(bool trigger) const {
  for (lp::GameObject* o : columns()) o->get_component<lp::CapsuleCollider>()->is_trigger = trigger;
}

// Switches one direction only; the other direction's movers on the same parts keep their state.
// The callers therefore have to switch one set off before the other starts.
void ElevatorScript_ZR61::wheel_movers(bool raising, bool on) const {
  if (raising) {
    mover<RightTyreScript_ZR61>(RightTyres.get()).set_enabled(on);
    mover<LeftTyreScript_ZR61>(LeftTyre.get()).set_enabled(on);
    switch_on<RightTyreScript_ZR61>({Right_Front.get(), Right_Rear.get(), WheelFR.get(), WheelRR.get()}, on);
    switch_on<LeftTyreScript_ZR61>({Left_Front.get(), Left_Rear.get(), WheelFL.get(), WheelRL.get()}, on);
  } else {
    mover<SitDownRightTyres_ZR61>(RightTyres.get()).set_enabled(on);
    mover<SitDownleftTyres_ZR61>(LeftTyre.get()).set_enabled(on);
    switch_on<SitDownRightTyres_ZR61>({Right_Front.get(), Right_Rear.get(), WheelFR.get(), WheelRR.get()}, on);
    switch_on<SitDownleftTyres_ZR61>({Left_Front.get(), Left_Rear.get(), WheelFL.get(), WheelRL.get()}, on);
  }
}

// An incomplete lift is left exactly as the scene has it. Otherwise the columns are hidden and the
// wheel movers of both directions go off, so the wheel parts wait for a button.
void ElevatorScript_ZR61::on_start() {
  if (!complete()) return;
  show_columns(false);
  mover<LerpTwo_ZR61>(LerpScript.get()).set_enabled(false);
  // The lower mover of the body is left as the scene has it (off), and so are the buttons.
  mover<RightTyreScript_ZR61>(RightTyres.get()).set_enabled(false);
  mover<SitDownRightTyres_ZR61>(RightTyres.get()).set_enabled(false);
  mover<LeftTyreScript_ZR61>(LeftTyre.get()).set_enabled(false);
  mover<SitDownleftTyres_ZR61>(LeftTyre.get()).set_enabled(false);
  // Each braced list keeps its array for as long as the variable lives, so it can be passed to
  // both calls.
  const auto right = {Right_Front.get(), Right_Rear.get(), WheelFR.get(), WheelRR.get()};
  const auto left = {Left_Front.get(), Left_Rear.get(), WheelFL.get(), WheelRL.get()};
  switch_on<RightTyreScript_ZR61>(right, false);
  switch_on<SitDownRightTyres_ZR61>(right, false);
  switch_on<LeftTyreScript_ZR61>(left, false);
  switch_on<SitDownleftTyres_ZR61>(left, false);
}

void ElevatorScript_ZR61::bodyUp() {
  if (!complete()) return;
  show_columns(true);
  mover<LerpTwo_ZR61>(LerpScript.get()).set_enabled(true);
  // Both waits run from this press: body mover off and wheels on at k_body_time, wheels off at
  // k_wheels_until. k_wheels_until has to be the longer, or the wheels would be switched on after
  // their switch-off and stay on.
  start_routine("disableLeftTyre");
  start_routine("disableLerp");
  StandUp->set_active(false);
}

lp::Routine ElevatorScript_ZR61::disableLerp() {
  co_await wait(k_body_time);
  if (!complete()) co_return;
  mover<LerpTwo_ZR61>(LerpScript.get()).set_enabled(false);
  wheel_movers(true, true);
  // The body is up, so the columns turn solid; sitDown makes them triggers again before lowering.
  columns_trigger(false);
  start_routine("showeSitDownButton");
}

lp::Routine ElevatorScript_ZR61::disableLeftTyre() {
  co_await wait(k_wheels_until);
  if (!complete()) co_return;
  wheel_movers(true, false);
}

lp::Routine ElevatorScript_ZR61::showeSitDownButton() {
  co_await wait(k_button_after);
  if (!complete()) co_return;
  SitDown->set_active(true);
}

void ElevatorScript_ZR61::sitDown() {
  if (!complete()) return;
  // Done before the body starts down, so that solid columns do not stand in its way.
  columns_trigger(true);
  mover<SitDownLerp_ZR61>(LerpScript.get()).set_enabled(true);
  // sitDownTyres and sitDownCarBody wake after the same wait, and it does not matter which runs
  // first: one swaps the movers, the other handles the columns and the button.
  start_routine("sitDownTyres");
  start_routine("disableSitownTyers");
  start_routine("sitDownCarBody");
  SitDown->set_active(false);
}

lp::Routine ElevatorScript_ZR61::sitDownTyres() {
  co_await wait(k_body_time);
  if (!complete()) co_return;
  mover<SitDownLerp_ZR61>(LerpScript.get()).set_enabled(false);
  wheel_movers(false, true);
}

lp::Routine ElevatorScript_ZR61::sitDownCarBody() {
  co_await wait(k_body_time);
  if (!complete()) co_return;
  columns_trigger(true);
  start_routine("showStandUpButton");
}

lp::Routine ElevatorScript_ZR61::disableSitownTyers() {
  co_await wait(k_wheels_until);
  if (!complete()) co_return;
  // Already off since 1.4 s; switching it off again changes nothing.
  mover<SitDownLerp_ZR61>(LerpScript.get()).set_enabled(false);
  // Ends the lowering: with the wheel movers off the columns go too, until bodyUp shows them
  // again.
  wheel_movers(false, false);
  show_columns(false);
}

// If k_body_time plus k_button_after were shorter than k_wheels_until, a press on the returned
// button could show columns that the pending disableSitownTyers then hides.
lp::Routine ElevatorScript_ZR61::showStandUpButton() {
  co_await wait(k_button_after);
  if (!complete()) co_return;
  StandUp->set_active(true);
}

void ElevatorScript_ZR61::register_class(lp::Registry& registry) {
  using E = ElevatorScript_ZR61;
  auto b = registry.add<E>(k_class);

  // The table that complete() reads also names the fields, so a reference added there is both
  // registered and checked.
  for (const auto& [name, member] : k_references) b.field(name, member).required();
  // The routines are started by these names, so a changed string has to change in the
  // start_routine calls too.
  b.method("bodyUp", &E::bodyUp)
      .method("sitDown", &E::sitDown)
      .routine("disableLerp", &E::disableLerp)
      .routine("disableLeftTyre", &E::disableLeftTyre)
      .routine("showeSitDownButton", &E::showeSitDownButton)
      .routine("sitDownTyres", &E::sitDownTyres)
      .routine("disableSitownTyers", &E::disableSitownTyers)
      .routine("sitDownCarBody", &E::sitDownCarBody)
      .routine("showStandUpButton", &E::showStandUpButton);
}

void register_lift(lp::Registry& registry) {
  register_lift_movers(registry);
  ElevatorScript_ZR61::register_class(registry);
}

}  // namespace liftpark
