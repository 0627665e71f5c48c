#pragma once
// The vehicles of a level and which one the player drives (on the object tagged "VManager").

#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"
#include "engine/core/input.hpp"

namespace lp {

struct Registry;
class GameObject;
class VehicleCamera;
class VehicleController;

/**
 * Slots: `vehicles[i]` and `vehicle_objects[i]` are one vehicle (a slot may give only one of the two; the
 * other is found from it). There are at least three slots.
 *
 * Selecting a slot takes the previous vehicle out of the player's hands (out of control, so it brakes and
 * holds, and its keyboard input off), gives the new one the controls (in control; its VehicleKeyboardInput
 * on when `input_mode` is "input", off when it is "touch", where the game's touch controls write
 * current_vehicle()), and moves the vehicle camera's follow target to it. At start every vehicle is taken
 * out of control and `default_vehicle` is selected (-1: none).
 *
 * `previous_vehicle_key` and `next_vehicle_key` (default Q and E; "" for none) step through the filled slots,
 * wrapping, while `switch_keys` is on. `vehicle_camera` empty: the VehicleCamera on the object tagged
 * "MainCamera".
 *
 * For the game: select() and clear_current() are virtual, and the protected hooks are called at each step,
 * so a subclass can add a start sequence, switching rules or freezing.
 */
class VehicleManager : public Behaviour {
 public:
  static constexpr std::size_t k_min_slots = 3;

  std::vector<Ref<VehicleController>> vehicles = std::vector<Ref<VehicleController>>(k_min_slots);
  std::vector<Ref<GameObject>> vehicle_objects = std::vector<Ref<GameObject>>(k_min_slots);
  int default_vehicle = 0;
  std::string input_mode = "input";
  std::string previous_vehicle_key = "Q";
  std::string next_vehicle_key = "E";
  bool switch_keys = true;
  Ref<VehicleCamera> vehicle_camera;

  /** Gives slot `slot` the controls; a slot out of range or empty is logged and nothing changes. */
  virtual void select(int slot);
  /** Takes the current vehicle out of the player's hands; none is current afterwards. */
  virtual void clear_current();
  void select_next();
  void select_previous();

  int current_slot() const { return m_current; }
  std::size_t slot_count() const;
  VehicleController* vehicle_at(int slot) const;
  GameObject* object_at(int slot) const;
  VehicleController* current_vehicle() const { return vehicle_at(m_current); }
  GameObject* current_object() const { return object_at(m_current); }
  bool touch_mode() const { return m_touch; }

  void on_start() override;
  void on_update() override;

  static void register_class(Registry& registry);

 protected:
  /** Puts a slot's vehicle in the player's hands or out of them (in control, keyboard input on or off). */
  virtual void set_driven(int slot, bool driven);
  /** After `slot` took over from `previous` (-1: none). */
  virtual void on_vehicle_selected(int /*slot*/, int /*previous*/) {}
  /** After the current vehicle was let go by clear_current. */
  virtual void on_vehicle_cleared(int /*previous*/) {}
  /** The camera that follows the current vehicle, or null. */
  VehicleCamera* camera() const;

 private:
  bool filled(int slot) const { return vehicle_at(slot) || object_at(slot); }
  void step(int direction);
  int m_current = -1;
  bool m_touch = false;
  std::optional<Key> m_previous_key;
  std::optional<Key> m_next_key;
};

}  // namespace lp
