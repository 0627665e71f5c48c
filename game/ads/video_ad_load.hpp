#pragma once
// The game's client of the video ad network. The ad manager turns to it when a screen asks for an
// interstitial and none of the primary network's has loaded, and for every rewarded video: it loads the
// network's interstitial placements in turn and shows the first that loads. While a video plays the game's
// time stands still, and the time scale in force when it started comes back when it ends. `SHow_Rvdo_ZR61`
// is the rewarded-video button, which asks the facade for a video and grants nothing.

#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"
#include "services/ads/video_ads.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

class VideoAdLoad : public lp::Behaviour {
 public:
  /** The last client created; null once it is gone. */
  static lp::Ref<VideoAdLoad> instance;

  // The network's placements.
  static constexpr const char* k_interstitials[] = {"inter_1", "inter_2", "inter_3"};
  static constexpr const char* k_rewarded = "rewardedVideo";
  static constexpr const char* k_banner = "Banner_Android";

  int Id = 0;

  void on_create() override;

  /** Asks the network to start with the run's game id (the published ad manager's `VideoId`), every time,
   *  whether or not it has started already. */
  virtual void InitializeAds();
  /** Loads "inter_1", "inter_2" or "inter_3" for 0, 1 or 2, which shows itself once loaded; any other id
   *  asks for nothing. */
  virtual void LoadInerstitialAd(int id);
  /** Loads "rewardedVideo", which shows itself once loaded; nothing in the game calls it. */
  void LoadRewardedAd(int a);
  /** Places the network's banner at the bottom centre and loads it; nothing in the game calls it. */
  void LoadBannerAd();

  // What the network tells the client, through the listeners it is handed. Each listener holds a handle to
  // the client and does nothing once the client is gone.
  void OnInitializationComplete();
  void OnInitializationFailed(const std::string& error, const std::string& message);
  void OnAdLoaded(const std::string& placement);
  void OnAdFailedToLoad(const std::string& placement, const std::string& error, const std::string& message);
  void OnShowStart(const std::string& placement);
  void OnShowClick(const std::string& placement);
  void OnShowFailure(const std::string& placement, const std::string& error, const std::string& message);
  void OnShowComplete(const std::string& placement, services::ShowCompletion state);

  /** The game id the last initialisation was asked with. */
  const std::string& game_id() const { return _gameId; }
  /** Whether a show has started and not yet completed. */
  bool showing() const { return m_showing; }

 protected:
  std::string _androidGameId;
  std::string _iOSGameId;
  std::string _gameId;
  bool _testMode = false;

 private:
  /** The run's video network, or null, which is logged once per client. */
  services::VideoAds* network();
  services::VideoInitListener init_listener();
  services::VideoLoadListener load_listener();
  services::VideoShowListener show_listener();

  bool m_missing_logged = false;
  bool m_showing = false;
  // The time scale in force when the show on screen started; its end puts it back, so that a video started
  // behind a dialog that had stopped play leaves play stopped.
  double m_scale_before_show = 1;
};

/** The rewarded-video button's handler. */
class SHow_Rvdo_ZR61 : public lp::Behaviour {
 public:
  void Show_video();
};

void register_video_ads(lp::Registry& registry);

}  // namespace liftpark
