/*
 * Decides which car the player drives and moves control between cars. A car is asked for by
 * storing SelectedPlayer; switch_check compares it with PreviousPlayer each frame and, when they
 * differ and the slot holds a car, carries out the switch. default_vehicle follows the switch, so
 * freezing and releasing act on the car now driven. hand_over fills slots, and on_vehicle_selected
 * points the shared touch input at the chosen car.
 */
#include "game/gameplay/vehicle_manager.hpp"

#include <algorithm>

#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "game/objectives/mobile_input.hpp"
#include "game/state/stored_keys.hpp"

namespace liftpark {

VehicleManager_ZR61* VehicleManager_ZR61::find(std::string_view caller) {
  lp::GameObject* holder = lp::engine().find_with_tag("VManager");
  VehicleManager_ZR61* manager = holder ? holder->get_component<VehicleManager_ZR61>() : nullptr;
  if (!manager)
    lp::log::warn("{}: no VehicleManager_ZR61 on an active object tagged VManager{}", caller,
                  holder ? " (" + holder->path() + " has none)" : std::string());
  return manager;
}

void VehicleManager_ZR61::on_start() {
  lp::Settings& stored = lp::engine().settings();
  // Writing 0 first makes the read below return 0, so driving starts in slot 0 whatever default
  // slot the scene set. With both keys equal, switch_check finds nothing to do on the first frame.
  stored.set_int(keys::PreviousPlayer, 0);
  stored.set_int(keys::SelectedPlayer, 0);
  stored.set_int(keys::PreviousPlayer, 0);
  default_vehicle = stored.get_int(keys::SelectedPlayer, default_vehicle);
  stored.set_int(keys::PreviousPlayer, default_vehicle);

  switch_off_other_mode_input();

  // The package's start reads the mode and keys and takes every car out of control; the selection waits
  // until the other cars' objects are off.
  const int slot = default_vehicle;
  default_vehicle = -1;
  lp::VehicleManager::on_start();
  default_vehicle = slot;

  lp::GameObject* kept = object_at(slot);
  for (int i = 0; i < static_cast<int>(slot_count()); ++i) {
    // The index is checked because the object list can be shorter than the slot count. Comparing
    // objects rather than indexes below keeps the default car on even when it is listed in two
    // slots.
    lp::GameObject* o = i < static_cast<int>(vehicle_objects.size()) ? vehicle_objects[i].get() : nullptr;
    if (o && o != kept) o->set_active(false);
  }
  select(slot);
}

void VehicleManager_ZR61::on_update() {
  switch_check();
  lp::VehicleManager::on_update();
}

void VehicleManager_ZR61::switch_check() {
  lp::Settings& stored = lp::engine().settings();
  const int prev = stored.get_int(keys::PreviousPlayer, 0);
  const int sel = stored.get_int(keys::SelectedPlayer, 0);
  // Also forgets the refused slot, so asking for it again later is logged afresh.
  if (sel > k_last_switch_slot || sel == prev) {
    m_refused.reset();
    return;
  }
  // A negative slot, or one the scene left empty, would leave the player with no car in control.
  if (sel < 0 || !vehicle_at(sel) || !object_at(sel)) {
    // PreviousPlayer is left alone, so the request stays open and is tried again each frame: a car
    // that hand_over later puts in the slot can then be taken. m_refused keeps the repeats out of
    // the log.
    if (m_refused != sel)
      lp::log::warn("{}: VehicleManager_ZR61: SelectedPlayer {} names no car; still driving slot {}",
                    game_object().path(), sel, default_vehicle);
    m_refused = sel;
    return;
  }
  m_refused.reset();

  // With 0 stored as previous and 1 selected, this writes 1, so the next frame sees equal keys and
  // does not switch again.
  stored.set_int(keys::PreviousPlayer, sel);
  default_vehicle = sel;
  switch_off_other_mode_input();
  for (int i = 0; i < static_cast<int>(slot_count()); ++i) set_driven(i, false);
  object_at(sel)->set_active(true);
  clear_current();
  // FreezeVehicle may have left this car kinematic, and ReleaseVehicle now acts on the new slot,
  // so the old car's body is made dynamic here.
  if (object_at(prev)) {
    set_inputs(prev, false);
    if (lp::RigidBody* body = body_at(prev)) body->set_kinematic(false);
  }
  select(sel);
  set_inputs(sel, true);
  if (lp::RigidBody* body = body_at(sel)) body->set_kinematic(false);
}

// Touches only the components on the manager's own object; set_inputs deals with those on the
// cars. Any mode text other than "touch" switches the touch input off.
void VehicleManager_ZR61::switch_off_other_mode_input() {
  lp::GameObject& own = game_object();
  if (input_mode == "touch") {
    for (lp::VehicleKeyboardInput* k : own.get_components<lp::VehicleKeyboardInput>()) k->set_enabled(false);
  } else {
    for (Vechiclemmobileinputs* m : own.get_components<Vechiclemmobileinputs>()) m->set_enabled(false);
  }
}

void VehicleManager_ZR61::set_inputs(int slot, bool on) {
  lp::GameObject* o = object_at(slot);
  if (!o) return;
  for (lp::VehicleKeyboardInput* k : o->get_components<lp::VehicleKeyboardInput>()) k->set_enabled(on);
  for (Vechiclemmobileinputs* m : o->get_components<Vechiclemmobileinputs>()) m->set_enabled(on);
}

void VehicleManager_ZR61::on_vehicle_selected(int slot, int /*previous*/) {
  if (!touch_mode()) return;
  if (Vechiclemmobileinputs* common = game_object().get_component<Vechiclemmobileinputs>()) {
    common->target = vehicle_at(slot);
    common->set_enabled(true);
  }
}

// Looks on the slot's object first, then on the controller's, which hand_over may have found on a
// child. Null when neither has a body.
lp::RigidBody* VehicleManager_ZR61::body_at(int slot) const {
  if (lp::GameObject* o = object_at(slot))
    if (lp::RigidBody* body = o->get_component<lp::RigidBody>()) return body;
  if (lp::VehicleController* v = vehicle_at(slot)) return v->game_object().get_component<lp::RigidBody>();
  return nullptr;
}

void VehicleManager_ZR61::set_kinematic(const char* what, bool kinematic) {
  lp::RigidBody* body = body_at(default_vehicle);
  if (!body) {
    lp::log::warn("{}: VehicleManager_ZR61.{}: no rigid body in slot {}", game_object().path(), what, default_vehicle);
    return;
  }
  body->set_kinematic(kinematic);
}

void VehicleManager_ZR61::FreezeVehicle() { set_kinematic("FreezeVehicle", true); }

void VehicleManager_ZR61::ReleaseVehicle() { set_kinematic("ReleaseVehicle", false); }

void VehicleManager_ZR61::hand_over(int slot, lp::GameObject& vehicle) {
  if (slot < 0) {
    lp::log::warn("{}: VehicleManager_ZR61: cannot hand {} over as slot {}", game_object().path(), vehicle.path(),
                  slot);
    return;
  }
  const auto i = static_cast<std::size_t>(slot);
  // The lists only grow: slot 2 with empty lists gives three entries, the first two empty.
  if (vehicles.size() <= i) vehicles.resize(i + 1);
  if (vehicle_objects.size() <= i) vehicle_objects.resize(i + 1);
  // A vehicle with no controller leaves the slot without one, and switch_check then refuses that
  // slot.
  vehicles[i] = vehicle.get_component_in_children<lp::VehicleController>(true);
  vehicle_objects[i] = &vehicle;
  // A car waiting in another slot would otherwise follow the player's controls through its own inputs; it
  // is given them when the manager selects its slot. Before the start selects one, the start sees to it.
  if (current_slot() >= 0 && slot != current_slot()) {
    set_driven(slot, false);
    set_inputs(slot, false);
  }
}

void VehicleManager_ZR61::register_class(lp::Registry& registry) {
  auto builder = registry.add<VehicleManager_ZR61>("VehicleManager_ZR61");
  // The package registers first (the app registers the add-ons before the game), so the scenes set the
  // slot lists and the mode through the package's own field names.
  if (const lp::ClassInfo* package = registry.find(typeid(lp::VehicleManager))) builder.base(*package);
  builder.method("FreezeVehicle", &VehicleManager_ZR61::FreezeVehicle)
      .method("ReleaseVehicle", &VehicleManager_ZR61::ReleaseVehicle);
}

}  // namespace liftpark
