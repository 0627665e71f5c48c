// The video ad client against a small network of the test's own: the chain of interstitial placements, a
// loaded placement shown at once, the time scale of a show (saved at its start, put back at its end), the
// game id of each initialisation, listeners that outlive their client, and a run without a network.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "engine/core/settings.hpp"
#include "game/ads/screen_ads.hpp"
#include "game/ads/video_ad_load.hpp"
#include "tests/game/video_test_support.hpp"

namespace liftpark::test {
namespace {

using services::ShowCompletion;

/** A video network that answers in the service step of the next frame, as the real one does: loads wait for
 *  the initialisation, a placement loaded twice answers both requests, one show at a time. Outcomes of
 *  loads are queued per placement; without one a load succeeds. */
class FakeVideoAds final : public services::VideoAds {
 public:
  struct Outcome {
    bool ok = true;
    std::string error;
    std::string message;
  };

  explicit FakeVideoAds(lp::Engine& /*engine*/) {}

  // What the test scripts.
  bool init_ok = true;
  bool holding = false;  // answers wait while it is set
  std::map<std::string, std::deque<Outcome>> outcomes;

  // What the game asked for.
  std::vector<std::string> game_ids;
  std::vector<std::string> loads;
  std::vector<std::string> shows;
  std::vector<std::string> banner_calls;
  bool initialized = false;
  std::optional<std::string> on_screen;

  bool is_initialized() const override { return initialized; }

  void initialize(std::string game_id, bool /*test_mode*/, services::VideoInitListener listener) override {
    game_ids.push_back(game_id);
    if (initialized || m_init_pending) return;
    m_init_pending = true;
    later([this, listener] {
      m_init_pending = false;
      initialized = init_ok;
      if (init_ok) {
        listener.complete();
      } else {
        listener.failed("INTERNAL_ERROR", "init refused");
      }
      for (auto& held : std::exchange(m_held, {})) answer_load(held.first, held.second);
    });
  }

  void load(std::string placement, services::VideoLoadListener listener) override {
    loads.push_back(placement);
    if (!initialized) {
      m_held.emplace_back(placement, listener);
      return;
    }
    later([this, placement, listener] { answer_load(placement, listener); });
  }

  void show(std::string placement, services::VideoShowListener listener) override {
    shows.push_back(placement);
    later([this, placement, listener] {
      if (on_screen) {
        listener.failure(placement, "ALREADY_SHOWING", "another ad is on screen");
      } else if (!m_loaded.erase(placement)) {
        listener.failure(placement, "NOT_READY", "not loaded");
      } else {
        on_screen = placement;
        m_showing = listener;
        listener.start(placement);
      }
    });
  }

  /** Ends the show on screen in the next frame's service step. */
  void finish(ShowCompletion state = ShowCompletion::Completed) {
    later([this, state] {
      if (!on_screen) return;
      const std::string placement = *std::exchange(on_screen, std::nullopt);
      m_showing.complete(placement, state);
    });
  }

  void banner_set_position(services::VideoBannerPosition /*position*/) override { banner_calls.push_back("position"); }
  void banner_load(std::string placement, std::function<void()> /*loaded*/,
                   std::function<void(const std::string&)> /*error*/) override {
    banner_calls.push_back("load " + placement);
  }
  void banner_show(std::string placement) override { banner_calls.push_back("show " + placement); }
  void banner_hide() override { banner_calls.push_back("hide"); }

  void service_step(double /*unscaled_time*/) override {
    if (holding) return;
    for (auto& call : std::exchange(m_due, {})) call();
  }

 private:
  void later(std::function<void()> call) { m_due.push_back(std::move(call)); }

  void answer_load(const std::string& placement, const services::VideoLoadListener& listener) {
    if (!initialized) {
      listener.failed_to_load(placement, "NOT_INITIALISED", "the network has not started");
      return;
    }
    Outcome outcome;
    if (auto it = outcomes.find(placement); it != outcomes.end() && !it->second.empty()) {
      outcome = it->second.front();
      it->second.pop_front();
    }
    if (outcome.ok) {
      m_loaded.insert(placement);
      listener.loaded(placement);
    } else {
      listener.failed_to_load(placement, outcome.error, outcome.message);
    }
  }

  bool m_init_pending = false;
  std::set<std::string> m_loaded;
  std::vector<std::pair<std::string, services::VideoLoadListener>> m_held;
  std::vector<std::function<void()>> m_due;
  services::VideoShowListener m_showing;
};

class VideoClient : public VideoTest {
 protected:
  FakeVideoAds& network() { return m_engine.add_system<FakeVideoAds>(); }

  /** A network that has finished starting, a published manager and its client. */
  VideoAdLoad& ready() {
    network().initialized = true;
    publish_manager();
    return make_client();
  }
};

TEST_F(VideoClient, TheChainTriesEachInterstitialPlacementUntilOneLoadsAndShowsIt) {
  struct Case {
    const char* name;
    std::vector<bool> loads_ok;  // inter_1, inter_2, inter_3
    std::vector<std::string> loaded_in_order;
    std::optional<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"inter_1 loads", {true}, {"inter_1"}, "inter_1"},
      {"inter_1 fails, inter_2 loads", {false, true}, {"inter_1", "inter_2"}, "inter_2"},
      {"only inter_3 loads", {false, false, true}, {"inter_1", "inter_2", "inter_3"}, "inter_3"},
      {"all three fail", {false, false, false}, {"inter_1", "inter_2", "inter_3"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = make_game_test_engine();
    lp::log::clear_memory();
    auto& net = engine->add_system<FakeVideoAds>();
    net.initialized = true;
    for (std::size_t i = 0; i < c.loads_ok.size(); ++i) {
      const std::string placement = VideoAdLoad::k_interstitials[i];
      net.outcomes[placement].push_back({c.loads_ok[i], "NO_FILL", "none"});
    }
    VideoAdLoad& client = *engine->create_object("VideoAds").add_component<VideoAdLoad>();
    client.LoadInerstitialAd(0);
    for (int i = 0; i < 6; ++i) engine->frame(1.0 / 60);

    EXPECT_EQ(net.loads, c.loaded_in_order);
    const std::size_t failures = c.loaded_in_order.size() - (c.shown ? 1 : 0);
    EXPECT_EQ(lp::log::count_containing("Error showing Ad Unit "), failures);
    if (failures > 0) {
      EXPECT_EQ(lp::log::count_containing("Error showing Ad Unit inter_1: NO_FILL - none"), 1u);
    }
    // Each request is followed by its own line naming the placement it asked for.
    for (std::size_t i = 0; i < c.loaded_in_order.size(); ++i)
      EXPECT_EQ(lp::log::count_containing(std::string("inter") + char('1' + i)), 1u) << i;
    if (c.shown) {
      EXPECT_EQ(net.shows, std::vector<std::string>{*c.shown});
      EXPECT_EQ(net.on_screen, c.shown);
      EXPECT_EQ(engine->clock().time_scale(), 0);
      EXPECT_TRUE(client.showing());
    } else {
      EXPECT_TRUE(net.shows.empty());
      EXPECT_EQ(engine->clock().time_scale(), 1);
    }
  }
}

TEST_F(VideoClient, AFailedLastPlacementEndsTheChainUntilTheNextFallback) {
  FakeVideoAds& net = network();
  ready();
  for (const char* p : VideoAdLoad::k_interstitials) net.outcomes[p] = {{false, "NO_FILL", "none"}};
  ScreenAds::showAd(std::nullopt);
  frames(10);
  ASSERT_EQ(net.loads.size(), 3u);
  // The next fallback starts again at the first placement.
  ScreenAds::showAd(std::nullopt);
  frames(2);
  ASSERT_EQ(net.loads.size(), 4u);
  EXPECT_EQ(net.loads[3], "inter_1");
  EXPECT_EQ(net.shows, std::vector<std::string>{"inter_1"});
}

TEST_F(VideoClient, TheNetworksWordsAreLoggedWithTheirControlCharactersEscaped) {
  FakeVideoAds& net = network();
  ready();
  net.outcomes["inter_1"] = {{false, "NO_FILL", "none\nHBB level"}};
  net.outcomes["inter_2"] = {{true, "", ""}};
  ScreenAds::showAd(std::nullopt);
  frames(6);
  EXPECT_EQ(lp::log::count_containing("Error showing Ad Unit inter_1: NO_FILL - none\\nHBB level"), 1u);
  for (const std::string& line : lp::log::lines()) EXPECT_NE(line, "HBB level");
}

TEST_F(VideoClient, ALoadedPlacementIsShownInTheStepThatHearsOfIt) {
  FakeVideoAds& net = network();
  VideoAdLoad& client = ready();
  client.LoadInerstitialAd(1);
  EXPECT_TRUE(net.shows.empty());
  frames(1);  // the load's answer, and the show asked for in the same listener call
  EXPECT_EQ(net.shows, std::vector<std::string>{"inter_2"});
  EXPECT_FALSE(net.on_screen);
  EXPECT_EQ(scale(), 1);
  frames(1);  // the show starts
  EXPECT_EQ(net.on_screen, "inter_2");
  EXPECT_EQ(scale(), 0);
  EXPECT_EQ(lp::log::count_containing("Video ad started: inter_2"), 1u);
  // The network's banner goes while the ad is up, and comes back when it ends.
  EXPECT_EQ(net.banner_calls, std::vector<std::string>{"hide"});
  net.finish();
  frames(1);
  EXPECT_EQ(net.banner_calls, (std::vector<std::string>{"hide", "show Banner_Android"}));
  EXPECT_EQ(scale(), 1);
  EXPECT_FALSE(client.showing());
}

TEST_F(VideoClient, TheFirstFallbackOnANetworkNotYetStartedLoadsTheFirstPlacementTwiceAndShowsItOnce) {
  FakeVideoAds& net = network();
  publish_manager();
  make_client();
  ScreenAds::showAd(std::nullopt);
  EXPECT_EQ(net.game_ids, std::vector<std::string>{"video-game-1"});
  frames(4);
  // Once directly and once from the end of initialisation; both requests hear "loaded" and ask to show.
  EXPECT_EQ(net.loads, (std::vector<std::string>{"inter_1", "inter_1"}));
  EXPECT_EQ(net.shows, (std::vector<std::string>{"inter_1", "inter_1"}));
  EXPECT_EQ(net.on_screen, "inter_1");
  EXPECT_EQ(lp::log::count_containing("Video ads: the network has finished initialising"), 1u);
  // The second show is refused and only logged: the scale stays at 0 for the show on screen.
  EXPECT_EQ(lp::log::count_containing("Video ad failed to show: inter_1: ALREADY_SHOWING"), 1u);
  EXPECT_EQ(lp::log::count_containing("Video ad started: inter_1"), 1u);
  EXPECT_EQ(scale(), 0);
  net.finish();
  frames(1);
  EXPECT_EQ(scale(), 1);
}

TEST_F(VideoClient, TheEndOfAShowPutsBackTheTimeScaleItStartedFrom) {
  struct Case {
    const char* name;
    double before;
    ShowCompletion end;
  };
  // Behind a dialog that had stopped play the game stays stopped; from play it runs again.
  const Case cases[] = {{"behind a dialog", 0, ShowCompletion::Completed},
                        {"from play", 1, ShowCompletion::Completed},
                        {"skipped behind a dialog", 0, ShowCompletion::Skipped},
                        {"from slow motion", 0.25, ShowCompletion::Skipped}};
  FakeVideoAds& net = network();
  VideoAdLoad& client = ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_scale(c.before);
    client.LoadInerstitialAd(0);
    frames(2);
    ASSERT_TRUE(net.on_screen);
    EXPECT_EQ(scale(), 0);
    frames(30);
    EXPECT_EQ(scale(), 0);
    net.finish(c.end);
    frames(1);
    EXPECT_FALSE(net.on_screen);
    EXPECT_DOUBLE_EQ(scale(), c.before);
  }
  EXPECT_EQ(lp::log::count_containing("Video ad completed (inter_1): SKIPPED"), 2u);
}

TEST_F(VideoClient, AShowThatFailsLeavesTheTimeScaleAlone) {
  VideoAdLoad& client = ready();
  set_scale(0.5);
  // A show of a placement that never loaded: the network refuses it before it starts.
  client.OnAdLoaded("inter_3");
  frames(1);
  EXPECT_EQ(lp::log::count_containing("Video ad failed to show: inter_3: NOT_READY - not loaded"), 1u);
  EXPECT_EQ(scale(), 0.5);
  EXPECT_FALSE(client.showing());
  // A completion this client never saw start changes nothing either.
  client.OnShowComplete("inter_3", ShowCompletion::Completed);
  EXPECT_EQ(scale(), 0.5);
}

TEST_F(VideoClient, ListenersOfADestroyedClientDoNothing) {
  FakeVideoAds& net = network();
  VideoAdLoad& client = ready();
  net.holding = true;
  client.LoadInerstitialAd(0);
  m_engine.destroy(client.game_object());
  frames(1);
  net.holding = false;
  frames(3);
  EXPECT_FALSE(VideoAdLoad::instance);
  EXPECT_EQ(net.loads, std::vector<std::string>{"inter_1"});
  EXPECT_TRUE(net.shows.empty());
  EXPECT_EQ(lp::log::count_containing("Video ad loaded"), 0u);
  EXPECT_EQ(scale(), 1);
}

TEST_F(VideoClient, AClientDestroyedDuringAShowIgnoresItsEnd) {
  FakeVideoAds& net = network();
  VideoAdLoad& client = ready();
  set_scale(0);
  client.LoadInerstitialAd(0);
  frames(2);
  ASSERT_TRUE(net.on_screen);
  m_engine.destroy(client.game_object());
  frames(1);
  set_scale(0.75);
  net.finish();
  frames(1);
  EXPECT_FALSE(net.on_screen);
  EXPECT_EQ(scale(), 0.75);
  EXPECT_EQ(lp::log::count_containing("Video ad completed"), 0u);
  EXPECT_EQ(net.banner_calls, std::vector<std::string>{"hide"});
}

TEST_F(VideoClient, EachInitialisationAsksWithTheCurrentVideoId) {
  FakeVideoAds& net = network();
  FallbackManager& manager = publish_manager();
  manager.VideoId = "from-the-scene";
  VideoAdLoad& client = make_client();
  EXPECT_EQ(client.game_id(), "from-the-scene");
  manager.VideoId = "fresh-remote";
  client.InitializeAds();
  frames(1);
  ASSERT_TRUE(net.initialized);
  // A network that has started is asked again, with what the manager holds now.
  manager.VideoId = "later";
  client.InitializeAds();
  EXPECT_EQ(net.game_ids, (std::vector<std::string>{"fresh-remote", "later"}));
  EXPECT_EQ(client.game_id(), "later");
}

TEST_F(VideoClient, ANetworkThatFailsToStartIsLoggedAndTheDirectLoadFailsOnItsTerms) {
  FakeVideoAds& net = network();
  net.init_ok = false;
  publish_manager();
  make_client();
  ScreenAds::showAd(std::nullopt);
  frames(3);
  EXPECT_EQ(lp::log::count_containing("Video ads: the network failed to initialise: INTERNAL_ERROR - init refused"),
            1u);
  EXPECT_EQ(lp::log::count_containing("Error showing Ad Unit inter_1: NOT_INITIALISED"), 1u);
  EXPECT_TRUE(net.shows.empty());
  EXPECT_EQ(scale(), 1);
}

TEST_F(VideoClient, CreationLogsANetworkThatHasStartedAndTakesTheGameIdOnlyFromAPublishedManager) {
  network().initialized = true;
  VideoAdLoad& unpublished = make_client();
  EXPECT_EQ(lp::log::count_containing("Advertisement is Initialized"), 1u);
  EXPECT_EQ(unpublished.game_id(), "");
  EXPECT_EQ(VideoAdLoad::instance.get(), &unpublished);
  publish_manager();
  VideoAdLoad& second = make_client();
  EXPECT_EQ(second.game_id(), "video-game-1");
  EXPECT_EQ(VideoAdLoad::instance.get(), &second);
  m_engine.remove_system<FakeVideoAds>();
  network();
  make_client();
  EXPECT_EQ(lp::log::count_containing("Advertisement is Initialized"), 2u);
}

TEST_F(VideoClient, WithoutANetworkTheClientLogsOnceAndAsksForNothing) {
  publish_manager();
  VideoAdLoad& client = make_client();
  EXPECT_NO_THROW({
    ScreenAds::showAd(std::nullopt);
    client.LoadRewardedAd(4);
    client.LoadBannerAd();
    client.OnAdLoaded("inter_1");
    frames(2);
  });
  EXPECT_EQ(client.Id, 4);
  EXPECT_EQ(lp::log::count_containing("this run has no video ad network"), 1u);
}

TEST_F(VideoClient, TheRewardedAndBannerPlacementsAreTheirOwn) {
  FakeVideoAds& net = network();
  VideoAdLoad& client = ready();
  net.outcomes["rewardedVideo"] = {{false, "NO_FILL", "none"}};
  client.LoadRewardedAd(7);
  client.LoadBannerAd();
  frames(3);
  EXPECT_EQ(client.Id, 7);
  // A failed rewarded load ends there: it is not part of the interstitial chain.
  EXPECT_EQ(net.loads, std::vector<std::string>{"rewardedVideo"});
  EXPECT_EQ(lp::log::count_containing("Error showing Ad Unit rewardedVideo: NO_FILL - none"), 1u);
  EXPECT_EQ(net.banner_calls, (std::vector<std::string>{"position", "load Banner_Android"}));
}

TEST_F(VideoClient, TheRewardedVideoButtonPlaysTheInterstitialChainAndGrantsNothing) {
  FakeVideoAds& net = network();
  ready();
  lp::GameObject& button = m_engine.create_object("WatchVideo");
  auto& show = *button.add_component<SHow_Rvdo_ZR61>();
  m_engine.settings().set_int("level_number", 3);
  call(show, "SHow_Rvdo_ZR61", "Show_video");
  frames(2);
  EXPECT_EQ(net.loads, std::vector<std::string>{"inter_1"});
  EXPECT_EQ(net.on_screen, "inter_1");
  net.finish();
  frames(1);
  EXPECT_EQ(m_engine.settings().get_int("level_number", 0), 3);
  EXPECT_EQ(scale(), 1);
}

TEST_F(VideoClient, AFailingRewardedShowOfTheButtonIsLoggedByTheEngineAndTheGameGoesOn) {
  AdsStandIn& manager = *m_engine.create_object("Ads").add_component<AdsStandIn>();
  manager.failing = {"Show_Rewarded"};
  AdsScript::instance = &manager;
  auto& show = *m_engine.create_object("WatchVideo").add_component<SHow_Rvdo_ZR61>();
  // The facade lets the rewarded failure through, so the button's handler stops there.
  EXPECT_THROW(show.Show_video(), std::runtime_error);
  EXPECT_FALSE(call(show, "SHow_Rvdo_ZR61", "Show_video"));
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"Show_Rewarded", "Show_Rewarded"}));
  EXPECT_EQ(lp::log::count_containing("no fill for Show_Rewarded"), 1u);
  EXPECT_EQ(lp::log::count_containing("WatchVideo"), 1u);
  frames(1);
}

}  // namespace
}  // namespace liftpark::test
