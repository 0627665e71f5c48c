#pragma once
// A loading ring: a filled image that fills in `time` seconds of game time and starts over from empty in the
// frame it becomes full.

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"
#include "engine/media/ui.hpp"
#include "game/effects/ring_timer.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/** `time` is the seconds of one full turn. A turn of no length cannot be shown: the ring then stays empty. */
class SpinnerScript : public RingTimer {
 public:
  /** Sets the game's time scale to 1 and empties the ring. */
  void on_start() override;
  void on_update() override;
};

void register_spinner(lp::Registry& registry);

}  // namespace liftpark
