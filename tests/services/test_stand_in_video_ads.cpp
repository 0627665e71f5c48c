// The video network's stand-in: initialisations that join, loads that join and are held for the network,
// scripted outcomes per placement, and shows that start in the next frame and complete or are skipped on the
// unscaled clock, with the failures a show can meet.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/ads/stand_in_ads.hpp"

namespace liftpark::services {
namespace {

constexpr double k_frame = 1.0 / 60.0;

/** Every listener call, in order, as "kind placement [detail]". */
struct Heard {
  std::vector<std::string> calls;

  // The returned callbacks hold this object's address, so it must stay alive and in place for as
  // long as the network can still call them.
  VideoInitListener init() {
    return {[this] { calls.push_back("init complete"); },
            [this](const std::string& e, const std::string& m) { calls.push_back("init failed " + e + " " + m); }};
  }
  VideoLoadListener load() {
    // A load failure keeps its error code and drops the message, so the expected strings do not
    // depend on wording.
    return {[this](const std::string& p) { calls.push_back("loaded " + p); },
            [this](const std::string& p, const std::string& e, const std::string&) {
              calls.push_back("load failed " + p + " " + e);
            }};
  }
  VideoShowListener show() {
    VideoShowListener l;
    l.start = [this](const std::string& p) { calls.push_back("start " + p); };
    l.click = [this](const std::string& p) { calls.push_back("click " + p); };
    l.failure = [this](const std::string& p, const std::string& e, const std::string&) {
      calls.push_back("failure " + p + " " + e);
    };
    l.complete = [this](const std::string& p, ShowCompletion s) {
      calls.push_back("complete " + p + " " + show_completion_name(s));
    };
    return l;
  }
  // Gives an empty string before any call, since back() on an empty vector is undefined.
  std::string last() const { return calls.empty() ? "" : calls.back(); }
};

class StandInVideo : public ::testing::Test {
 protected:
  StandInVideo() : ads(add_stand_in_ads(engine, StandInAdsOptions::scripted())) {}

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(k_frame);
  }
  void run_seconds(double seconds) {
    // The end is measured on the unscaled clock, so this also finishes while the time scale is 0.
    // The 1e-9 absorbs rounding in the summed frame times: 0.5 s is 30 frames, and a sum a hair
    // short of it must not cost a 31st.
    const double end = engine.clock().unscaled_time() + seconds;
    while (engine.clock().unscaled_time() + 1e-9 < end) engine.frame(k_frame);
  }
  void ready() {
    // Empty listeners here and in loaded() keep the setup out of `heard`, so a test compares only
    // the calls it caused.
    ads.video.initialize("1234567", false, {});
    frames(1);
    ASSERT_TRUE(ads.video.is_initialized());
  }
  void loaded(const std::string& placement) {
    ads.video.load(placement, {});
    frames(1);
  }

  // Declared before `ads` because members are built in this order and the constructor hands the
  // engine to add_stand_in_ads.
  lp::Engine engine;
  StandInAds ads;
  Heard heard;
};

TEST_F(StandInVideo, InitialisationsJoinAndASecondOneOnceUpCallsNoListener) {
  ads.video.initialize("first", true, heard.init());
  ads.video.initialize("second", false, heard.init());
  EXPECT_TRUE(heard.calls.empty());
  frames(1);
  // Two requests were made but one answer arrives, unlike joined loads, where each request is
  // answered.
  EXPECT_EQ(heard.calls, std::vector<std::string>{"init complete"});
  ads.video.initialize("third", false, heard.init());
  frames(3);
  EXPECT_EQ(heard.calls.size(), 1u);
  // The count, game id and test mode follow each call, even one that joins or comes after the
  // network is up.
  EXPECT_EQ(ads.video.init_count(), 3);
  EXPECT_EQ(ads.video.game_id(), "third");
  EXPECT_FALSE(ads.video.test_mode());
}

TEST_F(StandInVideo, LoadsWaitForTheInitAndFailWithIt) {
  struct Case {
    bool init_ok;
    bool online;
    std::string init_result;
    std::string load_result;
  };
  const std::vector<Case> cases{
      {true, true, "init complete", "loaded inter_1"},
      {false, true, "init failed INIT_FAILED bad id", "load failed inter_1 NOT_INITIALISED"},
      {true, false, "init failed NO_NETWORK no network", "load failed inter_1 NOT_INITIALISED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.init_result);
    // Each case needs its own engine and network, as an initialisation that succeeded would carry
    // over into the next case.
    lp::Engine fresh;
    StandInAds set = add_stand_in_ads(fresh, StandInAdsOptions::scripted());
    fresh.platform().set_online(c.online);
    set.video.set_init_latency(1);
    if (!c.init_ok) set.video.set_init_outcome(false, "INIT_FAILED", "bad id");
    Heard h;
    set.video.initialize("id", false, h.init());
    set.video.load("inter_1", h.load());
    // 30 frames are 0.5 s of the 1 s latency, so neither listener may have been called yet. The 31
    // frames below bring the total to 61, about 1.017 s, one frame past the deadline.
    for (int i = 0; i < 30; ++i) fresh.frame(k_frame);
    EXPECT_TRUE(h.calls.empty()) << "held while the init runs";
    for (int i = 0; i < 31; ++i) fresh.frame(k_frame);
    // The order matters too: the init result is heard first, then the load that was waiting on it.
    EXPECT_EQ(h.calls, (std::vector<std::string>{c.init_result, c.load_result}));
    EXPECT_EQ(set.video.is_initialized(), c.init_ok && c.online);
  }
}

TEST_F(StandInVideo, AJoinedLoadAnswersEveryRequestOnce) {
  ready();
  ads.video.set_load_latency(0.5);
  ads.video.load("inter_1", heard.load());
  // The second request comes 5 frames (about 0.083 s) into the 0.5 s load, so it joins one already
  // under way.
  frames(5);
  ads.video.load("inter_1", heard.load());
  run_seconds(0.5);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"loaded inter_1", "loaded inter_1"}));
  EXPECT_EQ(ads.video.load_count("inter_1"), 2);
  // Both listeners were answered, yet the trace holds a single load.
  EXPECT_EQ(engine.platform().trace().count("video loaded", "inter_1"), 1u);
}

TEST_F(StandInVideo, OutcomesQueuePerPlacementThenTheDefault) {
  ready();
  // Two outcomes are queued for inter_1, a failure and then a success; its third load falls back
  // to the default, which is no fill.
  ads.video.queue_load("inter_1", false, "NO_FILL", "none");
  ads.video.queue_load("inter_1", true);
  ads.video.set_default_fill(false);
  const auto load_one = [&](const std::string& p) {
    ads.video.load(p, heard.load());
    frames(1);
    return heard.last();
  };
  // inter_2 goes first to show that it takes the default and leaves the queue of inter_1
  // untouched.
  EXPECT_EQ(load_one("inter_2"), "load failed inter_2 NO_FILL");
  EXPECT_EQ(load_one("inter_1"), "load failed inter_1 NO_FILL");
  EXPECT_EQ(load_one("inter_1"), "loaded inter_1");
  EXPECT_EQ(load_one("inter_1"), "load failed inter_1 NO_FILL");
  // An unknown placement gets its own error even while the default is no fill.
  EXPECT_EQ(load_one("inter_9"), "load failed inter_9 BAD_PLACEMENT");
  // Filling again by default leaves the lost connection as the only cause of the next failure.
  ads.video.set_default_fill(true);
  engine.platform().set_online(false);
  EXPECT_EQ(load_one("inter_3"), "load failed inter_3 NO_NETWORK");
}

TEST_F(StandInVideo, AShowStartsNextFramePlaysOnTheUnscaledClockAndMustLoadAgain) {
  ready();
  loaded("rewardedVideo");
  // Game time stands still from here on, so the video can only advance on the unscaled clock.
  engine.clock().set_time_scale(0);
  ads.video.show("rewardedVideo", heard.show());
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_EQ(ads.video.showing(), "rewardedVideo");
  frames(1);
  EXPECT_EQ(heard.calls, std::vector<std::string>{"start rewardedVideo"});
  EXPECT_TRUE(ads.video.click());
  // The video lasts 5 s: after 4.9 s the click is still the last call, and 0.1 s plus one frame
  // carries it past the end.
  run_seconds(4.9);
  EXPECT_EQ(heard.last(), "click rewardedVideo");
  run_seconds(0.1 + k_frame);
  EXPECT_EQ(heard.last(), "complete rewardedVideo COMPLETED");
  EXPECT_EQ(ads.video.showing(), "");
  EXPECT_EQ(full_screen_name(engine), "none");

  // Playing used up the load, so a second show without a new one is refused.
  ads.video.show("rewardedVideo", heard.show());
  frames(1);
  EXPECT_EQ(heard.last(), "failure rewardedVideo NOT_READY");
}

TEST_F(StandInVideo, SkipAndHeldVideosEndOnlyWhenTold) {
  ready();
  loaded("inter_2");
  // A negative length holds the video open: a minute later it has only started, and its remaining
  // time reads below zero.
  ads.video.set_length(-1);
  ads.video.show("inter_2", heard.show());
  EXPECT_FALSE(ads.video.click()) << "not started yet";
  run_seconds(60);
  EXPECT_EQ(heard.last(), "start inter_2");
  EXPECT_LT(ad_screen(engine, 1280, 720).full->remaining, 0);
  // The window's skip button.
  const AdRect skip = ad_screen(engine, 1280, 720).full->skip;
  // One unit in from the button's corner, so that the press lands inside it.
  EXPECT_TRUE(press_ad_screen(engine, 1280, 720, skip.x + 1, skip.y + 1));
  frames(1);
  EXPECT_EQ(heard.last(), "complete inter_2 SKIPPED");
  EXPECT_FALSE(ads.video.complete(ShowCompletion::Completed)) << "nothing is up";
}

TEST_F(StandInVideo, ShowFailuresComeInPlaceOfTheStartAndNeverAfterIt) {
  ready();
  loaded("inter_1");
  loaded("inter_3");
  // The scripted failure covers one show only. As inter_1 never goes up, inter_2 is refused for
  // not being loaded and not for a video already showing.
  ads.video.fail_next_show("INTERNAL");
  ads.video.show("inter_1", heard.show());
  ads.video.show("inter_2", heard.show());
  frames(1);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"failure inter_1 INTERNAL", "failure inter_2 NOT_READY"}));
  heard.calls.clear();
  // inter_1 starts without another load, so the failed show did not use up its video.
  ads.video.show("inter_1", heard.show());
  ads.video.show("inter_3", heard.show());
  frames(1);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"start inter_1", "failure inter_3 ALREADY_SHOWING"}));
  ads.video.complete(ShowCompletion::Completed);
  // Extra frames give a late or repeated call the chance to appear before the whole list is
  // compared.
  frames(3);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"start inter_1", "failure inter_3 ALREADY_SHOWING",
                                                   "complete inter_1 COMPLETED"}));
  // inter_3 was not used by the refused show: it can still play.
  ads.video.show("inter_3", heard.show());
  frames(1);
  EXPECT_EQ(heard.last(), "start inter_3");
}

TEST_F(StandInVideo, TheNetworksBannerIsRecordedAndDrawsNothing) {
  ready();
  ads.video.banner_set_position(VideoBannerPosition::BottomCenter);
  ads.video.banner_show("Banner_Android");
  ads.video.banner_hide();
  // The banner calls leave their mark in the platform trace, while the ad screen below has no
  // panels and no full-screen ad.
  EXPECT_EQ(engine.platform().trace().count("video banner show", "Banner_Android"), 1u);
  EXPECT_EQ(engine.platform().trace().count("video banner hide"), 1u);
  const AdScreen screen = ad_screen(engine, 1280, 720);
  EXPECT_TRUE(screen.panels.empty());
  EXPECT_FALSE(screen.full);
}

}  // namespace
}  // namespace liftpark::services
