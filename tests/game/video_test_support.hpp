#pragma once
// What the video ad client's tests share: an ad manager that hands every interstitial and rewarded request
// to its video ad client, as one with no primary interstitial loaded does, and a fixture that publishes it
// and makes the client.

#include <string>

#include "game/ads/video_ad_load.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {

class FallbackManager final : public AdsScript {
 public:
  std::string video_id = "video-game-1";
  lp::Ref<VideoAdLoad> videoAds;

  std::string video_game_id() const override { return video_id; }
  void Show_Interstitial() override { fall_back(); }
  void Show_Rewarded() override { fall_back(); }
  void Show_TopLeftB() override {}
  void Show_TopRightB() override {}
  void Show_TopLeftLargeB() override {}
  void Show_BottomLeftLargeB() override {}
  void Hide_TopLeftB() override {}
  void Hide_TopRightB() override {}
  void Hide_BottomLeftB() override {}
  void Hide_TopLeftLargeB() override {}
  void Hide_TopRightLargeB() override {}
  void Hide_BottomLeftLargeB() override {}
  void Hide_BottomRightLargeB() override {}

 private:
  void fall_back() {
    videoAds->InitializeAds();
    videoAds->LoadInerstitialAd(0);
  }
};

class VideoTest : public GameTest {
 protected:
  FallbackManager& publish_manager() {
    FallbackManager& manager = *m_engine.create_object("Ads").add_component<FallbackManager>();
    AdsScript::instance = &manager;
    return manager;
  }

  /** A client on an object of its own, handed to the published manager if there is one. */
  VideoAdLoad& make_client() {
    VideoAdLoad& client = *m_engine.create_object("VideoAds").add_component<VideoAdLoad>();
    if (auto* manager = dynamic_cast<FallbackManager*>(AdsScript::instance.get())) manager->videoAds = &client;
    return client;
  }

  double scale() const { return m_engine.clock().time_scale(); }
  void set_scale(double s) { m_engine.clock().set_time_scale(s); }
};

}  // namespace liftpark::test
