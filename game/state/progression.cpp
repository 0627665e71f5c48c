/*
 * Moves the stored level of one mode forward or wraps it, then loads the level selection; the
 * short overload supplies the engine's settings and the current analytics client.
 */
#include "game/state/progression.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/settings.hpp"
#include "game/state/stored_keys.hpp"
#include "services/analytics/analytics.hpp"

namespace liftpark {

void advance_level(bool elevated, lp::Settings& settings, services::Analytics& analytics) {
  const char* key = keys::level_key(elevated);
  const int last = elevated ? k_last_elevated_level : k_last_ramp_level;
  const int v = settings.get_int(key, 0);
  // In Ramp mode a stored 28 becomes 29 and is logged; a stored 29 opens the missions and restarts
  // at 0 without an event.
  if (v < last) {
    settings.set_int(key, v + 1);
    const std::string value = std::to_string(v + 1);
    analytics.log_event("LevelNumber", "LevelNumber", value);
  } else {
    settings.set_int(keys::MissionOpen, 2);
    if (v == last) settings.set_int(key, 0);
  }
  lp::engine().scenes().load(k_level_selection_scene);
}

void advance_level(bool elevated) {
  advance_level(elevated, lp::engine().settings(), services::Analytics::current());
}

}  // namespace liftpark
