#pragma once
// The game's client of the video ad network. The ad manager turns to it when a screen asks for an
// interstitial and none of the primary network's has loaded, and for every rewarded video: it loads the
// network's interstitial placements in turn and shows the first that loads. While a video plays the game's
// time stands still. `SHow_Rvdo_ZR61` is the rewarded-video button, which asks the facade for a video and
// grants nothing.

#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

class VideoAdLoad : public lp::Behaviour {
 public:
  /** The last client created; null once it is gone. */
  static lp::Ref<VideoAdLoad> instance;

  int Id = 0;

  void on_create() override;

  /** Asks the network to start with the run's game id (the published ad manager's `VideoId`). */
  virtual void InitializeAds();
  /** Loads "inter_1", "inter_2" or "inter_3" for 0, 1 or 2, which shows itself once loaded. */
  virtual void LoadInerstitialAd(int id);
  /** Loads "rewardedVideo"; nothing in the game calls it. */
  void LoadRewardedAd(int a);
  /** Places and loads the network's banner; nothing in the game calls it. */
  void LoadBannerAd();

 protected:
  std::string _androidGameId;
  std::string _iOSGameId;
  std::string _gameId;
  bool _testMode = false;
};

/** The rewarded-video button's handler. */
class SHow_Rvdo_ZR61 : public lp::Behaviour {
 public:
  void Show_video();
};

void register_video_ads(lp::Registry& registry);

}  // namespace liftpark
