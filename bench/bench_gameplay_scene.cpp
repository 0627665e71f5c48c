// The gameplay scene as the game plays it, headless: how long loading GamePlay_ZR61 takes with its
// creation step (the mode's contents and the level's vehicles) and the mission's start step, and how long
// one frame of a started Elevated level takes with the car driving in circles. Targets: under 30 ms for the
// load and start, under 1 ms for a frame.

#include <benchmark/benchmark.h>

#include "bench/gameplay_game.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/objectives/controls.hpp"

namespace {

using lp_bench::Game;
using lp_bench::k_frame;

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
