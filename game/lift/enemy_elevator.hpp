#pragma once
// Other vehicles on car-lift levels: they drive their paths, lift their bodies in raise zones and set them
// down in lowering zones, and leave play two minutes after they start; and a zone that takes them away.

#include <cstddef>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/**
 * A constant-speed mover: each frame while switched on it moves its own object by (`x`, `y`, `z`) times
 * `speed` times the scaled frame time, along the object's own axes. It keeps no target and never stops by
 * itself; the other vehicle's controller switches it on and off.
 */
class EnemyMover : public lp::Behaviour {
 public:
  float x = 0;
  float y = 0;
  float z = 0;
  float speed = 0;

  void on_update() override;
};

/** The body's raise mover. */
class EnemyElevatedCar_ZR61 final : public EnemyMover {
 public:
  static constexpr const char* k_class = "EnemyElevatedCar_ZR61";
};
/** The wheels' and columns' raise mover. */
class ElevateEnemyLeftTyre_ZR61 final : public EnemyMover {
 public:
  static constexpr const char* k_class = "ElevateEnemyLeftTyre_ZR61";
};
/** The body's lowering mover. */
class SitDownEnemyCar_ZR61 final : public EnemyMover {
 public:
  static constexpr const char* k_class = "SitDownEnemyCar_ZR61";
};
/** The wheels' and columns' lowering mover. */
class DeElevateEnemyTyre_ZR61 final : public EnemyMover {
 public:
  static constexpr const char* k_class = "DeElevateEnemyTyre_ZR61";
};

/**
 * The controller of one other vehicle. When its object starts it waits 1 s, then switches on its own path
 * follower and the spinners of `tyres`; 120 s after the start it hides its own object, which ends whatever
 * sequence is under way. A raise zone (tag "EnableEnemyElevator") stops the vehicle while its body rises for
 * 1.5 s, then moves wheels and columns for 0.25 s while it drives on, and hides the zone 2 s after the
 * contact. A lowering zone (tag "DisableEnemyElevator") sets the body down over 1.5 s, then moves wheels and
 * columns back for 0.14 s, all without stopping. Each flag makes a second zone of its kind pass unnoticed
 * until a zone of the other kind has been met.
 */
class EnableEnemyElevator_ZR61 final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "EnableEnemyElevator_ZR61";
  /** One of the controller's object fields, with its name for log lines. */
  struct Part {
    const char* field;
    lp::Ref<lp::GameObject> EnableEnemyElevator_ZR61::*member;
  };

  static constexpr const char* k_raise_tag = "EnableEnemyElevator";
  static constexpr const char* k_lower_tag = "DisableEnemyElevator";
  static constexpr double k_drive_after = 1;
  static constexpr double k_leave_after = 120;
  static constexpr double k_body_travel = 1.5;
  static constexpr double k_raise_adjust = 0.25;
  static constexpr double k_lower_adjust = 0.14;
  static constexpr double k_zone_hidden_after = 2;

  lp::Ref<lp::GameObject> car;
  lp::Ref<lp::GameObject> Body;
  lp::Ref<lp::GameObject> EnemyLeftTyre;
  lp::Ref<lp::GameObject> EnemyRightTyre;
  lp::Ref<lp::GameObject> CylinderLeftRear;
  lp::Ref<lp::GameObject> CylinderLeftFront;
  lp::Ref<lp::GameObject> CylinderRightFront;
  lp::Ref<lp::GameObject> CylinderRightRear;
  lp::Ref<lp::GameObject> deLeftTyre;
  lp::Ref<lp::GameObject> deRightTyre;
  lp::Ref<lp::GameObject> eneableEnemyElevator;
  std::vector<lp::Ref<lp::GameObject>> tyres;
  bool isElevated = false;
  bool isDisableElevated = false;

  lp::Routine hideEnemyCar();
  lp::Routine enableEnemyCharter();
  lp::Routine enableEnemytyre();
  lp::Routine hideEnemyEnavleEevaor();
  lp::Routine disableEnemyElevator();
  lp::Routine disableEnemyLeftElevator();
  lp::Routine sitDownEnemyCar();
  lp::Routine deElevateEnemyLeftTyres();

  void on_start() override;
  void on_trigger_enter(lp::GameObject& other) override;

  static void register_class(lp::Registry& registry);

 private:
  void raise();
  void lower();
  /** Switches the path follower on `car`; false (logged) when it cannot. */
  bool switch_follower(bool on);
  /** Switches the mover `M` on each of `parts` in order; stops (logged) at the first one not there. */
  template <class M, std::size_t N>
  bool switch_movers(const Part (&parts)[N], bool on);
  template <class M>
  bool switch_mover(const Part& part, bool on);
  /** The body's mover `B` off, then the mover `M` on each of `parts`: the body's travel is over. */
  template <class B, class M, std::size_t N>
  bool hand_over(const Part (&parts)[N]);
};

/** A trigger zone that hides every object tagged "car" that enters it; others pass through. */
class DisableEnemyCar_ZR61 final : public lp::Behaviour {
 public:
  static constexpr const char* k_tag = "car";

  void on_trigger_enter(lp::GameObject& other) override;
};

void register_enemy_lift(lp::Registry& registry);

}  // namespace liftpark
