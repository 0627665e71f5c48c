#pragma once
// The on-screen driving controls and the wheel spinner.
//
// Controlshorizontal (steering) and Controlsvertical (forward and back) share their fields and code; only
// what their value means differs. Each keeps a drive value that ramps by 0.1 per frame toward +1 while its
// raise flag `left` is set, toward -1 while its lower flag `right` is set, and drops to 0 the moment a
// button or arrow key is let go. The value is copied into the class's class-wide `SteeringEular`, which the
// driven vehicle's touch input reads each physics step. The flag names are crossed with the handler names:
// the right-hand handlers raise, the left-hand ones lower. Both classes read both arrow keys, so on a
// keyboard the right arrow steers right and drives forward.

#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/routine.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/** The code both drive controls share; `value_out` is the class-wide copy of the derived class. */
class DriveControl : public lp::Behaviour {
 public:
  std::string lefttex;  // not used
  std::string Right;    // not used
  std::vector<float> LeftRect;   // x, y, width, height; nothing sets it, not used
  std::vector<float> RightRect;  // x, y, width, height; nothing sets it, not used
  /** The drive value of this control. */
  float Steeringtemp = 0;
  /** Raise flag: while set, the value rises toward +1. */
  bool left = false;
  /** Lower flag: while set, the value falls toward -1. */
  bool right = false;

  void OnBtnLeftPress();
  void OnBtnRightPress();
  void OnBtnLeftRelease();
  void OnBtnRightRelease();

  void on_start() override;
  void on_update() override;

 protected:
  explicit DriveControl(float& value_out) : m_value_out(value_out) {}

 private:
  void release_to_zero();
  float& m_value_out;
};

/** Steering: the steer-right button and the right arrow raise it, the steer-left ones lower it. */
class Controlshorizontal final : public DriveControl {
 public:
  static float SteeringEular;
  Controlshorizontal() : DriveControl(SteeringEular) {}
};

/** Forward and back: the forward button and the right arrow raise it, back and the left arrow lower it. */
class Controlsvertical final : public DriveControl {
 public:
  static float SteeringEular;
  Controlsvertical() : DriveControl(SteeringEular) {}
};

/**
 * Spins a wheel about its own x axis at 350 degrees per second of scaled time. While switched on it starts,
 * each frame, a routine `startTireMove` that switches it back on one second later, so a running spinner
 * that something switches off comes back within a frame. No new routine is started while the scaled clock
 * has not moved since the last one: at time scale 0 such routines could never finish and would pile up,
 * and one started at the same moment would fall due at the same moment anyway.
 */
class MoveTires_ZR61 final : public lp::Behaviour {
 public:
  static constexpr float k_degrees_per_second = 350;

  lp::Routine startTireMove();

  void on_update() override;

 private:
  bool m_started_any = false;
  double m_last_start = 0;
};

void register_controls(lp::Registry& registry);

}  // namespace liftpark
