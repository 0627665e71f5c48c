// What the ad networks' stand-ins add to a headless frame when every banner stack of the main menu is up:
// five stacks of 18 views and three single views (93 views, as the ad manager asks for), loaded and shown,
// each frame stepping the networks and laying out the placeholders a window would draw, against the same
// frame with no view at all. The target is under 1 ms over the frame without ads.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"
#include "services/ads/stand_in_ads.hpp"

namespace {

using namespace liftpark::services;

struct Stacks {
  explicit Stacks(bool with_views) : ads(add_stand_in_ads(engine, StandInAdsOptions::scripted())) {
    ads.primary.init({});
    if (!with_views) return;
    const struct {
      const char* position;
      BannerSize size;
      AdAnchor anchor;
      int views;
    } places[] = {{"TopLeft", BannerSize::Banner, AdAnchor::TopLeft, 18},
                  {"TopRight", BannerSize::Banner, AdAnchor::TopRight, 18},
                  {"BottomLeft", BannerSize::Banner, AdAnchor::BottomLeft, 18},
                  {"BottomRight", BannerSize::Banner, AdAnchor::BottomRight, 18},
                  {"Top", BannerSize::Smart, AdAnchor::Top, 18},
                  {"TopRightLarge", BannerSize::MediumRectangle, AdAnchor::TopRight, 1},
                  {"BottomRightLarge", BannerSize::MediumRectangle, AdAnchor::BottomRight, 1},
                  {"Bottom", BannerSize::FullBanner, AdAnchor::Bottom, 1}};
    for (const auto& p : places)
      for (int i = 0; i < p.views; ++i) {
        views.push_back(ads.primary.make_banner("ca-app-pub-0000/" + std::to_string(i), p.size, p.anchor,
                                                AdPlacement{p.position, i}));
        views.back()->load({});
        views.back()->show();
      }
    engine.frame(1.0 / 60);
  }
  lp::Engine engine;
  StandInAds ads;
  std::vector<std::shared_ptr<BannerView>> views;
};

void frames(benchmark::State& state, bool with_views) {
  Stacks s(with_views);
  std::size_t panels = 0;
  for (auto _ : state) {
    s.engine.frame(1.0 / 60);
    const AdScreen screen = ad_screen(s.engine, 1280, 720);
    panels = screen.panels.size();
    benchmark::DoNotOptimize(panels);
  }
  state.counters["panels"] = static_cast<double>(panels);
}

void BM_FrameWithoutAds(benchmark::State& state) { frames(state, false); }
void BM_FrameWithEveryStackOfTheMainMenu(benchmark::State& state) { frames(state, true); }

BENCHMARK(BM_FrameWithoutAds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithEveryStackOfTheMainMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
