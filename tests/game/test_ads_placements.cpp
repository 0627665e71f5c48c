// The ad manager's placements: what LoadAllAds requests, the handler of each stacked view and the log line
// after it, gated shows and hides, the first-loaded rules, the interstitial choice with its fallback to the
// video ad client, the release of replaced interstitials, and loaded handlers fired from other threads.

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/ads/screen_ads.hpp"
#include "tests/game/ads_test_support.hpp"

namespace liftpark::test {
namespace {

// The handler group of view k of a stack (0, 1 or 2): the handler it registers and the log line after it.
constexpr int k_group[AdsScript::k_stack_views] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 2, 2, 2, 2, 2, 2};

// Each test has one fake network, which outlives the managers that `start` creates on it. The
// network therefore keeps records from earlier managers, and tests ask for the latest views or
// interstitials, or compare counts, when they start more than once.
class AdsPlacements : public GameTest {
 protected:
  // The base step comes first because it clears the class-wide ad manager pointer, which `start`
  // then fills. The in-memory settings are in place before the manager is created.
  void SetUp() override {
    GameTest::SetUp();
    m_engine.set_settings(lp::Settings::in_memory());
    start();
  }

  /** A published manager with its start-up requests made and a recording video client. */
  AdsScript& start() {
    // The earlier manager is destroyed and a frame run before the next one is made. On the first
    // call `m_ads` is null and there is nothing to destroy.
    if (m_ads) m_engine.destroy(m_ads->game_object());
    frames(1);
    // Cleared before the manager is made, so that the lines of its start-up requests stay in the
    // log for tests to read.
    lp::log::clear_memory();
    m_ads = &create_manager(m_engine, m_ids, "AdsManager" + std::to_string(++m_made));
    m_video = m_engine.create_object("Video", &m_ads->game_object()).add_component<RecordingVideoAds>();
    m_ads->videoAds = m_video;
    return *m_ads;
  }
  // Goes through the registered method of the current manager, so `m_ads` must not be null. The
  // result is false when the method threw.
  bool call(std::string_view method) { return GameTest::call(*m_ads, "AdsScript", method); }
  std::vector<int> visible_indices(const std::string& position) {
    std::vector<int> out;
    const auto views = m_net.latest(position);
    // Returns places in the latest stack for the position, skipping empty entries, so a result of
    // {1} means that view 1 alone is visible.
    for (std::size_t i = 0; i < views.size(); ++i)
      if (views[i] && views[i]->visible()) out.push_back(static_cast<int>(i));
    return out;
  }

  // Added while the fixture is constructed, before `SetUp` runs, so the first manager already
  // finds a network.
  FakePrimaryAds& m_net = m_engine.add_system<FakePrimaryAds>();
  SceneIds m_ids;
  // Both pointers refer to components the engine owns, and `start` replaces them. A test that
  // destroys the manager without starting another must clear `m_ads`.
  AdsScript* m_ads = nullptr;
  RecordingVideoAds* m_video = nullptr;
  int m_made = 0;
};

TEST_F(AdsPlacements, LoadAllAdsRequestsSixPositionsInOrderThenTheInterstitialsAllHidden) {
  struct Position {
    std::string name;
    int views;
    BannerSize size;
    AdAnchor anchor;
    std::vector<std::string> ids;
  };
  // One id means that every view of the position uses it; three ids are handed out by view index.
  // The table adds up to five stacks of 18 and one of 3, which is 93 views.
  const std::vector<Position> expected{
      {"TopLeft", 18, BannerSize::FullBanner, AdAnchor::TopLeft, {m_ids.MainBannerId}},
      {"BottomLeft", 18, BannerSize::Banner, AdAnchor::BottomLeft, {m_ids.MainBannerId01}},
      {"TopRight", 18, BannerSize::FullBanner, AdAnchor::TopRight, {m_ids.MainBannerId01}},
      {"TopLeftLarge", 18, BannerSize::MediumRectangle, AdAnchor::TopLeft, {m_ids.MainBannerId02}},
      {"BottomLeftLarge", 18, BannerSize::MediumRectangle, AdAnchor::BottomLeft, {m_ids.MainBannerId02}},
      {"BottomRightLarge",
       3,
       BannerSize::MediumRectangle,
       AdAnchor::BottomRight,
       {m_ids.MainBannerId, m_ids.MainBannerId01, m_ids.MainBannerId02}},
  };
  // Runs on across the positions instead of restarting, so the order in which the positions were
  // requested is checked along with the views themselves.
  std::size_t at = 0;
  for (const Position& p : expected) {
    SCOPED_TRACE(p.name);
    for (int k = 0; k < p.views; ++k, ++at) {
      ASSERT_LT(at, m_net.views.size());
      auto view = m_net.views[at].lock();
      ASSERT_TRUE(view);
      EXPECT_EQ(view->placement.position, p.name);
      EXPECT_EQ(view->placement.index, k);
      EXPECT_EQ(view->size, p.size);
      EXPECT_EQ(view->anchor, p.anchor);
      EXPECT_EQ(view->ad_unit_id(), p.ids.size() == 1 ? p.ids[0] : p.ids[k]);
      EXPECT_EQ(view->loads, 1);
      EXPECT_FALSE(view->visible());
    }
  }
  // The list must end here: a view requested beyond the table would make it longer.
  EXPECT_EQ(at, m_net.views.size());
  for (const char* unset : {"Smart", "TopCenter", "BottomRight", "BottomCenter", "TopRightLarge"})
    EXPECT_TRUE(m_net.latest(unset).empty()) << unset;

  const std::string ids[] = {m_ids.MainInterstitialID, m_ids.MainInterstitialID01, m_ids.MainInterstitialID02};
  ASSERT_EQ(m_net.interstitials.size(), 3u);
  for (int set = 0; set < 3; ++set) {
    EXPECT_EQ(m_net.interstitial(set)->ad_unit_id(), ids[set]);
    EXPECT_EQ(m_net.interstitial(set)->loads, 1);
  }
  const auto lines = lp::log::lines();
  // Anchored on the line of the last banner view, so the interstitial requests are shown to come
  // after the banners, one set after another.
  const auto last_made = std::find(lines.begin(), lines.end(), "made BottomRightLarge 2");
  ASSERT_NE(last_made, lines.end());
  EXPECT_EQ(std::vector<std::string>(last_made + 1, last_made + 4),
            (std::vector<std::string>{"requestInterstitial", "requestInterstitial1", "requestInterstitial2"}));
}

TEST_F(AdsPlacements, EachStackedRequestLogsItsLinesAfterTheRightViews) {
  struct Case {
    const char* request;
    const char* position;
    std::array<const char*, 3> lines;  // per handler group; null for none
    bool groups_after_ten;             // TopLeft logs only after views 0, 3, 6 and 9
  };
  const Case cases[] = {
      {"RequestTopLeftBanner", "TopLeft", {"requestTopLeftBanner", nullptr, nullptr}, false},
      {"RequestTopRightBanner",
       "TopRight",
       {"requestTopRightBanner", "requestTopRightBanner1", "requestTopRightBanner2"},
       true},
      {"RequestTopLeftLargeBanner",
       "TopLeftLarge",
       {"requestTopLeftLargeBanner", "requestTopLeftLargeBanner1", "requestTopLeftLargeBanner2"},
       true},
      {"RequestBottomLeftLargeBanner",
       "BottomLeftLarge",
       {"requestBottomLeftLargeBanner", "requestBottomLeftLargeBanner1", "requestBottomLeftLargeBanner2"},
       true},
      {"RequestBottomLeftBanner", "BottomLeft", {nullptr, nullptr, nullptr}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    lp::log::clear_memory();
    ASSERT_TRUE(call(c.request));
    // Built view by view: for `TopRight`, view 4 belongs to group 1 and so adds "made TopRight 4"
    // and then "requestTopRightBanner1". A null entry adds only the "made" line, which for
    // `TopLeft` leaves request lines after views 0, 3, 6 and 9.
    std::vector<std::string> expected;
    for (int k = 0; k < AdsScript::k_stack_views; ++k) {
      expected.push_back(fmt::format("made {} {}", c.position, k));
      if (const char* line = c.lines[k_group[k]]) expected.emplace_back(line);
    }
    EXPECT_EQ(lp::log::lines(), expected);
    // A request alone must leave the whole stack hidden.
    EXPECT_EQ(m_net.visible(c.position), 0);
  }
}

TEST_F(AdsPlacements, ViewKOfTheTopStacksRaisesTheFlagOfItsHandlerGroup) {
  for (int k = 0; k < AdsScript::k_stack_views; ++k) {
    SCOPED_TRACE(k);
    // A fresh manager for each k, since a flag raised in one round would otherwise still be up in
    // the next and could decide which view shows.
    start();
    m_net.latest("TopLeft").at(k)->finish_load();
    m_net.latest("TopRight").at(k)->finish_load();
    ASSERT_TRUE(call("Show_PrimaryOnlyTopBoth"));
    // The view shown is the first of the group whose flag went up, whichever view of it loaded.
    EXPECT_EQ(visible_indices("TopLeft"), std::vector<int>{k_group[k]});
    EXPECT_EQ(visible_indices("TopRight"), std::vector<int>{k_group[k]});
  }
}

TEST_F(AdsPlacements, GatedStackShowsShowAllEighteenLoadedOrNotOnlyWithBothSwitches) {
  struct Show {
    const char* method;
    const char* position;
  };
  const Show shows[] = {{"Show_TopLeftB", "TopLeft"},
                        {"Show_TopRightB", "TopRight"},
                        {"Show_BottomLeftB", "BottomLeft"},
                        {"Show_TopLeftLargeB", "TopLeftLarge"},
                        {"Show_BottomLeftLargeB", "BottomLeftLarge"}};
  for (bool ads_on : {true, false}) {
    for (bool primary_on : {true, false}) {
      for (const Show& s : shows) {
        SCOPED_TRACE(fmt::format("{} AdsOn {} PrimaryOn {}", s.method, ads_on, primary_on));
        // Earlier rounds leave stacks visible, so they are hidden first; otherwise a blocked show
        // could not be told from one that worked.
        for (const char* hide :
             {"Hide_TopLeftB", "Hide_TopRightB", "Hide_BottomLeftB", "Hide_TopLeftLargeB", "Hide_BottomLeftLargeB"})
          ASSERT_TRUE(call(hide));
        m_ads->AdsOn = ads_on;
        m_ads->PrimaryOn = primary_on;
        lp::log::clear_memory();
        ASSERT_TRUE(call(s.method));
        // No view has finished loading in this test, so a count of 18 shows that these stacks do
        // not wait for a load.
        EXPECT_EQ(m_net.visible(s.position), ads_on && primary_on ? AdsScript::k_stack_views : 0);
        // The line is expected under all four switch settings, so it is logged even when the
        // switches block the show.
        EXPECT_EQ(log_lines_equal("ShowTop"), std::string_view(s.method) == "Show_TopRightB" ? 1u : 0u);
      }
    }
  }
}

TEST_F(AdsPlacements, SinglePositionsShowOnlyOnceLoadedAndWithBothSwitches) {
  struct Single {
    const char* position;
    BannerSize size;
    AdAnchor anchor;
  };
  const Single singles[] = {{"Smart", BannerSize::Smart, AdAnchor::Top},
                            {"TopCenter", BannerSize::Banner, AdAnchor::Top},
                            {"BottomRight", BannerSize::Banner, AdAnchor::BottomRight},
                            {"BottomCenter", BannerSize::Banner, AdAnchor::Bottom},
                            {"TopRightLarge", BannerSize::MediumRectangle, AdAnchor::TopRight}};
  for (const Single& s : singles) {
    SCOPED_TRACE(s.position);
    // The method names are put together from the position, as in `Show_SmartB` and
    // `Request_SmartB`, so the table must spell positions as the methods do.
    const std::string show = fmt::format("Show_{}B", s.position);
    ASSERT_TRUE(call(show));  // unset: nothing to show, no error
    ASSERT_TRUE(call(fmt::format("Request_{}B", s.position)));
    const auto views = m_net.latest(s.position);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->size, s.size);
    EXPECT_EQ(views[0]->anchor, s.anchor);
    EXPECT_EQ(views[0]->ad_unit_id(), m_ids.MainBannerId);
    EXPECT_FALSE(views[0]->visible());
    // From here one condition changes at a time: requested but not loaded, loaded with the network
    // switched off, then both in order. Only the last may show the view.
    ASSERT_TRUE(call(show));
    EXPECT_FALSE(views[0]->visible()) << "shown before it loaded";
    views[0]->finish_load();
    m_ads->PrimaryOn = false;
    ASSERT_TRUE(call(show));
    EXPECT_FALSE(views[0]->visible()) << "shown with PrimaryOn false";
    m_ads->PrimaryOn = true;
    ASSERT_TRUE(call(show));
    EXPECT_TRUE(views[0]->visible());
    ASSERT_TRUE(call(fmt::format("Hide_{}B", s.position)));
    EXPECT_FALSE(views[0]->visible());
  }
}

TEST_F(AdsPlacements, BottomRightLargeShowsTheFirstLoadedViewAndTriesNoLaterOneWithPrimaryOff) {
  const auto views = m_net.latest("BottomRightLarge");
  ASSERT_EQ(views.size(), 3u);
  ASSERT_TRUE(call("Show_BottomRightLargeB"));
  EXPECT_TRUE(visible_indices("BottomRightLarge").empty());
  // View 2 finishes before view 1, yet view 1 is the one shown below: the choice goes by index,
  // not by the order of loading.
  views[2]->finish_load();
  views[1]->finish_load();
  m_ads->PrimaryOn = false;
  ASSERT_TRUE(call("Show_BottomRightLargeB"));
  EXPECT_TRUE(visible_indices("BottomRightLarge").empty());
  m_ads->PrimaryOn = true;
  ASSERT_TRUE(call("Show_BottomRightLargeB"));
  EXPECT_EQ(visible_indices("BottomRightLarge"), std::vector<int>{1});
  // Once view 0 has loaded it takes precedence. The hide in between clears view 1, so the list
  // holds only what the new show picked.
  views[0]->finish_load();
  ASSERT_TRUE(call("Hide_BottomRightLargeB"));
  ASSERT_TRUE(call("Show_BottomRightLargeB"));
  EXPECT_EQ(visible_indices("BottomRightLarge"), std::vector<int>{0});
}

TEST_F(AdsPlacements, HidesReachEveryViewThatExistsAndNoMore) {
  for (const char* show :
       {"Show_TopLeftB", "Show_TopRightB", "Show_BottomLeftB", "Show_TopLeftLargeB", "Show_BottomLeftLargeB"})
    ASSERT_TRUE(call(show));
  ASSERT_TRUE(call("Hide_TopRightLargeB"));  // never requested: nothing to hide
  EXPECT_EQ(lp::log::count_containing("failed"), 0u);
  // The three hiding calls reach further step by step: this one takes the two small top stacks,
  // `RemoveAllAds` then takes the bottom left one but leaves the large ones, and `hideBigBanner`
  // takes those.
  ASSERT_TRUE(call("Gameplaybanner"));
  EXPECT_EQ(m_net.visible("TopLeft"), 0);
  EXPECT_EQ(m_net.visible("TopRight"), 0);
  EXPECT_EQ(m_net.visible("BottomLeft"), AdsScript::k_stack_views);
  ASSERT_TRUE(call("RemoveAllAds"));
  EXPECT_EQ(m_net.visible("BottomLeft"), 0);
  EXPECT_EQ(m_net.visible("TopLeftLarge"), AdsScript::k_stack_views);
  ScreenAds::hideBigBanner();
  EXPECT_EQ(m_net.visible("TopLeftLarge"), 0);
  EXPECT_EQ(m_net.visible("BottomLeftLarge"), 0);
}

TEST_F(AdsPlacements, ShowInterstitialTakesTheFirstLoadedSetOrFallsBackToTheVideoClient) {
  struct Case {
    const char* name;
    std::vector<int> loaded;
    bool ads_on, primary_on;
    int shown;  // the set shown, -1 for none
    bool rerequested;
    std::vector<std::string> video;
  };
  const std::vector<std::string> fallback{"InitializeAds", "LoadInerstitialAd(0)"};
  // With `PrimaryOn` false the outcome depends on loading: a loaded set means that nothing happens
  // at all, while no loaded set still goes to the video client. `AdsOn` false stops both paths.
  const Case cases[] = {
      {"set 1 loaded", {1}, true, true, 1, true, {}},
      {"sets 0 and 1 loaded", {0, 1}, true, true, 0, true, {}},
      {"set 2 loaded", {2}, true, true, 2, true, {}},
      {"none loaded", {}, true, true, -1, false, fallback},
      {"PrimaryOn false with set 1 loaded", {1}, true, false, -1, false, {}},
      {"PrimaryOn false with none loaded", {}, true, false, -1, false, fallback},
      {"AdsOn false", {0}, false, true, -1, false, {}},
  };
  const std::string ids[] = {m_ids.MainInterstitialID, m_ids.MainInterstitialID01, m_ids.MainInterstitialID02};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    // The network is shared by the cases, so an ad still on screen and the list of shown ids are
    // cleared before each one.
    m_net.close();
    m_net.shown.clear();
    for (int set : c.loaded) m_net.interstitial(set)->loaded = true;
    m_ads->AdsOn = c.ads_on;
    m_ads->PrimaryOn = c.primary_on;
    // Taken after `start` made its own three requests, so the difference counts only what the show
    // itself requested: 3 after an ad was shown, otherwise 0.
    const std::size_t made = m_net.interstitials.size();
    lp::log::clear_memory();
    ScreenAds::showAd(std::nullopt);
    EXPECT_EQ(m_net.shown, c.shown < 0 ? std::vector<std::string>{} : std::vector<std::string>{ids[c.shown]});
    EXPECT_EQ(m_net.interstitials.size(), made + (c.rerequested ? 3 : 0));
    if (c.rerequested) {
      EXPECT_EQ(lp::log::lines(),
                (std::vector<std::string>{"requestInterstitial", "requestInterstitial1", "requestInterstitial2"}));
      // The lookup now gives the new interstitials, which have not loaded, and no longer the one
      // that was shown.
      for (int set = 0; set < 3; ++set) EXPECT_FALSE(m_net.interstitial(set)->is_loaded());
    }
    EXPECT_EQ(m_video->calls, c.video);
  }
}

TEST_F(AdsPlacements, ReplacedInterstitialsAreReleasedExceptTheOneOnScreen) {
  // Eight rounds go through the sets as 0, 1, 2, 0, 1, 2, 0, 1. An interstitial kept after its
  // replacement would push the live count up from round to round.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    m_net.interstitial(round % 3)->loaded = true;
    ASSERT_TRUE(call("Show_Interstitial"));
    ASSERT_TRUE(m_net.on_screen);
    // Four is the three new interstitials plus the one on screen, which has to outlive its
    // replacement until it is closed. After that only the three remain.
    EXPECT_LE(*m_net.live, 4);
    // The ad on screen is the one just shown, though the manager now holds three new ones.
    EXPECT_NE(m_net.on_screen, m_net.interstitial(round % 3));
    m_net.close();
    EXPECT_EQ(*m_net.live, 3);
  }
}

TEST_F(AdsPlacements, RewardedVideosGoToTheVideoClientNeverToThePrimaryNetwork) {
  ScreenAds::ShowRewardedVideo(std::nullopt);
  EXPECT_EQ(m_video->calls, (std::vector<std::string>{"InitializeAds", "LoadInerstitialAd(0)"}));
  ASSERT_TRUE(call("LevelReward"));
  // Each rewarded request adds the same two client calls, so the second one brings the total to 4.
  // With `AdsOn` false the total stays there.
  EXPECT_EQ(m_video->calls.size(), 4u);
  EXPECT_TRUE(m_net.rewarded.empty());
  EXPECT_TRUE(m_net.shown.empty());
  m_ads->AdsOn = false;
  ScreenAds::ShowRewardedVideo(std::nullopt);
  EXPECT_EQ(m_video->calls.size(), 4u);
}

TEST_F(AdsPlacements, MissingOrDeadVideoClientIsANamedErrorThatOnlyTheRewardedCallLetsThrough) {
  for (const char* how : {"not set", "destroyed"}) {
    SCOPED_TRACE(how);
    start();
    if (std::string_view(how) == "not set") {
      m_ads->videoAds = nullptr;
    } else {
      // The manager's field still names the client here, so the destroyed component has to be
      // noticed and treated like one that was never set. `m_video` must not be used again until
      // `start` replaces it.
      m_engine.destroy(m_video->game_object());
      frames(1);
    }
    lp::log::clear_memory();
    // No interstitial has loaded, so this call falls through to the video client and meets the
    // missing one.
    EXPECT_THROW(m_ads->Show_Interstitial(), MissingVideoAdClient);
    EXPECT_EQ(log_lines_equal("no video ad client"), 1u);
    EXPECT_NO_THROW(ScreenAds::showAd(std::nullopt));
    EXPECT_THROW(ScreenAds::ShowRewardedVideo(std::nullopt), MissingVideoAdClient);
    // A script or button call is caught and logged by the engine's dispatch, and the frame goes on.
    EXPECT_FALSE(call("Show_Rewarded"));
    // Four attempts were made since the log was cleared: the direct call, `showAd`,
    // `ShowRewardedVideo` and the dispatched `Show_Rewarded`. Each logs the line once, whether or
    // not its exception gets out.
    EXPECT_EQ(log_lines_equal("no video ad client"), 4u);
    frames(1);
  }
}

TEST_F(AdsPlacements, LoadedHandlersMayFireFromOtherThreadsEvenAfterTheManagerIsGone) {
  // These shared pointers keep the views alive past the manager, so that their handlers can still
  // be fired at the end.
  std::vector<std::shared_ptr<FakeView>> top_left = m_net.latest("TopLeft");
  std::vector<std::shared_ptr<FakeView>> top_right = m_net.latest("TopRight");
  // View 4 raises the flag of group 1 and view 14 that of group 2. Both threads are joined before
  // the show, so the flags are certain to be set when it reads them.
  std::thread a([&] { top_left[4]->finish_load(); });
  std::thread b([&] { top_right[14]->finish_load(); });
  a.join();
  b.join();
  ASSERT_TRUE(call("Show_PrimaryOnlyTopBoth"));
  EXPECT_EQ(visible_indices("TopLeft"), std::vector<int>{1});
  EXPECT_EQ(visible_indices("TopRight"), std::vector<int>{2});

  m_engine.destroy(m_ads->game_object());
  frames(1);
  // Cleared because the component is gone and the fixture's `call` would go through this pointer.
  m_ads = nullptr;
  EXPECT_FALSE(AdsScript::instance);
  // All 18 handlers fire with no manager left. There is nothing to compare afterwards: the test
  // passes if none of them reaches into the destroyed component.
  std::thread late([&] {
    for (auto& view : top_left) view->finish_load();
  });
  late.join();
}

TEST_F(AdsPlacements, RunWithoutPrimaryNetworkLogsOnceAndRequestsNothing) {
  // `m_net` refers to the system removed here, so the rest of this test must not touch it.
  m_engine.remove_system<FakePrimaryAds>();
  // The manager from `SetUp` was made with a network, so a new one is needed. The log is cleared
  // on the way, and the single line expected at the end covers both its start-up requests and the
  // three calls below.
  start();
  EXPECT_EQ(AdsScript::instance.get(), m_ads);
  ASSERT_TRUE(call("Request_SmartB"));
  ASSERT_TRUE(call("Show_TopLeftB"));
  ASSERT_TRUE(call("RequestInterstitial"));
  EXPECT_EQ(lp::log::count_containing("the run has no primary ad network"), 1u);
}

}  // namespace
}  // namespace liftpark::test
