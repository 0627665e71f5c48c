/*
 * Tells a ring timer whether its fill has a length, warning once per component and leaving the
 * fallback to the caller.
 */
#include "game/effects/ring_timer.hpp"

#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace liftpark {

bool RingTimer::fill_has_length(std::string_view instead) {
  if (time > 0) return true;
  if (!m_warned) {
    lp::log::warn("{} on '{}': time {} is not above 0; {}", class_name(), game_object().path(), time, instead);
    m_warned = true;
  }
  return false;
}

}  // namespace liftpark
