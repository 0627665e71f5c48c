#pragma once
// The self-lifting car: the UP button raises the car's body onto four columns and moves its wheels aside,
// the DOWN button sets it down again. The whole motion is a fixed-time sequence of constant-speed movers
// switched on and off (see movers.hpp); nothing here reads a position or a contact.

#include <array>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/**
 * One per lift car. Raising (`bodyUp`, bound to UP): columns shown, body rising until 1.4 s, then the columns
 * solid and the ten raise-side wheel movers on until 1.95 s; `SitDown` shown at 3.0 s. Lowering (`sitDown`):
 * columns triggers, body coming down until 1.4 s, the ten lower-side wheel movers on until 1.95 s, then the
 * columns hidden; `StandUp` shown at 3.0 s. Each pressed button hides itself at once, so a sequence cannot be
 * started again while one runs.
 *
 * Every reference is needed, and so is each mover on each object that carries one and a capsule collider on
 * each column. A handling that finds one missing logs one line naming the object, this class and the field,
 * and changes nothing.
 */
class ElevatorScript_ZR61 final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "ElevatorScript_ZR61";
  static constexpr double k_body_time = 1.4;
  static constexpr double k_wheels_until = 1.95;
  static constexpr double k_button_after = 1.6;

  lp::Ref<lp::GameObject> LerpScript, RightTyres, LeftTyre;
  lp::Ref<lp::GameObject> Left_Front, Left_Rear, WheelFL, WheelRL;
  lp::Ref<lp::GameObject> Right_Front, Right_Rear, WheelFR, WheelRR;
  lp::Ref<lp::GameObject> CylinderLeftFront, CylinderLeftRear, CylinderRightFront, CylinderRightRear;
  lp::Ref<lp::GameObject> StandUp, SitDown;

  /** Hides the columns and switches off every raise mover and every wheel mover. */
  void on_start() override;
  /** Starts the raising. */
  void bodyUp();
  /** Starts the lowering. */
  void sitDown();

  lp::Routine disableLerp();
  lp::Routine disableLeftTyre();
  lp::Routine showeSitDownButton();
  lp::Routine sitDownTyres();
  lp::Routine disableSitownTyers();
  lp::Routine sitDownCarBody();
  lp::Routine showStandUpButton();

  static void register_class(lp::Registry& registry);

 private:
  /** True when every reference, mover and column capsule is there; otherwise the first missing one is
   *  logged. */
  bool complete() const;
  std::array<lp::GameObject*, 4> columns() const;
  void show_columns(bool shown) const;
  void columns_trigger(bool trigger) const;
  /** The raise-side (`raising`) or lower-side wheel movers of both sets: the two groups, then the right
   *  four, then the left four. */
  void wheel_movers(bool raising, bool on) const;
};

/** The lift and its seven movers. */
void register_lift(lp::Registry& registry);

}  // namespace liftpark
