#pragma once
// Drives a vehicle from the keyboard: arrows or WASD steer and drive, Space pulls the handbrake.

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"

namespace lp {

struct Registry;
class VehicleController;
class Input;

/** What the driving keys held in a frame ask of a car, in the units of VehicleController's inputs. */
struct KeyboardDrive {
  float steering = 0;
  float throttle = 0;
  float handbrake = 0;
  bool any = false;  // one of the keys read is held
};

/**
 * In on_update, while one of its keys is held, it writes the vehicle's inputs: steering from Left/A (-1) and
 * Right/D (+1), throttle from Up/W (+1) and Down/S (-1: brakes while rolling forward, then reverses), brake 0,
 * handbrake 1 while Space is held. When the last of its keys is let go it clears those inputs once; with none
 * of its keys held it writes nothing, so touch controls can drive the same vehicle. Switched off, it clears
 * what it was holding.
 *
 * `vehicle` names the car; empty, it drives the VehicleController on its own object or the nearest above.
 */
class VehicleKeyboardInput : public Behaviour {
 public:
  Ref<VehicleController> vehicle;

  /**
   * The driving keys held now. Without `side_arrows` the left and right arrows are not read, for a game
   * whose own controls already act on them.
   */
  static KeyboardDrive read(const Input& in, bool side_arrows = true);

  void on_update() override;
  void on_disable() override;

  static void register_class(Registry& registry);

 private:
  VehicleController* target() const;
  void release();
  bool m_writing = false;
};

}  // namespace lp
