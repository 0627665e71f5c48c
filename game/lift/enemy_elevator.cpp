/*
 * Drives the other vehicles of a car-lift level through chains of timed routines. Three routines
 * begin with the object; later, trigger contacts set off a raise or a lowering, where a routine
 * waits, switches movers and starts the next one. No position is read, so how far a part travels
 * depends on its mover's speed and the time between two switches. Both sequences share the two
 * flags, `Body` and the four columns, and a missing part ends the chain that needs it.
 */
#include "game/lift/enemy_elevator.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/path_follower.hpp"
#include "game/objectives/required.hpp"
#include "game/objectives/win_steps.hpp"

namespace liftpark {

namespace {
using E = EnableEnemyElevator_ZR61;

// The wheels and columns a raise moves, and those a lowering moves back, each in its switching order.
constexpr E::Part k_raise_parts[] = {
    {"EnemyLeftTyre", &E::EnemyLeftTyre},           {"EnemyRightTyre", &E::EnemyRightTyre},
    {"CylinderLeftRear", &E::CylinderLeftRear},     {"CylinderLeftFront", &E::CylinderLeftFront},
    {"CylinderRightFront", &E::CylinderRightFront}, {"CylinderRightRear", &E::CylinderRightRear},
};
// The columns are the same four fields as in a raise, but the wheels are reached through
// `deLeftTyre` and `deRightTyre`, so those two must lead to objects that carry the lowering mover.
constexpr E::Part k_lower_parts[] = {
    {"CylinderLeftFront", &E::CylinderLeftFront},
    {"CylinderLeftRear", &E::CylinderLeftRear},
    {"CylinderRightFront", &E::CylinderRightFront},
    {"CylinderRightRear", &E::CylinderRightRear},
    {"deLeftTyre", &E::deLeftTyre},
    {"deRightTyre", &E::deRightTyre},
};
constexpr E::Part k_body{"Body", &E::Body};

}  // namespace

// ---- the movers ----

void EnemyMover::on_update() {
  // Scaling by the frame time makes the distance depend on time, not frame count: with y = 1 and
  // speed = 0.5, a body travel of 1.5 s adds up to about 0.75 units.
  const float step = speed * static_cast<float>(lp::engine().clock().delta());
  transform().translate(lp::Vec3(x, y, z) * step, lp::Space::Self);
}

// ---- EnableEnemyElevator_ZR61 ----

void EnableEnemyElevator_ZR61::on_start() {
  // Routines are started by name, so these strings must match the ones given to `.routine` in
  // register_class.
  start_routine("hideEnemyCar");
  start_routine("enableEnemyCharter");
  start_routine("enableEnemytyre");
}

lp::Routine EnableEnemyElevator_ZR61::hideEnemyCar() {
  co_await wait(k_leave_after);
  // Hiding the object also ends every routine still pending on it.
  game_object().set_active(false);
}

lp::Routine EnableEnemyElevator_ZR61::enableEnemyCharter() {
  co_await wait(k_drive_after);
  // This follower sits on the controller's own object, while a raise stops and restarts the one on
  // `car`.
  auto* follower = win::component_on<CharterScript_ZR61>(*this, k_class, game_object(), "CharterScript_ZR61");
  if (follower) follower->set_enabled(true);
}

lp::Routine EnableEnemyElevator_ZR61::enableEnemytyre() {
  co_await wait(k_drive_after);
  for (std::size_t i = 0; i < tyres.size(); ++i) {
    const std::string field = "tyres[" + std::to_string(i) + "]";
    // An entry that is not set, or has no spinner, ends the loop: if tyres[2] fails, 0 and 1 are
    // already switched on and the later ones are not reached.
    if (!present(*this, k_class, field, tyres[i])) co_return;
    auto* spinner = win::component_on<MoveTires_ZR61>(*this, k_class, *tyres[i], "MoveTires_ZR61");
    if (!spinner) co_return;
    spinner->set_enabled(true);
  }
}

void EnableEnemyElevator_ZR61::on_trigger_enter(lp::GameObject& other) {
  // Both flags begin false unless the scene sets them, so the first zone met takes effect
  // whichever kind it is. The tags differ, so one contact starts at most one sequence.
  if (other.tag() == k_raise_tag && !isElevated) raise();
  if (other.tag() == k_lower_tag && !isDisableElevated) lower();
}

void EnableEnemyElevator_ZR61::raise() {
  // The flags change before any part is checked, so a raise that ends at a missing part still uses
  // up its turn.
  isElevated = true;
  isDisableElevated = false;
  if (!switch_follower(false)) return;
  if (!switch_mover<EnemyElevatedCar_ZR61>(k_body, true)) return;
  start_routine("hideEnemyEnavleEevaor");
  start_routine("disableEnemyElevator");
}

// The wheels and columns start as the body stops at 1.5 s and run until 1.5 + 0.25 = 1.75 s. The
// follower is switched back on at 1.5 s too, but only after a complete hand-over.
lp::Routine EnableEnemyElevator_ZR61::disableEnemyElevator() {
  co_await wait(k_body_travel);
  if (!hand_over<EnemyElevatedCar_ZR61, ElevateEnemyLeftTyre_ZR61>(k_raise_parts)) co_return;
  start_routine("disableEnemyLeftElevator");
  switch_follower(true);
}

lp::Routine EnableEnemyElevator_ZR61::disableEnemyLeftElevator() {
  co_await wait(k_raise_adjust);
  switch_movers<ElevateEnemyLeftTyre_ZR61>(k_raise_parts, false);
}

lp::Routine EnableEnemyElevator_ZR61::hideEnemyEnavleEevaor() {
  co_await wait(k_zone_hidden_after);
  // The one guarded step: a raise zone that is not set is simply left alone.
  if (lp::GameObject* zone = eneableEnemyElevator.get()) zone->set_active(false);
}

// Leaves the follower alone, so the vehicle is not stopped. The body moves until 1.5 s, then the
// wheels and columns until 1.5 + 0.14 = 1.64 s.
void EnableEnemyElevator_ZR61::lower() {
  isElevated = false;
  isDisableElevated = true;
  if (!switch_mover<SitDownEnemyCar_ZR61>(k_body, true)) return;
  start_routine("sitDownEnemyCar");
}

lp::Routine EnableEnemyElevator_ZR61::sitDownEnemyCar() {
  co_await wait(k_body_travel);
  if (!hand_over<SitDownEnemyCar_ZR61, DeElevateEnemyTyre_ZR61>(k_lower_parts)) co_return;
  start_routine("deElevateEnemyLeftTyres");
}

lp::Routine EnableEnemyElevator_ZR61::deElevateEnemyLeftTyres() {
  co_await wait(k_lower_adjust);
  switch_movers<DeElevateEnemyTyre_ZR61>(k_lower_parts, false);
}

bool EnableEnemyElevator_ZR61::switch_follower(bool on) {
  if (!present(*this, k_class, "car", car)) return false;
  auto* follower = win::component_on<CharterScript_ZR61>(*this, k_class, *car, "CharterScript_ZR61");
  if (!follower) return false;
  follower->set_enabled(on);
  return true;
}

template <class M>
bool EnableEnemyElevator_ZR61::switch_mover(const Part& part, bool on) {
  const lp::Ref<lp::GameObject>& ref = this->*part.member;
  // The reference is dereferenced only after this check. `M` decides which mover is looked up on
  // the object, so one `Part` serves both directions.
  if (!present(*this, k_class, part.field, ref)) return false;
  M* mover = win::component_on<M>(*this, k_class, *ref, M::k_class);
  if (!mover) return false;
  mover->set_enabled(on);
  return true;
}

template <class M, std::size_t N>
bool EnableEnemyElevator_ZR61::switch_movers(const Part (&parts)[N], bool on) {
  for (const Part& part : parts)
    if (!switch_mover<M>(part, on)) return false;
  return true;
}

template <class B, class M, std::size_t N>
bool EnableEnemyElevator_ZR61::hand_over(const Part (&parts)[N]) {
  // The body's mover goes off first, and `&&` keeps the parts still if that fails. The parts'
  // movers are a different class, so they have to be switched off later by their own routine.
  return switch_mover<B>(k_body, false) && switch_movers<M>(parts, true);
}

// The names here are what start_routine looks up. `eneableEnemyElevator` is the one reference not
// marked required, which matches the null check in hideEnemyEnavleEevaor.
void EnableEnemyElevator_ZR61::register_class(lp::Registry& registry) {
  registry.add<E>(k_class)
      .field("car", &E::car)
      .required()
      .field("Body", &E::Body)
      .required()
      .field("EnemyLeftTyre", &E::EnemyLeftTyre)
      .required()
      .field("EnemyRightTyre", &E::EnemyRightTyre)
      .required()
      .field("CylinderLeftRear", &E::CylinderLeftRear)
      .required()
      .field("CylinderLeftFront", &E::CylinderLeftFront)
      .required()
      .field("CylinderRightFront", &E::CylinderRightFront)
      .required()
      .field("CylinderRightRear", &E::CylinderRightRear)
      .required()
      .field("deLeftTyre", &E::deLeftTyre)
      .required()
      .field("deRightTyre", &E::deRightTyre)
      .required()
      .field("eneableEnemyElevator", &E::eneableEnemyElevator)
      .field("tyres", &E::tyres)
      .required()
      .field("isElevated", &E::isElevated)
      .field("isDisableElevated", &E::isDisableElevated)
      .routine("hideEnemyCar", &E::hideEnemyCar)
      .routine("enableEnemyCharter", &E::enableEnemyCharter)
      .routine("enableEnemytyre", &E::enableEnemytyre)
      .routine("hideEnemyEnavleEevaor", &E::hideEnemyEnavleEevaor)
      .routine("disableEnemyElevator", &E::disableEnemyElevator)
      .routine("disableEnemyLeftElevator", &E::disableEnemyLeftElevator)
      .routine("sitDownEnemyCar", &E::sitDownEnemyCar)
      .routine("deElevateEnemyLeftTyres", &E::deElevateEnemyLeftTyres);
}

// ---- DisableEnemyCar_ZR61 ----

void DisableEnemyCar_ZR61::on_trigger_enter(lp::GameObject& other) {
  // Hides the object that entered, not the zone, which stays ready for the next one.
  if (other.tag() == k_tag) other.set_active(false);
}

// ---- registration ----

namespace {
/** The body's raise mover declares its speed first; the other three declare it last. */
template <class M>
void register_mover(lp::Registry& registry, bool speed_first) {
  auto builder = registry.add<M>(M::k_class);
  if (speed_first)
    builder.field("speed", &M::speed).field("y", &M::y).field("x", &M::x).field("z", &M::z);
  else
    builder.field("x", &M::x).field("y", &M::y).field("z", &M::z).field("speed", &M::speed);
}
}  // namespace

void register_enemy_lift(lp::Registry& registry) {
  EnableEnemyElevator_ZR61::register_class(registry);
  register_mover<EnemyElevatedCar_ZR61>(registry, true);
  register_mover<ElevateEnemyLeftTyre_ZR61>(registry, false);
  register_mover<SitDownEnemyCar_ZR61>(registry, false);
  register_mover<DeElevateEnemyTyre_ZR61>(registry, false);
  registry.add<DisableEnemyCar_ZR61>("DisableEnemyCar_ZR61");
}

}  // namespace liftpark
