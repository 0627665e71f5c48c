#include "app/autoplay.hpp"

#include <ostream>
#include <string>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/settings.hpp"
#include "engine/platform/log.hpp"
#include "game/autopilot/autopilot.hpp"
#include "game/gameplay/content_checks.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/state/stored_keys.hpp"

namespace liftpark_app {

namespace {

constexpr double k_frame = 1.0 / 60.0;
// The longest a level is given before it counts as no result; in play time.
constexpr double k_level_bound = 90;
// How long an outcome dialog stays up before the next level, so that a watcher sees it.
constexpr double k_dialog_pause = 2.5;

enum class Outcome { None, Won, Failed, TimesUp };

Outcome outcome(const lp::Engine& engine) {
  const auto shown = [&](const char* path) { return engine.find(path) != nullptr; };
  if (shown("Canvas/success")) return Outcome::Won;
  if (shown("Canvas/failed")) return Outcome::Failed;
  if (shown("Canvas/timesup")) return Outcome::TimesUp;
  return Outcome::None;
}

}  // namespace

int autoplay_level_count(bool elevated) { return elevated ? 35 : 30; }

int run_autoplay(lp::Engine& engine, const AutoplayOptions& options, std::ostream& out,
                 const std::function<bool(double dt)>& frame) {
  const char* mode = options.elevated ? "elevated" : "ramp";
  liftpark::Autopilot::attach(engine);
  int code = 0;
  for (int level = options.first; level < autoplay_level_count(options.elevated); ++level) {
    // As the mission and level selection screens leave it for the gameplay scene.
    liftpark::missionstart_ZR61::IsElevated_Game = options.elevated;
    engine.settings().set_int(liftpark::keys::level_key(options.elevated), level);
    // The outcome dialog of the level before stopped game time; the level selection starts it again too.
    engine.clock().set_time_scale(1);
    engine.scenes().load(liftpark::k_gameplay_scene);
    if (!frame(k_frame)) return 1;  // the load
    if (engine.scenes().current_name() != liftpark::k_gameplay_scene) {
      out << fmt::format("autoplay: {} level {}: the gameplay scene did not load", mode, level) << std::endl;
      return 1;
    }
    Outcome result = Outcome::None;
    for (int n = 0; n < static_cast<int>(k_level_bound / k_frame) && result == Outcome::None; ++n) {
      if (!frame(k_frame)) return 1;
      result = outcome(engine);
    }
    std::string line = fmt::format("autoplay: {} level {}: ", mode, level);
    switch (result) {
      case Outcome::Won: {
        line += "won";
        const auto* countdown = engine.find_component<liftpark::TimeManager_ZR61>("Main Camera");
        if (options.elevated && countdown) line += fmt::format(", {:.1f} s left", countdown->timeToCompleteLevel);
        break;
      }
      case Outcome::Failed:
        line += "failed (failed)";
        break;
      case Outcome::TimesUp:
        line += "failed (times up)";
        break;
      case Outcome::None:
        line += fmt::format("no result after {:.0f} s", k_level_bound);
        break;
    }
    if (result != Outcome::Won) code = 1;
    out << line << std::endl;
    lp::log::info("{}", line);
    for (int n = 0; n < static_cast<int>(k_dialog_pause / k_frame); ++n)
      if (!frame(k_frame)) return 1;
  }
  liftpark::Autopilot::detach(engine);
  return code;
}

}  // namespace liftpark_app
