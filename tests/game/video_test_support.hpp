#pragma once
// What the video ad client's tests share: an ad manager with no primary interstitial loaded, which hands
// every interstitial and rewarded request to its video ad client, and a fixture that publishes it and makes
// the client.

#include <string>

#include "game/ads/video_ad_load.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {

/** The ad manager without its start-up (a derived manager runs none), which the test publishes itself. It
 *  requests no interstitial, so none ever loads: every interstitial falls back to the video ad client, as
 *  every rewarded video goes there. */
class FallbackManager final : public AdsScript {
 public:
  FallbackManager() { VideoId = "video-game-1"; }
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
