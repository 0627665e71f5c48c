#pragma once
// What the game's ring timers share: the filled image they drive and the seconds one fill lasts, where a
// fill of 0 seconds or less is one that no ring can show.

#include <string_view>

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"
#include "engine/media/ui.hpp"

namespace liftpark {

class RingTimer : public lp::Behaviour {
 public:
  /** The ring: its fill fraction goes from 0 to 1. */
  lp::Ref<lp::Image> circularSilder;
  /** Seconds from empty to full. */
  float time = 1;

 protected:
  /** Whether `time` is above 0; the first time it is not, logs so with the object and what the ring does
   *  instead ("the ring stays empty"). */
  bool fill_has_length(std::string_view instead);

 private:
  bool m_warned = false;
};

}  // namespace liftpark
