#pragma once
// The gameplay scene of the game's content at one level of one mode, played by the autopilot: what the level
// suite, the bad-drive test and the bench share.

#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio.hpp"
#include "game/autopilot/autopilot.hpp"
#include "game/register.hpp"
#include "tests/objectives/gameplay_scene.hpp"

namespace liftpark::test {

/** How a played level ended. */
enum class Ending { None, Success, Failed, TimesUp };

inline const char* ending_name(Ending e) {
  switch (e) {
    case Ending::Success:
      return "success";
    case Ending::Failed:
      return "failed";
    case Ending::TimesUp:
      return "times up";
    case Ending::None:
      break;
  }
  return "none";
}

/** The engine with the game's classes, the game's content and the gameplay scene started at a level. */
class AutopilotPlay {
 public:
  static constexpr double k_frame = 1.0 / 60.0;

  AutopilotPlay() = default;
  ~AutopilotPlay() {
    rest_class_wide_play();
    missionstart_ZR61::IsElevated_Game = true;
  }

  /** Loads the level, clicks its Start and switches the autopilot on. */
  void start(bool elevated, int level) {
    m_elevated = elevated;
    m_level = level;
    start_gameplay(m_engine, m_files, elevated, level);
    m_pilot = &Autopilot::attach(m_engine);
  }

  lp::Engine& engine() { return m_engine; }
  Autopilot& pilot() { return *m_pilot; }
  lp::GameObject* find(const std::string& path) const { return lp::find_path(m_engine.roots(), path); }
  bool shown(const std::string& path) const {
    const lp::GameObject* o = find(path);
    return o && o->active_in_hierarchy();
  }
  /** The dialog that is up, if any. */
  Ending ending() const {
    if (shown("Canvas/success")) return Ending::Success;
    if (shown("Canvas/failed")) return Ending::Failed;
    if (shown("Canvas/timesup")) return Ending::TimesUp;
    return Ending::None;
  }
  void frame() { m_engine.frame(k_frame); }

  /** "elevated level 7: step 0 of Elevated_.../Routes/car3, car3 at (1.0, 0.1, 14.0)" */
  std::string where() const {
    const lp::GameObject* car = m_pilot->vehicle();
    const lp::Vec3 at = car ? car->transform().position() : lp::Vec3(0);
    const int step = m_pilot->step_index();
    return fmt::format("{} level {}: step {} of {}, {} at ({:.1f}, {:.1f}, {:.1f})", m_elevated ? "elevated" : "ramp",
                       m_level, step < 0 ? std::string("none") : std::to_string(step),
                       m_pilot->route_path().empty() ? std::string("no route") : m_pilot->route_path(),
                       m_pilot->vehicle_name().empty() ? std::string("no vehicle") : m_pilot->vehicle_name(), at.x,
                       at.y, at.z);
  }

 private:
  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  lp::Engine& m_engine = *m_ready;
  lp::Audio m_audio{LP_CONTENT_DIR, lp::AudioMode::Silent};
  lp::SceneFiles m_files{LP_CONTENT_DIR, lp::Registry::global()};
  Autopilot* m_pilot = nullptr;
  bool m_elevated = true;
  int m_level = 0;
};

}  // namespace liftpark::test
