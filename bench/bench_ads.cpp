// A headless frame of the main menu with every banner stack of the ad manager visible (the five stacks of
// eighteen and the bottom-right trio, loaded by the stand-in network), against the same frame with no ad
// manager at all. Target: the ads add under 1 ms to the frame.

#include <benchmark/benchmark.h>

#include "bench/gameplay_game.hpp"
#include "game/ads/ads_script.hpp"
#include "services/ads/stand_in_ads.hpp"

namespace {

using lp_bench::Game;
using lp_bench::k_frame;

void BM_MainMenuFrame(benchmark::State& state) {
  const bool with_ads = state.range(0) != 0;
  Game game;
  lp::Engine& engine = game.engine();
  liftpark::services::add_stand_in_ads(engine, liftpark::services::StandInAdsOptions::scripted());
  liftpark::AdsScript::instance = nullptr;
  if (with_ads) {
    // The start-up scene's manager: its fetch answers at once without remote settings, and 5 s later the
    // main menu is up.
    engine.scenes().load("StartUp");
    for (int i = 0; i < 6 * 60; ++i) engine.frame(k_frame);
  } else {
    engine.scenes().load("MainMenu");
    for (int i = 0; i < 3; ++i) engine.frame(k_frame);
  }
  if (engine.scenes().current_name() != "MainMenu") {
    state.SkipWithError("the main menu did not load");
    return;
  }
  if (with_ads) {
    liftpark::AdsScript* ads = liftpark::AdsScript::instance.get();
    auto* network = liftpark::services::stand_in_primary(engine);
    if (!ads || !network) {
      state.SkipWithError("no published ad manager or no stand-in network");
      return;
    }
    ads->Show_TopLeftB();
    ads->Show_TopRightB();
    ads->Show_BottomLeftB();
    ads->Show_TopLeftLargeB();
    ads->Show_BottomLeftLargeB();
    ads->Show_BottomRightLargeB();
    engine.frame(k_frame);
    state.counters["visible"] = network->visible_count("TopLeft") + network->visible_count("TopRight") +
                                network->visible_count("BottomLeft") + network->visible_count("TopLeftLarge") +
                                network->visible_count("BottomLeftLarge") + network->visible_count("BottomRightLarge");
  }
  for (auto _ : state) engine.frame(k_frame);
}
BENCHMARK(BM_MainMenuFrame)->Arg(0)->Arg(1)->ArgName("ads")->Unit(benchmark::kMicrosecond);

}  // namespace
