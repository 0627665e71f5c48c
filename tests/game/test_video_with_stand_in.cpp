// The video ad client on the run's stand-in network: the interstitial chain with the network's own error
// names, a video that plays on the unscaled clock while the game stands still, the time scale it started
// from back when it ends, the first fallback on a network not yet started, and a run without network.

#include "game/ads/screen_ads.hpp"
#include "services/ads/stand_in_ads.hpp"
#include "tests/game/video_test_support.hpp"

namespace liftpark::test {
namespace {

using services::ShowCompletion;

class VideoOnStandIn : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    publish_manager();
    make_client();
  }

  /** The stand-in with the answers of a script: each in the next frame, a video of 5 s. */
  services::StandInVideoAds& network() {
    return services::add_stand_in_ads(m_engine, services::StandInAdsOptions::scripted()).video;
  }

  /** A screen asks for an interstitial with no primary one loaded; the chain runs for a few frames. */
  void ask_for_interstitial() {
    ScreenAds::showAd(std::nullopt);
    frames(4);
  }

  /** A network that something else of the run has started already. */
  services::StandInVideoAds& started() {
    services::StandInVideoAds& video = network();
    video.initialize("video-game-1", false, {[] {}, [](const std::string&, const std::string&) {}});
    frames(2);
    EXPECT_TRUE(video.is_initialized());
    return video;
  }
};

TEST_F(VideoOnStandIn, AFailedFirstPlacementHandsOverToTheSecondWhichHoldsTheGameUntilItCompletes) {
  services::StandInVideoAds& video = started();
  video.queue_load("inter_1", false, "NO_FILL", "none");
  video.queue_load("inter_2", true);
  video.set_length(-1);
  ask_for_interstitial();
  EXPECT_EQ(lp::log::count_containing("Error showing Ad Unit inter_1: NO_FILL - none"), 1u);
  EXPECT_EQ(lp::log::count_containing("Error showing Ad Unit "), 1u);
  EXPECT_EQ(video.showing(), "inter_2");
  EXPECT_EQ(scale(), 0);
  frames(300);
  EXPECT_EQ(video.showing(), "inter_2");
  EXPECT_EQ(scale(), 0);
  ASSERT_TRUE(video.complete(ShowCompletion::Completed));
  frames(1);
  EXPECT_EQ(video.showing(), "");
  EXPECT_EQ(scale(), 1);
}

TEST_F(VideoOnStandIn, WhenEveryPlacementFailsThereAreThreeErrorLinesAndTheScaleIsUntouched) {
  services::StandInVideoAds& video = started();
  video.set_default_fill(false);
  set_scale(0);
  ScreenAds::showAd(std::nullopt);
  frames(6);
  EXPECT_EQ(lp::log::count_containing("Error showing Ad Unit "), 3u);
  for (const char* p : VideoAdLoad::k_interstitials) EXPECT_EQ(video.load_count(p), 1) << p;
  EXPECT_EQ(video.showing(), "");
  EXPECT_EQ(scale(), 0);
}

TEST_F(VideoOnStandIn, TheFirstFallbackLoadsTheFirstPlacementTwiceAndItsSecondShowIsOnlyLogged) {
  services::StandInVideoAds& video = network();
  ask_for_interstitial();
  EXPECT_EQ(video.init_count(), 1);
  EXPECT_EQ(video.game_id(), "video-game-1");
  EXPECT_EQ(video.load_count("inter_1"), 2);
  EXPECT_EQ(video.showing(), "inter_1");
  EXPECT_EQ(lp::log::count_containing("Video ad started: inter_1"), 1u);
  EXPECT_EQ(lp::log::count_containing("ALREADY_SHOWING"), 1u);
  EXPECT_EQ(scale(), 0);
}

TEST_F(VideoOnStandIn, AVideoThatPlaysOutBehindAStoppedGameLeavesItStopped) {
  struct Case {
    const char* name;
    double before;
  };
  services::StandInVideoAds& video = started();
  for (const Case c : {Case{"behind a dialog", 0}, Case{"from play", 1}}) {
    SCOPED_TRACE(c.name);
    set_scale(c.before);
    const double game_time = m_engine.clock().time();
    ScreenAds::ShowRewardedVideo(std::nullopt);
    frames(3);
    ASSERT_EQ(video.showing(), "inter_1");
    // The video's 5 s run on the unscaled clock, which the scale does not stop.
    frames(60 * 5 + 2);
    EXPECT_EQ(video.showing(), "");
    EXPECT_EQ(lp::log::count_containing("Video ad completed (inter_1): COMPLETED"), c.before == 0 ? 1u : 2u);
    EXPECT_DOUBLE_EQ(scale(), c.before);
    if (c.before == 0) {
      EXPECT_DOUBLE_EQ(m_engine.clock().time(), game_time);
    }
  }
}

TEST_F(VideoOnStandIn, WithTheNetworkOffTheFallbackOnlyLogsAndThePlayGoesOn) {
  services::StandInVideoAds& video = network();
  m_engine.platform().set_online(false);
  ask_for_interstitial();
  EXPECT_EQ(lp::log::count_containing("Video ads: the network failed to initialise: "), 1u);
  EXPECT_GE(lp::log::count_containing("Error showing Ad Unit inter_1: "), 1u);
  EXPECT_EQ(video.showing(), "");
  EXPECT_EQ(scale(), 1);
}

}  // namespace
}  // namespace liftpark::test
