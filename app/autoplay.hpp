#pragma once
// `liftpark --autoplay`: the game plays its own levels, one after another, with the autopilot at the wheel,
// as a demo to watch in a window or a check run headless.

#include <functional>
#include <iosfwd>

namespace lp {
class Engine;
}

namespace liftpark_app {

struct AutoplayOptions {
  bool elevated = true;
  /** The first level played; the run goes on to the mode's last. */
  int first = 0;
};

/** How many levels a mode has: Elevated setups 0..34, Ramp courses 0..29. */
int autoplay_level_count(bool elevated);

/**
 * Plays the levels: for each, the mode flag and the level number are stored as the selection screens store
 * them, "GamePlay_ZR61" is loaded, and the autopilot plays until the success, failure or time-up dialog
 * shows (at most 90 s of play), which then stays up for a short while before the next level. One line per
 * level on `out` ("autoplay: elevated level 3: won, 14.2 s left"). `frame` runs one frame of the given
 * delta (drawing it, in a window) and says whether to go on; a false ends the run early. 0 when every level
 * was won, 1 otherwise.
 */
int run_autoplay(lp::Engine& engine, const AutoplayOptions& options, std::ostream& out,
                 const std::function<bool(double dt)>& frame);

}  // namespace liftpark_app
