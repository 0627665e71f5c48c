#pragma once
// How winning a level advances the stored progress: run by the success dialog's next-level button.

#include <string_view>

namespace lp {
class Settings;
}

namespace liftpark {

namespace services {
class Analytics;
}

/** The last level number of each mode: Elevated levels are 0 to 69, Ramp levels 0 to 29. */
inline constexpr int k_last_elevated_level = 69;
inline constexpr int k_last_ramp_level = 29;

/** The scene the next-level button leads to. */
inline constexpr std::string_view k_level_selection_scene = "LevelSelection_ZR61";

/**
 * Advances the stored level number of the mode (`elevated`: "level_number" up to 69, otherwise
 * "level_numberMR" up to 29), in this order:
 *  - a stored value v below the last level becomes v + 1, and the event "LevelNumber" goes out with the
 *    parameter "LevelNumber" set to v + 1 in decimal;
 *  - otherwise "MissionOpen" becomes 2 (even when it was higher), and a value equal to the last level
 *    starts the mode over at 0; a value above the last level is left as it is;
 *  - then the level selection scene is asked for.
 */
void advance_level(bool elevated, lp::Settings& settings, services::Analytics& analytics);

/** The same with the engine's stored settings and the current analytics client. */
void advance_level(bool elevated);

}  // namespace liftpark
