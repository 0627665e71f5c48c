// The gameplay scene as the game plays it, headless: how long loading GamePlay_ZR61 takes with its
// creation step (the mode's contents and the level's vehicles) and the mission's start step, and how long
// one frame of a started Elevated level takes with the car driving in circles. Targets: under 30 ms for the
// load and start, under 1 ms for a frame.

#include <memory>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/core/settings.hpp"
#include "engine/media/audio.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/objectives/controls.hpp"
#include "game/register.hpp"

namespace {

constexpr double k_frame = 1.0 / 60.0;

/** The game's classes, an engine with physics and silent audio, reading the game's own content. */
class Game {
 public:
  Game() : m_audio(LP_SOURCE_CONTENT_DIR, lp::AudioMode::Silent), m_files(LP_SOURCE_CONTENT_DIR, lp::Registry::global()) {
    m_engine.scenes().set_build_list({"StartUp", "MainMenu", "MissionSelection", "LevelSelection_ZR61", "GamePlay_ZR61"});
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

void BM_LoadAndStartLevel(benchmark::State& state) {
  Game game;
  for (auto _ : state) game.load_and_start();
}
BENCHMARK(BM_LoadAndStartLevel)->Unit(benchmark::kMillisecond);

void BM_StartedLevelFrame(benchmark::State& state) {
  Game game;
  game.load_and_start();
  auto* countdown = game.engine().find_component<liftpark::TimeManager_ZR61>("Main Camera");
  // Gas and full right lock held, as the on-screen buttons hold them: the car circles instead of leaving.
  auto* drive = game.engine().find_component<liftpark::Controlsvertical>("VManager");
  auto* steer = game.engine().find_component<liftpark::Controlshorizontal>("VManager");
  if (!countdown || !drive || !steer) {
    state.SkipWithError("GamePlay_ZR61 lacks the countdown or the drive controls");
    return;
  }
  drive->OnBtnRightPress();
  steer->OnBtnRightPress();
  for (auto _ : state) {
    // Keeps the countdown from running out, which would stop the clock and make frames cheap.
    countdown->timeToCompleteLevel = 40;
    game.engine().frame(k_frame);
  }
}
BENCHMARK(BM_StartedLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
