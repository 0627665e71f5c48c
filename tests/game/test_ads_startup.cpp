// The ad manager's start-up: first-run seeds and stored identifiers, the bounded waits for the platform
// services and the remote fetch, ConfigureBool, publication with the start-up requests in one step, and the
// hand-over to the main menu 5 s after the fetch.

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/data/settings_file.hpp"
#include "game/ads/screen_ads.hpp"
#include "game/state/app_identity.hpp"
#include "tests/game/ads_test_support.hpp"

namespace liftpark::test {
namespace {

using services::ConfigOrigin;

// Drives the ad manager through its start-up against recording settings and fake ad and
// remote-config services, advancing the engine frame by frame. Control runs from create_manager
// through the services' answer, the fetch and ConfigureBool to the publication of
// AdsScript::instance with its ad requests, and then to the move to build index 1. Tests with a
// fake client must call answer_init, run a frame so that the fetch goes out, then call answer and
// run another frame. AdsScript::instance is static, so tests that start a second manager clear it
// first. The seed test forks real processes instead, because it checks what survives a kill.
class AdsStartUp : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    m_engine.set_settings(std::make_unique<lp::Settings>(std::make_unique<RecordingBacking>(&m_writes),
                                                         lp::Settings::KeyMap<lp::Settings::Value>{}));
  }
  lp::Settings& settings() { return m_engine.settings(); }
  FakePrimaryAds& primary() { return m_engine.add_system<FakePrimaryAds>(); }
  FakeRemoteConfig& remote() { return m_engine.add_system<FakeRemoteConfig>(); }
  /** Keys written since the last call. */
  std::vector<std::string> take_writes() { return std::exchange(m_writes, {}); }

  std::vector<std::string> m_writes;
};

// With no remote client registered there is nothing to wait for. Seeding, the default response,
// publication and the requests all happen inside create_manager, so the checks before the first
// frames call need no frame to pass.
TEST_F(AdsStartUp, FirstRunWithoutRemoteServiceSeedsPublishesRequestsAndHandsOverFiveSecondsLater) {
  FakePrimaryAds& network = primary();
  const SceneIds ids;
  AdsScript& ads = create_manager(m_engine, ids);

  // Seeds first, "start" last, then nothing else is written on a default response.
  std::vector<std::string> expected = seed_keys();
  // The flag has to be the last write because it marks the seeds as complete. Written earlier, an
  // interrupted first run would look like a later run and load identifiers that were never stored.
  expected.push_back("start");
  EXPECT_EQ(take_writes(), expected);
  EXPECT_EQ(settings().get_int("start"), 1);
  for (const auto& [key, value] : seed_values(ids)) EXPECT_EQ(settings().get_string(key, "?"), value) << key;
  // The fresh-response path writes this key last, so its absence shows that a default response
  // stored nothing.
  EXPECT_FALSE(settings().has_key("BundleIdentifier"));

  const auto lines = lp::log::lines();
  ASSERT_FALSE(lines.empty());
  // The leading digit matches "start" as it stood before seeding: 0 here, and 1 in the later-run
  // test.
  EXPECT_EQ(lines.front(), "0Stored Values");
  EXPECT_EQ(log_lines_equal("No settings loaded this session; using default values."), 1u);

  EXPECT_EQ(AdsScript::instance.get(), &ads);
  EXPECT_TRUE(ads.game_object().survives_scene_loads());
  EXPECT_TRUE(ads.AdsOn);
  EXPECT_EQ(network.inits, 1);
  EXPECT_EQ(network.views.size(), 93u);
  EXPECT_EQ(network.interstitials.size(), 3u);
  EXPECT_EQ(network.latest("TopLeft").at(0)->ad_unit_id(), ids.MainBannerId);
  EXPECT_EQ(network.latest("TopRight").at(17)->ad_unit_id(), ids.MainBannerId01);
  EXPECT_EQ(network.interstitial(2)->ad_unit_id(), ids.MainInterstitialID02);

  frames(299);  // 4.98 s of game time since the fetch
  EXPECT_EQ(lp::log::count_containing("start-up: going on to build index 1"), 0u);
  // At 60 frames a second the 300th frame reaches 300 / 60 = 5 s, so the hand-over must fall on
  // this one frame.
  frames(1);
  EXPECT_EQ(lp::log::count_containing("start-up: going on to build index 1"), 1u);
}

TEST_F(AdsStartUp, LaterRunLoadsTheStoredIdentifiersInsteadOfItsSceneValues) {
  FakePrimaryAds& network = primary();
  settings().set_int("start", 1);
  // Each value carries its own key name, so an ad unit id seen on a view tells which key it was
  // loaded from.
  for (const auto& key : seed_keys()) settings().set_string(key, "stored-" + key);
  // Drops the writes made by the test's own setup, leaving the list to the manager alone.
  take_writes();
  create_manager(m_engine);

  EXPECT_TRUE(take_writes().empty());
  EXPECT_EQ(lp::log::lines().front(), "1Stored Values");
  EXPECT_EQ(network.latest("TopLeft").at(0)->ad_unit_id(), "stored-MainBannerId");
  EXPECT_EQ(network.latest("BottomLeft").at(0)->ad_unit_id(), "stored-MainBannerId01");
  EXPECT_EQ(network.latest("TopLeftLarge").at(0)->ad_unit_id(), "stored-MainBannerId02");
  // Positions mix identifiers: this large banner's second view uses the 01 id, while the first
  // view at the top left large position uses the 02 id.
  EXPECT_EQ(network.latest("BottomRightLarge").at(1)->ad_unit_id(), "stored-MainBannerId01");
  EXPECT_EQ(network.interstitial(0)->ad_unit_id(), "stored-MainInterstitialID");
  EXPECT_EQ(network.interstitial(1)->ad_unit_id(), "stored-MainInterstitialID01");
}

TEST_F(AdsStartUp, NothingIsPublishedOrRequestedUntilTheFetchAnswers) {
  FakePrimaryAds& network = primary();
  FakeRemoteConfig& client = remote();
  AdsScript& ads = create_manager(m_engine);
  frames(30);
  // The client has been asked to initialise but has not answered. The fetch must not go out before
  // that answer, so the count below stays at 0 after 30 frames.
  EXPECT_EQ(client.inits, 1);
  EXPECT_EQ(client.fetches, 0);
  client.answer_init();
  frames(1);
  EXPECT_EQ(client.fetches, 1);
  frames(120);  // the start-up screen stays while the fetch is pending
  // Publication and requests belong to one step. Other scripts therefore see either no manager at
  // all or one whose ads are already requested.
  EXPECT_FALSE(AdsScript::instance);
  EXPECT_TRUE(network.views.empty());
  // A screen's banner asked for during the wait is dropped, not queued for the manager to come.
  ScreenAds::showBanner();

  client.answer(ConfigOrigin::Cached);
  // The response is handled inside the answer call, so the line is logged before another frame
  // runs. Publication needs the frame that follows.
  EXPECT_EQ(lp::log::last(), "No settings loaded this session; using cached values from a previous session.");
  frames(1);
  EXPECT_EQ(AdsScript::instance.get(), &ads);
  EXPECT_EQ(network.views.size(), 93u);
  // The 93 views exist but stay hidden. A queued request from the wait would have made this 18, as
  // the next showBanner call does.
  EXPECT_EQ(network.visible("TopLeft"), 0);
  ScreenAds::showBanner();
  EXPECT_EQ(network.visible("TopLeft"), 18);
  // 5 s after the fetch, not after the start.
  frames(298);
  // 1 + 298 = 299 frames have passed since the answer, just under 5 s. Since the start it is 151 +
  // 299 = 450 frames, or 7.5 s, so a timer counted from the start would have fired long ago.
  EXPECT_EQ(lp::log::count_containing("start-up: going on to build index 1"), 0u);
  frames(2);
  EXPECT_EQ(lp::log::count_containing("start-up: going on to build index 1"), 1u);
}

TEST_F(AdsStartUp, FreshResponseIsStoredInOrderForTheNextRunAndOnlyTheVideoAndAppIdsTakeItNow) {
  FakePrimaryAds& network = primary();
  FakeRemoteConfig& client = remote();
  // Both keys are absent from the response below. Presetting them to non-default values shows that
  // a fresh response overwrites old values with defaults (1 becomes 0, "3" becomes empty) and does
  // not keep them.
  settings().set_int("EnableDelayForbuttonsOnDialogs", 1);
  settings().set_string("ShowAdAfterLevel", "3");
  AdsScript& ads = create_manager(m_engine);
  frames(1);
  client.answer_init();
  frames(1);
  // Clears the seed writes and the start-up log, so that the exact comparisons below cover the
  // response alone.
  take_writes();
  lp::log::clear_memory();
  client.answer(ConfigOrigin::Remote, {{"BannerId", "B2"},
                                       {"VideoId", "V2"},
                                       {"AdsOnSetting", false},
                                       {"PrimaryOnSetting", true},
                                       {"EnableDelayForLevelSelectionLoadingPanel", 1},
                                       {"TimeRemoveAd", 7.5},
                                       {"InterstitialID2", "I22"},
                                       {"AppId", "A\nHBB level"}});

  // Nineteen writes come from a response with eight entries, because keys it lacks are stored too.
  // Remote names differ from stored ones: BannerId goes to MainBannerId and InterstitialID2 to
  // MainInterstitialID02. The comparison is exact, so an extra, missing or reordered write fails.
  const std::vector<std::string> order{"MainBannerId",
                                       "MainNativeId",
                                       "MainInterstitialID",
                                       "MainRewardedID",
                                       "MainBannerId01",
                                       "MainInterstitialID01",
                                       "MainRewardedID01",
                                       "MainBannerId02",
                                       "MainInterstitialID02",
                                       "MainRewardedID02",
                                       "VideoId",
                                       "TimeRemoveAd",
                                       "TimeRemoveAd2",
                                       "EnableDelayForbuttonsOnDialogs",
                                       "PrivacyPolicy",
                                       "MoreApps",
                                       "EnableDelayForLevelSelectionLoadingPanel",
                                       "ShowAdAfterLevel",
                                       "BundleIdentifier"};
  EXPECT_EQ(take_writes(), order);
  const auto lines = lp::log::lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "inside configBool");
  EXPECT_EQ(lines[1], "New settings loaded this session; update values accordingly.");
  // The line break inside the app id is logged as a backslash and an n, which keeps the entry on
  // one line. The next check confirms that the second half did not become a log line of its own.
  EXPECT_EQ(lines[2], "AppId: A\\nHBB level PrimaryOn: True AdsOn: False VideoId: V2");
  EXPECT_EQ(log_lines_equal("HBB level"), 0u);

  // The fallbacks "?" and -1 are values the manager does not store here, so they tell an absent
  // key from one stored as empty or 0.
  EXPECT_EQ(settings().get_string("MainBannerId", "?"), "B2");
  EXPECT_EQ(settings().get_string("MainNativeId", "?"), "");  // missing keys are stored as their defaults
  EXPECT_EQ(settings().get_string("MainInterstitialID02", "?"), "I22");
  EXPECT_EQ(settings().get_string("VideoId", "?"), "V2");
  EXPECT_FLOAT_EQ(settings().get_float("TimeRemoveAd", -1), 7.5f);
  EXPECT_FLOAT_EQ(settings().get_float("TimeRemoveAd2", -1), 0.0f);
  EXPECT_EQ(settings().get_int("EnableDelayForbuttonsOnDialogs", -1), 0);
  EXPECT_EQ(settings().get_int("EnableDelayForLevelSelectionLoadingPanel", -1), 1);
  EXPECT_EQ(settings().get_string("ShowAdAfterLevel", "?"), "");
  EXPECT_EQ(settings().get_string("PrivacyPolicy", "?"), "");
  EXPECT_EQ(settings().get_string("BundleIdentifier", "?"), k_package_identifier);

  frames(1);
  // Step 9 switches ads on after the response; this run requests with the identifiers stored before it.
  EXPECT_TRUE(ads.AdsOn);
  EXPECT_TRUE(ads.PrimaryOn);
  EXPECT_EQ(ads.VideoId, "V2");
  EXPECT_EQ(ads.VideoId02, "V2");
  EXPECT_EQ(ads.MainAppId, "A\nHBB level");
  EXPECT_EQ(ads.EnableDelayForLevelSelectionLoadingPanel, 1);
  // The stored value is already 7.5, yet the field keeps 5; likewise TimeRemoveAd2 is stored as 0
  // while the field keeps 10. The stored values are there for the next start to read.
  EXPECT_FLOAT_EQ(ads.TimeRemoveAd, 5.0f);
  EXPECT_FLOAT_EQ(ads.TimeRemoveAd2, 10.0f);
  // "B2" is already in the settings, but the identifiers were loaded before the fetch, so this
  // run's banners still use the scene's id.
  EXPECT_EQ(network.latest("TopLeft").at(0)->ad_unit_id(), SceneIds{}.MainBannerId);

  // The next run (a fresh start-up scene) requests with what the fresh response stored.
  m_engine.destroy(ads.game_object());
  frames(1);
  // With the static reference cleared, finding a manager in it later proves that the second one
  // published itself.
  AdsScript::instance = nullptr;
  AdsScript& next = create_manager(m_engine, {}, "AdsManager2");
  frames(1);
  client.answer_init();
  frames(1);
  // A default response changes no key, so the "B2", "I22" and "V2" checked below can come only
  // from what the previous run stored.
  client.answer(ConfigOrigin::Default);
  frames(1);
  EXPECT_EQ(AdsScript::instance.get(), &next);
  EXPECT_EQ(network.latest("TopLeft").at(0)->ad_unit_id(), "B2");
  EXPECT_EQ(network.interstitial(2)->ad_unit_id(), "I22");
  EXPECT_EQ(next.VideoId, "V2");
}

// ConfigureBool is called directly, without a start-up around it, so any write or field change
// seen here would be its own doing.
TEST_F(AdsStartUp, CachedAndDefaultResponsesChangeNoStoredKeyAndNoField) {
  struct Case {
    ConfigOrigin origin;
    const char* line;
  };
  const Case cases[] = {
      {ConfigOrigin::Cached, "No settings loaded this session; using cached values from a previous session."},
      {ConfigOrigin::Default, "No settings loaded this session; using default values."},
  };
  lp::GameObject& holder = m_engine.create_object("Idle");
  // The object must be inactive before the component is added. On an active object the start-up
  // would run and add its own writes and log lines.
  holder.set_active(false);
  AdsScript& ads = *holder.add_component<AdsScript>();  // never created: its start-up does not run
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    lp::log::clear_memory();
    // Both fields start out different from what the response carries, so applying it by mistake
    // would show.
    ads.PrimaryOn = false;
    ads.VideoId = "kept";
    ads.ConfigureBool(services::RemoteConfigResponse(
        c.origin, {{"PrimaryOnSetting", true}, {"VideoId", "remote"}, {"BannerId", "remote"}}));
    EXPECT_TRUE(take_writes().empty());
    EXPECT_EQ(lp::log::lines(), (std::vector<std::string>{"inside configBool", c.line}));
    EXPECT_FALSE(ads.PrimaryOn);
    EXPECT_EQ(ads.VideoId, "kept");
  }
}

// One case leaves the initialisation unanswered, the other the fetch. In both the manager must
// give up by itself, go on as with a default response and still publish.
TEST_F(AdsStartUp, EachWaitIsBoundedOnTheUnscaledClockWhenTheClientNeverAnswers) {
  struct Case {
    const char* name;
    bool answer_init;
    const char* warning;
  };
  const Case cases[] = {
      {"services never start", false, "the platform services did not start within"},
      {"fetch never answers", true, "the remote settings did not answer within"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lp::log::clear_memory();
    AdsScript::instance = nullptr;
    // Removing and adding the client gives each case fresh counters and no pending call from the
    // previous one.
    m_engine.remove_system<FakeRemoteConfig>();
    FakeRemoteConfig& client = remote();
    AdsScript& ads = create_manager(m_engine, {}, c.name);
    // Time stands still the whole wait: the bound is on the unscaled clock.
    m_engine.clock().set_time_scale(0);
    frames(1);
    if (c.answer_init) client.answer_init();
    // Stops half a second short of the limit at 60 frames a second, where the manager must still
    // be waiting. The 60 frames further down then carry it about half a second past the limit.
    frames(static_cast<int>((AdsScript::k_wait_limit - 0.5) * 60));
    EXPECT_FALSE(AdsScript::instance);
    frames(60);
    EXPECT_EQ(lp::log::count_containing(c.warning), 1u);
    EXPECT_EQ(log_lines_equal("No settings loaded this session; using default values."), 1u);
    EXPECT_EQ(AdsScript::instance.get(), &ads);
    // Without the services there is no fetch to make, so the first case goes on with none. The
    // second has sent its one fetch before giving up on it.
    EXPECT_EQ(client.fetches, c.answer_init ? 1 : 0);

    // An answer after the manager stopped waiting is not handled a second time.
    client.answer(ConfigOrigin::Remote, {{"BannerId", "late"}});
    // The one occurrence comes from the default response the manager used when the wait ran out. A
    // second would mean the late answer was applied to a manager that is already running.
    EXPECT_EQ(lp::log::count_containing("inside configBool"), 1u);
    EXPECT_FALSE(settings().has_key("BundleIdentifier"));
    m_engine.clock().set_time_scale(1);
    m_engine.destroy(ads.game_object());
    frames(1);
  }
}

// A failed initialisation does not end the start-up: the fetch is still made, because the client
// may hold cached values from an earlier session.
TEST_F(AdsStartUp, FailedServicesStartAsksTheClientForItsCachedOrDefaultAnswerAndGoesOn) {
  FakeRemoteConfig& client = remote();
  AdsScript& ads = create_manager(m_engine);
  frames(1);
  client.answer_init("no network\nHBB level");
  frames(1);
  // The error text is put on one line in the same way as response values, with its line break
  // escaped.
  EXPECT_EQ(lp::log::count_containing("the platform services did not start (no network\\nHBB level)"), 1u);
  EXPECT_EQ(log_lines_equal("HBB level"), 0u);
  // The answer below has an effect only while a fetch is pending, so the test stops here if none
  // was made.
  ASSERT_TRUE(client.fetch_pending());
  client.answer(ConfigOrigin::Cached);
  frames(1);
  EXPECT_EQ(AdsScript::instance.get(), &ads);
  frames(300);
  EXPECT_EQ(lp::log::count_containing("start-up: going on to build index 1"), 1u);
}

// The client still holds the fetch callback after its manager is gone. Answering then must neither
// reach the destroyed component nor publish it.
TEST_F(AdsStartUp, ManagerDestroyedWhileWaitingIgnoresTheLateAnswer) {
  FakeRemoteConfig& client = remote();
  AdsScript& ads = create_manager(m_engine);
  frames(1);
  client.answer_init();
  frames(1);
  m_engine.destroy(ads.game_object());
  frames(1);
  client.answer(ConfigOrigin::Remote, {{"BannerId", "late"}});
  frames(1);
  EXPECT_FALSE(AdsScript::instance);
  EXPECT_EQ(lp::log::count_containing("inside configBool"), 0u);
}

// A first run killed after any of its twelve seed writes leaves either no "start" or every seed key.
TEST(AdsFirstRunSeeds, KilledAfterAnyWriteLeavesNoStartOrEverySeedKey) {
  const SceneIds ids;
  // Eleven seeds and then "start" make twelve writes, so this range covers a kill after each of
  // them.
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("lp_ads_seed_" + std::to_string(::getpid()) + "_" + std::to_string(n));
    std::filesystem::remove_all(dir);
    // The kill needs a process of its own. SIGKILL cannot be caught, so no destructor or exit
    // handler gets to finish a write, and what the parent finds is what had reached the store.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The real store of the player's settings, each write of the manager passed to it at once; the
      // process dies right after the n-th.
      std::unique_ptr<lp::Settings> disk = lp::open_settings(dir);
      int written = 0;
      auto forward = [&written, n](const std::string&) {
        // The count rises once a write has been passed on. With n = 5, five seeds are in the store
        // when the process dies, and "start" is not.
        if (++written == n) ::raise(SIGKILL);
      };
      // Stands between the manager's settings and the real store, so that every save can be
      // counted. The store is held by plain pointer and must outlive this object.
      struct Through final : lp::Settings::Backing {
        lp::Settings* disk;
        std::function<void(const std::string&)> after;
        lp::Settings::WriteError save(std::string_view key, const lp::Settings::Value& value) override {
          // A value holds one type at a time, so one of these three branches passes it on through
          // the matching setter.
          if (const auto* i = std::get_if<int>(&value)) disk->set_int(key, *i);
          if (const auto* f = std::get_if<float>(&value)) disk->set_float(key, *f);
          if (const auto* s = std::get_if<std::string>(&value)) disk->set_string(key, *s);
          // Must come after the store's setter; called first, it would kill the process before the
          // n-th write was made.
          after(std::string(key));
          return std::nullopt;
        }
        lp::Settings::WriteError erase(std::string_view) override { return std::nullopt; }
        lp::Settings::WriteError erase_all() override { return std::nullopt; }
        std::filesystem::path file() const override { return {}; }
      };
      auto through = std::make_unique<Through>();
      through->disk = disk.get();
      through->after = forward;
      auto engine = make_game_test_engine();
      engine->set_settings(
          std::make_unique<lp::Settings>(std::move(through), lp::Settings::KeyMap<lp::Settings::Value>{}));
      // Without a remote client the seeds and "start" are written inside this call. If fewer than
      // n writes happen, the child reaches the plain exit below and the parent's signal check
      // fails.
      create_manager(*engine, ids);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed at write " << n;
    // Opens the directory afresh in the parent, so the checks read what the killed child left
    // behind and not memory.
    std::unique_ptr<lp::Settings> after = lp::open_settings(dir);
    if (after->has_key("start")) {
      for (const auto& [key, value] : seed_values(ids)) EXPECT_EQ(after->get_string(key, "?"), value) << key;
    }
    // "start" is the twelfth write, so it may exist only when all of them were made.
    EXPECT_EQ(after->has_key("start"), n == 12);
    // Lets go of the store before its directory is deleted.
    after.reset();
    std::filesystem::remove_all(dir);
  }
}

// The manager survives scene loads, and its children go with it. A video client on another root
// object would be lost at the next load and leave the reference dangling, so the content check
// must report it.
TEST_F(AdsStartUp, ContentCheckNamesAManagerWhoseVideoClientIsMissingOrStaysBehind) {
  struct Case {
    const char* name;
    const char* client_on;  // "child", "elsewhere" or "" for none
    const char* fault;      // a piece of the one fault, or "" for none
  };
  const Case cases[] = {
      {"client on a child", "child", ""},
      {"no client", "", "field 'AdsScript.videoAds' is not set"},
      {"client on another object", "elsewhere", "stays behind when the ad manager survives a scene load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the engine so that the check meets just this case's manager among the roots.
    m_engine.clear();
    AdsScript& ads = create_manager(m_engine, {}, "Manager");
    const std::string where = c.client_on;
    if (!where.empty()) {
      lp::GameObject& holder = where == "child" ? m_engine.create_object("VideoAds", &ads.game_object())
                                                : m_engine.create_object("Elsewhere");
      ads.videoAds = lp::Ref<VideoAdLoad>(holder.add_component<VideoAdLoad>());
    }
    const std::vector<std::string> faults = check_ad_managers(m_engine.roots());
    if (std::string(c.fault).empty()) {
      // The message is evaluated only when the expectation fails, and then the list has a first
      // element to print.
      EXPECT_TRUE(faults.empty()) << faults.front();
    } else {
      // Stops the test on any other count, so the indexing below stays in range.
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_NE(faults[0].find("object 'Manager'"), std::string::npos) << faults[0];
      EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
  }
}

}  // namespace
}  // namespace liftpark::test
