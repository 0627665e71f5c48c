#pragma once
// The start-up scene's hand-over to the main menu: `wait` seconds of game time after the scene starts (the
// moment its settings are in hand) it loads build index `buildIndex`. The ad manager, once it sits in the
// start-up scene, makes the same timed call of its own after its fetch and takes this object's place.

#include "engine/core/behaviour.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

class StartUpHandOver : public lp::Behaviour {
 public:
  /** Seconds of game time from the start of the scene to the load. */
  float wait = 5;
  /** The scene it hands over to: the main menu. */
  int buildIndex = 1;

  /** Schedules LoadScene `wait` seconds ahead. */
  void on_start() override;
  /** Loads the scene of build index `buildIndex`. */
  void LoadScene();
};

void register_startup(lp::Registry& registry);

}  // namespace liftpark
