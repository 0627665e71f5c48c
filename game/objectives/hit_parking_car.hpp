#pragma once
// The parked-car hit count that fails a level at the fourth counted hit. Only its class-wide state lives
// here so far: the dialogs reset it whenever the player leaves or restarts a level.

#include <string>

#include "engine/core/behaviour.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

class HitParkingCar_ZR61 : public lp::Behaviour {
 public:
  /** Counted hits of parked cars in this level. */
  static int counter;
  /** The name of the parked car hit last; a second hit of the same car in a row is not counted. */
  static std::string lastHittedcar;

  /** What every reset does: no hits, no last car. */
  static void reset_hits() {
    counter = 0;
    lastHittedcar.clear();
  }
};

void register_hit_parking_car(lp::Registry& registry);

}  // namespace liftpark
