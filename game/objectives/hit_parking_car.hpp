#pragma once
// The parked-car hit count on the player's car: each different parked car its trigger meets counts once
// (the same car twice in a row counts once), the hit text shows the count, each counted hit leaves an effect
// where the car is, and the fourth fixes the driving view on the crash viewpoint, freezes the car and fails
// the level 3.5 s later. The count is class-wide; the dialogs reset it whenever the player leaves or
// restarts a level, and parking resets it too.

#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"

namespace lp {
struct Registry;
class GameObject;
class Text;
}  // namespace lp

namespace liftpark {

/**
 * On a trigger contact with an object tagged "parkingCar" whose name is not `lastHittedcar`: `counter`
 * goes up by one, then at 1 to 3 `HitText` shows the count and the effect of hits 1 to 3 is spawned at the
 * car; at 4 the text shows "4", the last effect is spawned, the VehicleCamera on the object tagged
 * "MainCamera" goes to its fixed mode on `targetFixedPositionss`, the car's body is frozen and
 * `showMissionFailed` starts; above 4 nothing shows. Then `lastHittedcar` takes the other object's name.
 * A reference missing at a step is logged (object, class, field) and the handling ends there.
 */
class HitParkingCar_ZR61 : public lp::Behaviour {
 public:
  static constexpr int k_failing_hit = 4;
  static constexpr double k_failed_after = 3.5;

  /** The object that carries the dialog controller. */
  lp::Ref<lp::GameObject> MainCamera;
  /** Where the driving view stays after the fourth hit. */
  lp::Ref<lp::GameObject> targetFixedPositionss;
  /** The on-screen hit count. */
  lp::Ref<lp::Text> HitText;

  /** Counted hits of parked cars in this level. */
  static int counter;
  /** The name of the parked car hit last; a second hit of the same car in a row is not counted. */
  static std::string lastHittedcar;

  /** What every reset does: no hits, no last car. */
  static void reset_hits() {
    counter = 0;
    lastHittedcar.clear();
  }

  void on_trigger_enter(lp::GameObject& other) override;
  /** Waits 3.5 s of game time, then opens the failed dialog of `MainCamera`. */
  lp::Routine showMissionFailed();

 private:
  /** The steps of a counted hit, by its count; false where a missing reference ended them. */
  bool counted_hit(int count);
  bool crash();
  bool spawn_effect(const char* field);
};

/** Registers both collision failures: the hit count and the failure zone. */
void register_hit_parking_car(lp::Registry& registry);

}  // namespace liftpark
