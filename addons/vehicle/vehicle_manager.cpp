/*
 * Keeps one car of a numbered set under the player's control. Switch keys and the next and
 * previous calls go through step, which looks for a filled slot, and then through select, which
 * releases the old car, hands control and keyboard input to the new one, points the camera at it
 * and reports the change. m_current holds the driven slot, or -1 for none.
 */
#include "addons/vehicle/vehicle_manager.hpp"

#include <algorithm>

#include "addons/vehicle/vehicle_camera.hpp"
#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"

namespace lp {

void VehicleManager::register_class(Registry& registry) {
  registry.add<VehicleManager>("VehicleManager")
      .field("vehicles", &VehicleManager::vehicles)
      .field("vehicleObjects", &VehicleManager::vehicle_objects)
      .field("defaultVehicle", &VehicleManager::default_vehicle)
      .field("inputMode", &VehicleManager::input_mode)
      .field("previousVehicleKey", &VehicleManager::previous_vehicle_key)
      .field("nextVehicleKey", &VehicleManager::next_vehicle_key)
      .field("switchKeys", &VehicleManager::switch_keys)
      .field("vehicleCamera", &VehicleManager::vehicle_camera)
      .method("select", &VehicleManager::select)
      .method("clearCurrent", &VehicleManager::clear_current)
      .method("selectNext", &VehicleManager::select_next)
      .method("selectPrevious", &VehicleManager::select_previous);
}

// The two lists may differ in length and there is a minimum count, so a slot below this number can
// still be empty.
std::size_t VehicleManager::slot_count() const {
  return std::max({vehicles.size(), vehicle_objects.size(), k_min_slots});
}

// A controller listed directly wins; if that entry is missing or empty, the object of the same
// slot is searched for one.
VehicleController* VehicleManager::vehicle_at(int slot) const {
  if (slot < 0) return nullptr;
  const auto i = static_cast<std::size_t>(slot);
  if (i < vehicles.size())
    if (VehicleController* v = vehicles[i].get()) return v;
  if (i < vehicle_objects.size())
    if (GameObject* o = vehicle_objects[i].get()) return o->get_component_in_children<VehicleController>(true);
  return nullptr;
}

// Prefers the listed object, the reverse of vehicle_at, so the camera follows that object even
// when the controller sits on a child of it. Whenever vehicle_at finds a car, this finds an object
// too, which set_driven relies on.
GameObject* VehicleManager::object_at(int slot) const {
  if (slot < 0) return nullptr;
  const auto i = static_cast<std::size_t>(slot);
  if (i < vehicle_objects.size())
    if (GameObject* o = vehicle_objects[i].get()) return o;
  if (i < vehicles.size())
    if (VehicleController* v = vehicles[i].get()) return &v->game_object();
  return nullptr;
}

VehicleCamera* VehicleManager::camera() const {
  if (VehicleCamera* c = vehicle_camera.get()) return c;
  if (!engine().find_with_tag("MainCamera")) return nullptr;
  return engine().find_with_tag("MainCamera")->get_component<VehicleCamera>();
}

void VehicleManager::on_start() {
  const std::string who = game_object().path();
  if (input_mode != "input" && input_mode != "touch")
    log::warn("{}: VehicleManager: inputMode '{}' is not input or touch; using input", who, input_mode);
  m_touch = input_mode == "touch";
  auto parse = [&](const std::string& name, const char* field) -> std::optional<Key> {
    if (name.empty()) return std::nullopt;
    std::optional<Key> key = key_from_name(name);
    if (!key) log::warn("{}: VehicleManager: {} '{}' is not a key name; that key is off", who, field, name);
    return key;
  };
  m_previous_key = parse(previous_vehicle_key, "previousVehicleKey");
  m_next_key = parse(next_vehicle_key, "nextVehicleKey");

  // Every car is released first, so one that starts with control on does not drive alongside the
  // default. With m_current at -1, the select below has no previous car to release.
  for (int i = 0; i < static_cast<int>(slot_count()); ++i) set_driven(i, false);
  m_current = -1;
  if (default_vehicle >= 0) select(default_vehicle);
}

void VehicleManager::on_update() {
  if (!switch_keys) return;
  const Input& in = engine().input();
  if (m_previous_key && in.key_down(*m_previous_key)) step(-1);
  if (m_next_key && in.key_down(*m_next_key)) step(+1);
}

void VehicleManager::step(int direction) {
  const int n = static_cast<int>(slot_count());
  // With nothing selected, forward starts at -1 and so tries slot 0 first, while backward starts
  // at 0 and tries the last slot first.
  int slot = m_current < 0 ? (direction > 0 ? -1 : 0) : m_current;
  for (int tries = 0; tries < n; ++tries) {
    // The remainder of a negative number is negative in C++, hence the added n: from slot 0 of 4
    // going back, -1 becomes 3.
    slot = ((slot + direction) % n + n) % n;
    if (filled(slot)) {
      // After a full round the search can come back to the current slot, when no other is filled;
      // it is then left alone and nothing is reported.
      if (slot != m_current) select(slot);
      return;
    }
  }
}

void VehicleManager::select_next() { step(+1); }
void VehicleManager::select_previous() { step(-1); }

void VehicleManager::set_driven(int slot, bool driven) {
  VehicleController* v = vehicle_at(slot);
  if (!v) return;
  v->set_in_control(driven);
  for (VehicleKeyboardInput* k : object_at(slot)->get_components<VehicleKeyboardInput>()) k->set_enabled(driven && !m_touch);
  // When the controller is on a different object from the slot's own, its keyboard components are
  // switched as well.
  if (&v->game_object() != object_at(slot))
    for (VehicleKeyboardInput* k : v->game_object().get_components<VehicleKeyboardInput>())
      k->set_enabled(driven && !m_touch);
}

// A bad or empty slot changes nothing, so the current car stays driven. Selecting the current slot
// again is allowed: control and camera are set afresh and the callback gets the same number twice.
void VehicleManager::select(int slot) {
  if (slot < 0 || slot >= static_cast<int>(slot_count()) || !filled(slot)) {
    log::warn("{}: VehicleManager: no vehicle in slot {}", game_object().path(), slot);
    return;
  }
  const int previous = m_current;
  if (previous >= 0 && previous != slot) set_driven(previous, false);
  m_current = slot;
  set_driven(slot, true);
  if (VehicleCamera* c = camera()) c->set_follow_target(object_at(slot));
  // Called last, so a handler already sees the new current slot, controls and camera target.
  on_vehicle_selected(slot, previous);
}

// The camera target is not touched, so the view stays with the car that was released.
void VehicleManager::clear_current() {
  const int previous = m_current;
  if (previous < 0) return;
  set_driven(previous, false);
  m_current = -1;
  on_vehicle_cleared(previous);
}

}  // namespace lp
