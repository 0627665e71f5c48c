#pragma once
// The touch controls' way into a car: each physics step it hands the two drive controls' class-wide values
// to a vehicle as its steering, throttle and brake, with the platform's "Jump" axis as the handbrake.

#include <optional>
#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/input.hpp"
#include "engine/core/object.hpp"

namespace lp {
struct Registry;
class VehicleController;
}  // namespace lp

namespace liftpark {

/** What the drive value becomes at the pedals. */
struct Pedals {
  float throttle = 0;
  float brake = 0;
};

/**
 * Sits on the object tagged "VManager" (where the vehicle manager points `target` at the car it sets up in
 * touch mode) and on every car that the manager switches to (`target` empty: the car on its own object).
 *
 * Each physics step, with `target` set: steering = Controlshorizontal.SteeringEular (passed on unchanged, up
 * to about +-1.1; the vehicle holds full lock past 1), throttle and brake from Controlsvertical.SteeringEular
 * and the car's forward speed by pedals(), handbrake = the `handbrakeAxis` input axis clamped to 0..1. While
 * Up/W, Down/S, A, D or Space is held, the keyboard adds to those values (Up/W +1 and Down/S -1 to the drive
 * value, A -1 and D +1 to the steering, a sum a key adds to held within -1..1; Space pulls the handbrake); the left and
 * right arrows are left to the drive controls, which already read them. A
 * press of `resetVehicleKey` in a frame asks for the vehicle's reset, done at the next physics step after the
 * inputs are written. `steerAxis` and `throttleAndBrakeAxis` are kept for the scenes and not read.
 *
 * On a car, put it after the VehicleController: the controller hands its inputs to the model at the start of
 * its own physics step, so the package's keyboard input (written each frame while its keys are held) reaches
 * the model before this component writes over it, and the touch values follow one step later.
 */
class Vechiclemmobileinputs final : public lp::Behaviour {
 public:
  lp::Ref<lp::VehicleController> target;
  bool continuousForwardAndReverse = true;
  std::string steerAxis = "Horizontal";
  std::string throttleAndBrakeAxis = "Vertical";
  std::string handbrakeAxis = "Jump";
  /** A reset is pending. */
  bool m_doReset = false;

  /** `resetVehicleKey`, by name ("Return"); an unknown name throws a RegistryError naming it. */
  const std::string& reset_key_name() const { return m_reset_key_name; }
  void set_reset_key_name(std::string name);
  lp::Key reset_key() const { return m_reset_key; }

  /**
   * The throttle/brake rule, first matching row: with `continuous`, f < -0.1 or s > 0.1 drives with f;
   * f <= 0.1 gives neither; s >= -0.1 drives with f; otherwise (rolling backward faster than 0.1 while f >
   * 0.1) brakes with f. Without `continuous`, always throttle f. `f` is the drive value, `s` the forward
   * speed (negative backward).
   */
  static Pedals pedals(bool continuous, float f, float s);

  void on_enable() override;
  void on_update() override;
  void on_fixed_update() override;

  static void register_class(lp::Registry& registry);

 private:
  std::string m_reset_key_name = "Return";
  lp::Key m_reset_key = lp::Key::Return;
};

}  // namespace liftpark
