#pragma once
// A loading ring: a filled image that fills in `time` seconds of game time and starts over from empty in the
// frame it becomes full.

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"
#include "engine/media/ui.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

class SpinnerScript : public lp::Behaviour {
 public:
  /** The ring: its fill fraction goes from 0 to 1 once a turn. */
  lp::Ref<lp::Image> circularSilder;
  /** Seconds of one full turn. A turn of no length cannot be shown: the ring then stays empty. */
  float time = 1;

  /** Sets the game's time scale to 1 and empties the ring. */
  void on_start() override;
  void on_update() override;

 private:
  bool m_warned = false;
};

void register_spinner(lp::Registry& registry);

}  // namespace liftpark
