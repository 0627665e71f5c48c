// The primary network's stand-in: which loads fill, when they answer (unscaled clock, never inside the
// call), the worker-thread handlers, the one full-window slot, what it keeps alive, and what the window
// draws for it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "services/ads/stand_in_ads.hpp"

namespace liftpark::services {
namespace {

constexpr double k_frame = 1.0 / 60.0;

class StandInPrimary : public ::testing::Test {
 protected:
  StandInPrimary() : ads(add_stand_in_ads(engine, StandInAdsOptions::scripted())) {}

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(k_frame);
  }
  // Runs whole frames until the unscaled clock reaches the end time, so 0.45 s takes 27 frames.
  // The 1e-9 keeps rounding in the summed frame times from adding a 28th.
  void run_seconds(double seconds) {
    const double end = engine.clock().unscaled_time() + seconds;
    while (engine.clock().unscaled_time() + 1e-9 < end) engine.frame(k_frame);
  }
  // `position` is the name that fill rules and queries match, while `anchor` sets where the view
  // is drawn. They are independent, so a view at "Bottom" keeps the TopLeft anchor unless a test
  // passes another.
  std::shared_ptr<BannerView> banner(const std::string& id, const std::string& position, int index = 0,
                                     AdAnchor anchor = AdAnchor::TopLeft) {
    return ads.primary.make_banner(id, BannerSize::Banner, anchor, AdPlacement{position, index});
  }
  // The set number travels as the placement's index, which is what the rules for interstitial sets
  // match.
  std::shared_ptr<FullScreenAd> inter(const std::string& id, int set) {
    return ads.primary.make_interstitial(id, AdPlacement{"Interstitial", set});
  }
  /** Starts the network and lets it come up. */
  void ready() {
    // The network reports that it is up in a later frame, so the check needs the frame in between.
    ads.primary.init({});
    frames(1);
    ASSERT_TRUE(ads.primary.initialised());
  }
  std::size_t traced(const std::string& kind) const { return engine.platform().trace().count(kind); }

  // Declared before `ads` because members are built in this order, and the constructor passes the
  // engine to add_stand_in_ads.
  lp::Engine engine;
  StandInAds ads;
};

TEST_F(StandInPrimary, FillRulesDecideInTheirOrderOfPrecedence) {
  struct Load {
    std::string id, position;
    int index;
    bool banner;  // else an interstitial of set `index`
  };
  struct Case {
    const char* name;
    std::function<void(StandInPrimaryAds&)> rules;
    std::vector<Load> loads;
    // Runs parallel to `loads`: entry i is the expected state of load i.
    std::vector<bool> loaded;
  };
  // Most cases set a wide rule against a narrow one. With fill_next(2, true, false) the
  // interstitial loaded first uses up neither of the two failures; the next two banners fail and
  // the third fills again.
  const std::vector<Case> cases{
      {"default fills, an empty id never",
       [](StandInPrimaryAds&) {},
       {{"ca-1", "TopLeft", 0, true}, {"", "TopLeft", 1, true}, {"ca-i", "", 0, false}, {"", "", 1, false}},
       {true, false, true, false}},
      {"an id wins over its position",
       [](StandInPrimaryAds& p) {
         // The whole position is told to fill, and still "ca-bad" fails, because the rule for its
         // id is asked first.
         p.fill_position("TopLeft", std::nullopt, true);
         p.fill_id("ca-bad", false);
       },
       {{"ca-bad", "TopLeft", 0, true}, {"ca-good", "TopLeft", 1, true}},
       {false, true}},
      {"one view of a failing position",
       [](StandInPrimaryAds& p) {
         // The rule for view 3 is set before the one for the whole position and still wins, so the
         // order of the calls does not decide. "Bottom" has no rule and gets the default fill.
         p.fill_position("TopLeft", 3, true);
         p.fill_position("TopLeft", std::nullopt, false);
       },
       {{"ca-1", "TopLeft", 2, true}, {"ca-1", "TopLeft", 3, true}, {"ca-1", "Bottom", 3, true}},
       {false, true, true}},
      {"interstitial sets",
       [](StandInPrimaryAds& p) {
         p.fill_interstitial_set(0, false);
         p.fill_interstitial_set(2, false);
       },
       {{"ca-i0", "", 0, false}, {"ca-i1", "", 1, false}, {"ca-i2", "", 2, false}},
       {false, true, false}},
      {"the next loads of one kind only",
       [](StandInPrimaryAds& p) { p.fill_next(2, true, false); },
       {{"ca-i", "", 0, false}, {"ca-1", "Top", 0, true}, {"ca-1", "Top", 1, true}, {"ca-1", "Top", 2, true}},
       {true, false, false, true}},
      {"an empty id fills when a rule says so",
       [](StandInPrimaryAds& p) { p.fill_position("Top", std::nullopt, true); },
       {{"", "Top", 0, true}},
       {true}},
      {"no default fill",
       [](StandInPrimaryAds& p) { p.set_default_fill(false); },
       {{"ca-1", "Top", 0, true}, {"ca-i", "", 0, false}},
       {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine and new networks for each case, so that rules and unused fill_next counts do
    // not leak into the next one.
    lp::Engine fresh;
    StandInAds set = add_stand_in_ads(fresh, StandInAdsOptions::scripted());
    set.primary.init({});
    c.rules(set.primary);
    // Banners and interstitials have different types and differently named queries. Wrapping the
    // query lets one loop check both.
    std::vector<std::function<bool()>> loaded;
    // The network holds banner views only weakly, so the test has to keep them alive until the
    // results are read.
    std::vector<std::shared_ptr<void>> keep;
    for (const Load& l : c.loads) {
      if (l.banner) {
        auto v = set.primary.make_banner(l.id, BannerSize::Banner, AdAnchor::Top, AdPlacement{l.position, l.index});
        v->load({});
        loaded.push_back([v] { return v->loaded(); });
        keep.push_back(v);
      } else {
        // The table's position is not used for interstitials, which is why it is empty there.
        auto a = set.primary.make_interstitial(l.id, AdPlacement{"Interstitial", l.index});
        a->load({});
        loaded.push_back([a] { return a->is_loaded(); });
        keep.push_back(a);
      }
    }
    // The network has not come up when the loads are asked, so these frames cover both its start
    // and its answers.
    fresh.frame(k_frame);
    fresh.frame(k_frame);
    for (std::size_t i = 0; i < loaded.size(); ++i) EXPECT_EQ(loaded[i](), c.loaded[i]) << "load " << i;
  }
}

TEST_F(StandInPrimary, LoadsAskedBeforeInitAreHeldThenServed) {
  auto view = banner("ca-1", "TopLeft");
  bool heard = false, init_heard = false;
  view->on_loaded([&] { heard = true; });
  view->load({});
  // Ten frames without init bring no answer: the load is kept waiting and is not lost.
  frames(10);
  EXPECT_FALSE(view->loaded());
  EXPECT_FALSE(heard);
  ads.primary.init([&] { init_heard = true; });
  EXPECT_FALSE(init_heard) << "the network answers in a later frame, never inside init";
  // One frame is enough for both the start and the load that was held for it.
  frames(1);
  EXPECT_TRUE(init_heard);
  EXPECT_TRUE(view->loaded());
  EXPECT_TRUE(heard);
}

TEST_F(StandInPrimary, LatencyRunsOnTheUnscaledClockAndNeverAnswersInsideTheCall) {
  ready();
  auto immediate = banner("ca-now", "Top");
  int heard = 0;
  immediate->on_loaded([&] { ++heard; });
  immediate->load({});
  EXPECT_FALSE(immediate->loaded());
  EXPECT_EQ(heard, 0);
  frames(1);
  EXPECT_TRUE(immediate->loaded());
  EXPECT_EQ(heard, 1);

  // Behind a dialog the game stands still; the network does not.
  engine.clock().set_time_scale(0);
  // With the time scale at 0 the game clock adds nothing, so the check at the end can ask for
  // exactly this value.
  const double game_time = engine.clock().time();
  ads.primary.set_interstitial_latency(0.5);
  auto ad = inter("ca-i", 0);
  ad->load({});
  // 27 frames reach 0.45 s, short of the 0.5 s latency. The next 4 frames reach about 0.517 s, the
  // first frame end clearly past it.
  run_seconds(0.45);
  EXPECT_FALSE(ad->is_loaded());
  run_seconds(0.05 + k_frame);
  EXPECT_TRUE(ad->is_loaded());
  EXPECT_EQ(engine.clock().time(), game_time);
}

TEST_F(StandInPrimary, NetworkOffFailsEveryLoad) {
  ready();
  engine.platform().set_online(false);
  auto view = banner("ca-1", "Top");
  auto ad = inter("ca-i", 1);
  // Even an explicit rule to fill this id does not help while the platform is offline.
  ads.primary.fill_id("ca-1", true);
  view->load({});
  ad->load({});
  frames(2);
  EXPECT_FALSE(view->loaded());
  EXPECT_FALSE(ad->is_loaded());
  EXPECT_EQ(traced("banner failed"), 1u);
  // The detail lists position, set, id and reason, in that order.
  EXPECT_EQ(engine.platform().trace().last("inter failed")->detail, "Interstitial 1 ca-i NO_NETWORK");

  engine.platform().set_online(true);
  // A failed view can be loaded again; the rule set for its id applies now that the platform is
  // online.
  view->load({});
  frames(1);
  EXPECT_TRUE(view->loaded());
}

TEST_F(StandInPrimary, WorkerModeRunsHandlersOnAnotherThreadBeforeTheFrameEnds) {
  ready();
  ads.primary.set_callbacks(AdCallbacks::Worker);
  std::vector<std::shared_ptr<BannerView>> views;
  // Sized once and never grown, because atomics cannot be moved. Each handler writes only its own
  // slot.
  std::vector<std::atomic<bool>> flags(18);
  std::vector<std::thread::id> threads(18);
  for (int i = 0; i < 18; ++i) {
    views.push_back(banner("ca-1", "TopLeft", i));
    // `i` is captured by value because the loop variable has changed or is gone by the time the
    // handler runs.
    views.back()->on_loaded([&, i] {
      threads[i] = std::this_thread::get_id();
      // Set after the thread id. The main thread reads the flag first, so a flag seen as true also
      // makes the id visible to it.
      flags[i] = true;
    });
    views.back()->load({});
  }
  frames(1);
  for (int i = 0; i < 18; ++i) {
    EXPECT_TRUE(flags[i].load()) << i;
    EXPECT_NE(threads[i], std::this_thread::get_id()) << i;
  }
  // And back on the main thread.
  ads.primary.set_callbacks(AdCallbacks::Main);
  std::thread::id heard_on;
  views[0]->on_loaded([&] { heard_on = std::this_thread::get_id(); });
  views[0]->load({});
  frames(1);
  EXPECT_EQ(heard_on, std::this_thread::get_id());
}

TEST_F(StandInPrimary, OneFullWindowAdAtATimeAcrossBothNetworks) {
  ready();
  auto first = inter("ca-a", 0);
  auto second = inter("ca-b", 1);
  first->load({});
  second->load({});
  std::string video_error;
  ads.video.initialize("game", true, {});
  // The video network gets a frame to come up before its load is asked, and the load gets another
  // one.
  frames(1);
  ads.video.load("inter_1", {});
  frames(1);

  second->show();
  EXPECT_EQ(full_screen_name(engine), "inter:ca-b");
  first->show();
  EXPECT_EQ(full_screen_name(engine), "inter:ca-b") << "a show while one is up is recorded and ignored";
  // The ignored show is counted too: one for `second` and one for `first`.
  EXPECT_EQ(ads.primary.show_count("inter"), 2);
  EXPECT_EQ(traced("inter ignored"), 1u);
  // Being ignored does not use the ad up; it is still loaded.
  EXPECT_TRUE(first->is_loaded());

  VideoShowListener listener;
  listener.failure = [&](const std::string&, const std::string& error, const std::string&) { video_error = error; };
  bool started = false;
  listener.start = [&](const std::string&) { started = true; };
  // The refusal reaches the video network's failure handler in a later frame, and its start
  // handler is not called.
  ads.video.show("inter_1", listener);
  frames(2);
  EXPECT_EQ(video_error, "ALREADY_SHOWING");
  EXPECT_FALSE(started);

  // The game's clocks go on under an interstitial.
  const double before = engine.clock().time();
  frames(3);
  EXPECT_GT(engine.clock().time(), before);

  EXPECT_TRUE(ads.primary.close_full_screen());
  EXPECT_EQ(full_screen_name(engine), "none");
  // The result tells whether there was an ad to close, so a second close returns false.
  EXPECT_FALSE(ads.primary.close_full_screen());
  video_error.clear();
  ads.video.show("inter_1", listener);
  frames(2);
  EXPECT_TRUE(started);
  EXPECT_EQ(full_screen_name(engine), "video:inter_1");
  // The slot works in the other direction as well: a video on screen keeps an interstitial out.
  first->show();
  EXPECT_EQ(full_screen_name(engine), "video:inter_1");
}

TEST_F(StandInPrimary, ReplacedInterstitialsGoExceptTheOneOnScreen) {
  ready();
  std::vector<std::shared_ptr<FullScreenAd>> fields;
  // Clearing first drops the test's share of the three old ads, so whatever lives on afterwards is
  // held by the network.
  const auto request_all = [&] {
    fields.clear();
    for (int set = 0; set < 3; ++set) {
      fields.push_back(inter("ca-" + std::to_string(set), set));
      fields.back()->load({});
    }
  };
  request_all();
  frames(1);
  // Several rounds show that the count of live ads returns to 3 each time and does not grow.
  for (int round = 0; round < 5; ++round) {
    // The game shows one, then asks for three new ones in the same step.
    fields[1]->show();
    // A weak pointer watches the ad without keeping it alive, which a shared one would do.
    std::weak_ptr<FullScreenAd> shown = fields[1];
    request_all();
    EXPECT_FALSE(shown.expired()) << "the ad on screen stays alive";
    // The three new ads and the replaced one that is still on screen.
    EXPECT_EQ(ads.primary.live_interstitials(), 4);
    frames(1);
    EXPECT_TRUE(ads.primary.close_full_screen());
    EXPECT_TRUE(shown.expired()) << "closed, nobody holds it";
    EXPECT_EQ(ads.primary.live_interstitials(), 3);
  }
  // A destroyed ad cannot be loaded or shown again.
  fields[0]->destroy();
  // Loading and showing a destroyed ad are accepted calls without effect: it does not load and
  // takes no slot.
  fields[0]->load({});
  frames(1);
  EXPECT_FALSE(fields[0]->is_loaded());
  fields[0]->show();
  EXPECT_EQ(full_screen_name(engine), "none");
}

TEST_F(StandInPrimary, ViewsAreHeldWeaklyAndQueriedByPlacement) {
  ready();
  auto a = banner("ca-1", "TopLeft", 0);
  auto b = banner("ca-2", "TopLeft", 1);
  a->load({});
  a->show();
  // `b` is shown without having been loaded. It counts as visible all the same, so visible and
  // loaded are separate states.
  b->show();
  frames(1);
  EXPECT_EQ(ads.primary.visible_count("TopLeft"), 2);
  const auto state = ads.primary.view("TopLeft", 0);
  EXPECT_TRUE(state.exists && state.visible && state.loaded);
  EXPECT_EQ(state.id, "ca-1");
  EXPECT_FALSE(ads.primary.view("TopLeft", 1).loaded);
  b->hide();
  EXPECT_EQ(ads.primary.visible_count("TopLeft"), 1);
  // This was the only share of the view, so dropping it removes the view from the network's
  // queries.
  a.reset();
  EXPECT_FALSE(ads.primary.view("TopLeft", 0).exists);
  // Only `a` was loaded, so there is one request, while both views were shown.
  EXPECT_EQ(ads.primary.request_count("banner"), 1);
  EXPECT_EQ(ads.primary.show_count("banner"), 2);
  EXPECT_EQ(engine.platform().trace().last("banner hide")->detail, "TopLeft 1 ca-2");
}

TEST(StandInDrawing, BannerSizesAndAnchorsScaleWithTheWindow) {
  struct Case {
    BannerSize size;
    AdAnchor anchor;
    float w, h;
    AdRect at_reference;  // the rectangle on a 1280x720 window
  };
  // A centred banner 468 wide starts at (1280 - 468) / 2 = 406. At the bottom right, 300x250
  // starts at 1280 - 300 = 980 and 720 - 250 = 470.
  const std::vector<Case> cases{
      {BannerSize::Banner, AdAnchor::TopLeft, 320, 50, {0, 0, 320, 50}},
      {BannerSize::FullBanner, AdAnchor::Top, 468, 60, {406, 0, 468, 60}},
      {BannerSize::MediumRectangle, AdAnchor::BottomRight, 300, 250, {980, 470, 300, 250}},
      {BannerSize::Banner, AdAnchor::BottomLeft, 320, 50, {0, 670, 320, 50}},
      {BannerSize::Banner, AdAnchor::TopRight, 320, 50, {960, 0, 320, 50}},
      {BannerSize::Smart, AdAnchor::Bottom, 1280, 90, {0, 630, 1280, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(banner_size_name(c.size)) + " " + ad_anchor_name(c.anchor));
    EXPECT_EQ(banner_rect(c.size, c.anchor, 1280, 720), c.at_reference);
    // Twice the window, twice the size, at the same anchor.
    const AdRect big = banner_rect(c.size, c.anchor, 2560, 1440);
    EXPECT_FLOAT_EQ(big.w, 2 * c.at_reference.w);
    EXPECT_FLOAT_EQ(big.h, 2 * c.at_reference.h);
    EXPECT_FLOAT_EQ(big.x, 2 * c.at_reference.x);
    EXPECT_FLOAT_EQ(big.y, 2 * c.at_reference.y);
  }
  // Smart banners span the window; below 720 px high they are 50 before scaling.
  const AdRect low = banner_rect(BannerSize::Smart, AdAnchor::Top, 1280, 360);
  EXPECT_FLOAT_EQ(low.w, 1280);
  // The window keeps the reference width and has half its height. The expected 35.36 px fits a
  // scale that is the geometric mean of the two ratios, the square root of 1 x 0.5.
  EXPECT_NEAR(low.h, 50 * std::sqrt(0.5), 1e-3);
}

TEST_F(StandInPrimary, AStackSharesOneLabelledPanelAndUnloadedViewsDrawNothing) {
  ready();
  std::vector<std::shared_ptr<BannerView>> stack;
  for (int i = 0; i < 18; ++i) {
    stack.push_back(banner("ca-tl", "TopLeft", i));
    // Views 0 to 2 are shown but not loaded, which leaves 15 that can be drawn.
    if (i >= 3) stack.back()->load({});
    stack.back()->show();
  }
  auto unloaded = banner("ca-br", "BottomRight", 0, AdAnchor::BottomRight);
  unloaded->show();
  frames(1);
  const AdScreen screen = ad_screen(engine, 1280, 720);
  // One panel for the whole TopLeft stack, and none for the unloaded view at the bottom right.
  ASSERT_EQ(screen.panels.size(), 1u);
  const AdPanel& panel = screen.panels[0];
  EXPECT_EQ(panel.position, "TopLeft");
  // The panel carries the index of the first loaded view, not of the first one shown.
  EXPECT_EQ(panel.index, 3);
  EXPECT_EQ(panel.count, 15);
  EXPECT_EQ(panel.rect, banner_rect(BannerSize::Banner, AdAnchor::TopLeft, 1280, 720));
  EXPECT_EQ(panel.label(), "AD TopLeft #3 ca-tl x15");
  EXPECT_FALSE(screen.full);
}

TEST_F(StandInPrimary, PressesOnAnInterstitialBelongToItAndItsCloseButtonClosesIt) {
  ready();
  // The result tells who owns the press: false leaves it to the game, true means the ad took it.
  EXPECT_FALSE(press_ad_screen(engine, 1280, 720, 640, 360)) << "nothing is up: the game has the press";
  auto ad = inter("ca-i", 2);
  ad->load({});
  frames(1);
  ad->show();
  const AdScreen screen = ad_screen(engine, 1280, 720);
  ASSERT_TRUE(screen.full);
  EXPECT_EQ(screen.full->kind, "inter");
  EXPECT_EQ(screen.full->name, "ca-i");
  const AdRect close = screen.full->close;
  // A point outside the close button: the ad takes the press, so it does not reach the game, and
  // stays open.
  EXPECT_TRUE(press_ad_screen(engine, 1280, 720, 10, 700));
  EXPECT_EQ(full_screen_name(engine), "inter:ca-i");
  // The centre of the close rectangle, taken from the drawn screen, so the test follows the button
  // wherever it is placed. The window size must be the same in both calls.
  EXPECT_TRUE(press_ad_screen(engine, 1280, 720, close.x + close.w / 2, close.y + close.h / 2));
  EXPECT_EQ(full_screen_name(engine), "none");
}

}  // namespace
}  // namespace liftpark::services
