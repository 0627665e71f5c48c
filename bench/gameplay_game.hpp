#pragma once
// The gameplay scene for the benchmarks: the game's classes, an engine with physics and silent audio, the
// game's own content, and a started Elevated level.

#include <memory>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/register.hpp"

namespace lp_bench {

inline constexpr double k_frame = 1.0 / 60.0;

/** The game's classes, an engine with physics and silent audio, reading the game's own content. */
class Game {
 public:
  Game()
      : m_audio(LP_SOURCE_CONTENT_DIR, lp::AudioMode::Silent), m_files(LP_SOURCE_CONTENT_DIR, lp::Registry::global()) {
    m_engine.scenes().set_build_list(
        {"StartUp", "MainMenu", "MissionSelection", "LevelSelection_ZR61", "GamePlay_ZR61"});
    m_engine.scenes().set_source(&m_files);
    m_engine.set_settings(lp::Settings::in_memory());
    m_engine.settings().set_int("level_number", 0);
  }

  /** Loads the scene, runs its creation and first frame, and presses the mission dialog's start button. */
  void load_and_start() {
    liftpark::missionstart_ZR61::IsElevated_Game = true;
    m_engine.scenes().load("GamePlay_ZR61");
    m_engine.frame(k_frame);  // the load happens at the end of this frame, with the creation step
    m_engine.frame(k_frame);  // the scene's behaviours start
    auto* level = m_engine.find_component<liftpark::missionstart_ZR61>("Main Camera");
    if (!level) throw std::runtime_error("GamePlay_ZR61 has no missionstart_ZR61 on Main Camera");
    level->StartMission();
    m_engine.frame(k_frame);
  }

  lp::Engine& engine() { return m_engine; }

 private:
  // The engine first: making it registers the classes the scene files name.
  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(liftpark::game_setup());
  lp::Engine& m_engine = *m_ready;
  lp::Audio m_audio;
  lp::SceneFiles m_files;
};

}  // namespace lp_bench
