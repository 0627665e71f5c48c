#pragma once
// The game's vehicle manager on the object tagged "VManager": the package's manager with the game's start
// sequence, the switch to another car through two stored keys, and the freeze and release of the car being
// driven.

#include <optional>
#include <string>

#include "addons/vehicle/vehicle_manager.hpp"

namespace lp {
struct Registry;
class GameObject;
class RigidBody;
}  // namespace lp

namespace liftpark {

/**
 * `default_vehicle` is the default slot: the car being driven, which freeze and release act on.
 *
 * Start: stores "PreviousPlayer" = 0, "SelectedPlayer" = 0, "PreviousPlayer" = 0; takes the default slot
 * from "SelectedPlayer" and stores it as "PreviousPlayer"; switches off, on its own object, the input
 * component of the other mode (input: Vechiclemmobileinputs, touch: VehicleKeyboardInput); takes every car
 * out of control; deactivates every slot's object but the default slot's; selects the default slot.
 *
 * Each frame, before the package's previous/next keys: when stored "SelectedPlayer" names a slot 0..2 that
 * holds a car and differs from stored "PreviousPlayer", it switches to it: "PreviousPlayer" := that slot,
 * default slot := that slot, every car out of control, that car's object on, the current car let go, the
 * previous slot's car with both input components off and its body dynamic, the new slot selected, and its
 * car with both input components on and its body dynamic. A slot outside 0..2 never switches, and neither
 * does a slot with no car, which is logged once.
 *
 * In touch mode each selected car gets the Vechiclemmobileinputs of the manager's own object as its common
 * input (`target` pointed at it, the component switched on).
 */
class VehicleManager_ZR61 final : public lp::VehicleManager {
 public:
  /** Slots that a parking spot may ask for. */
  static constexpr int k_last_switch_slot = 2;

  /** The game's manager on the object tagged "VManager"; null, with a log line naming what is missing. */
  static VehicleManager_ZR61* find(std::string_view caller);

  /** Freeze the player vehicle: the default slot's body turns kinematic and keeps its pose. */
  void FreezeVehicle();
  /** Release the player vehicle: the default slot's body is moved by physics again. */
  void ReleaseVehicle();
  /**
   * Puts `vehicle` (its VehicleController and its object) into `slot`, growing the lists when needed. Into
   * a slot other than the selected one (once one is), the car is taken out of control with its input
   * components off until that slot is selected.
   */
  void hand_over(int slot, lp::GameObject& vehicle);

  void on_start() override;
  void on_update() override;

  static void register_class(lp::Registry& registry);

 protected:
  void on_vehicle_selected(int slot, int previous) override;

 private:
  void switch_check();
  void switch_off_other_mode_input();
  void set_inputs(int slot, bool on);
  lp::RigidBody* body_at(int slot) const;
  void set_kinematic(const char* what, bool kinematic);
  std::optional<int> m_refused;  // a requested slot already logged as holding no car
};

}  // namespace liftpark
