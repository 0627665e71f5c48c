// The autopilot's whole run, as `liftpark --autoplay` plays it headless: all 35 Elevated setups, then all 30
// Ramp courses, through the real physics on one core, each to its dialog. The wall time of one run is the
// figure (wanted: under 60 s); "won" counts the levels that ended in the success dialog.

#include <sstream>

#include <benchmark/benchmark.h>

#include "app/autoplay.hpp"
#include "gameplay_game.hpp"

namespace {

void BM_AutopilotSuite(benchmark::State& state) {
  int won = 0;
  for (auto _ : state) {
    lp_bench::Game game;
    lp::Engine& engine = game.engine();
    std::ostringstream lines;
    const auto frame = [&engine](double dt) {
      engine.frame(dt);
      return true;
    };
    int failed = liftpark_app::run_autoplay(engine, {true, 0}, lines, frame);
    failed += liftpark_app::run_autoplay(engine, {false, 0}, lines, frame);
    std::istringstream read(lines.str());
    won = 0;
    for (std::string line; std::getline(read, line);) won += line.find(": won") != std::string::npos;
    if (failed) state.SkipWithError(("not every level was won:\n" + lines.str()).c_str());
    liftpark::missionstart_ZR61::IsElevated_Game = true;
  }
  state.counters["won"] = won;
}

}  // namespace

BENCHMARK(BM_AutopilotSuite)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
