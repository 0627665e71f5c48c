#include "game/ads/video_ad_load.hpp"

#include <functional>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_script.hpp"
#include "game/ads/screen_ads.hpp"
#include "services/remote_config/remote_config.hpp"

namespace liftpark {

lp::Ref<VideoAdLoad> VideoAdLoad::instance;

namespace {

// The network's words as a log line shows them: a control character in them cannot start a line of its own.
std::string shown(const std::string& text) { return services::escape_for_log(text); }

// A listener entry that reaches the client through a handle: the network may answer after the client's
// object has gone (a scene change, a destroyed manager), and then nothing happens.
template <class... A>
std::function<void(A...)> bound(const lp::Ref<VideoAdLoad>& client, void (VideoAdLoad::*handler)(A...)) {
  return [client, handler](A... args) {
    if (VideoAdLoad* alive = client.get()) (alive->*handler)(args...);
  };
}

}  // namespace

services::VideoAds* VideoAdLoad::network() {
  services::VideoAds* ads = lp::engine().system<services::VideoAds>();
  if (!ads && !m_missing_logged) {
    m_missing_logged = true;
    lp::log::warn("video ads: this run has no video ad network; the video ad client asks for nothing");
  }
  return ads;
}

services::VideoInitListener VideoAdLoad::init_listener() {
  const lp::Ref<VideoAdLoad> self(this);
  return {bound(self, &VideoAdLoad::OnInitializationComplete), bound(self, &VideoAdLoad::OnInitializationFailed)};
}

services::VideoLoadListener VideoAdLoad::load_listener() {
  const lp::Ref<VideoAdLoad> self(this);
  return {bound(self, &VideoAdLoad::OnAdLoaded), bound(self, &VideoAdLoad::OnAdFailedToLoad)};
}

services::VideoShowListener VideoAdLoad::show_listener() {
  const lp::Ref<VideoAdLoad> self(this);
  return {bound(self, &VideoAdLoad::OnShowStart), bound(self, &VideoAdLoad::OnShowClick),
          bound(self, &VideoAdLoad::OnShowFailure), bound(self, &VideoAdLoad::OnShowComplete)};
}

void VideoAdLoad::on_create() {
  if (services::VideoAds* ads = network(); ads && ads->is_initialized()) lp::log::info("Advertisement is Initialized");
  instance = lp::Ref<VideoAdLoad>(this);
  if (AdsScript* manager = AdsScript::instance.get()) {
    _gameId = manager->video_game_id();
    _androidGameId = _gameId;
  }
}

void VideoAdLoad::InitializeAds() {
  // The game id is read again each time: a fresh remote value of this run replaces the one of creation.
  if (AdsScript* manager = AdsScript::instance.get()) _gameId = manager->video_game_id();
  if (services::VideoAds* ads = network()) ads->initialize(_gameId, _testMode, init_listener());
}

void VideoAdLoad::LoadInerstitialAd(int id) {
  if (id < 0 || id > 2) return;
  services::VideoAds* ads = network();
  if (!ads) return;
  ads->load(k_interstitials[id], load_listener());
  static constexpr const char* k_request_lines[] = {"inter1", "inter2", "inter3"};
  lp::log::error(k_request_lines[id]);
}

void VideoAdLoad::LoadRewardedAd(int a) {
  Id = a;
  if (services::VideoAds* ads = network()) ads->load(k_rewarded, load_listener());
}

void VideoAdLoad::LoadBannerAd() {
  services::VideoAds* ads = network();
  if (!ads) return;
  ads->banner_set_position(services::VideoBannerPosition::BottomCenter);
  ads->banner_load(
      k_banner, [] {}, [](const std::string&) {});
}

void VideoAdLoad::OnInitializationComplete() {
  lp::log::info("Video ads: the network has finished initialising");
  LoadInerstitialAd(0);
}

void VideoAdLoad::OnInitializationFailed(const std::string& error, const std::string& message) {
  lp::log::warn("Video ads: the network failed to initialise: {} - {}", shown(error), shown(message));
}

void VideoAdLoad::OnAdLoaded(const std::string& placement) {
  lp::log::info("Video ad loaded: {}", placement);
  // Loading and showing are one action: a placement that has loaded goes on screen at once.
  if (services::VideoAds* ads = network()) ads->show(placement, show_listener());
}

void VideoAdLoad::OnAdFailedToLoad(const std::string& placement, const std::string& error, const std::string& message) {
  lp::log::warn("Error showing Ad Unit {}: {} - {}", shown(placement), shown(error), shown(message));
  // The interstitial chain tries the next placement; a failure of the last one (or of the rewarded
  // placement) ends it until the next fallback.
  if (placement == k_interstitials[0]) {
    LoadInerstitialAd(1);
  } else if (placement == k_interstitials[1]) {
    LoadInerstitialAd(2);
  }
}

void VideoAdLoad::OnShowStart(const std::string& placement) {
  lp::log::info("Video ad started: {}", placement);
  lp::Clock& clock = lp::engine().clock();
  // A second start before the first show has completed keeps the scale saved by the first, which is the
  // one play had.
  if (!m_showing) m_scale_before_show = clock.time_scale();
  m_showing = true;
  clock.set_time_scale(0);
  if (services::VideoAds* ads = network()) ads->banner_hide();
}

void VideoAdLoad::OnShowClick(const std::string& placement) { lp::log::info("Video ad clicked: {}", placement); }

void VideoAdLoad::OnShowFailure(const std::string& placement, const std::string& error, const std::string& message) {
  // A show that failed never started, so the time scale is not this client's to touch.
  lp::log::warn("Video ad failed to show: {}: {} - {}", shown(placement), shown(error), shown(message));
}

void VideoAdLoad::OnShowComplete(const std::string& placement, services::ShowCompletion state) {
  lp::log::info("Video ad completed ({}): {}", placement, services::show_completion_name(state));
  // Back to the scale the show started from: 1 from play, 0 behind a dialog that had stopped it. A
  // completion without a start seen by this client leaves the scale alone.
  if (m_showing) lp::engine().clock().set_time_scale(m_scale_before_show);
  m_showing = false;
  if (services::VideoAds* ads = network()) ads->banner_show(k_banner);
}

void SHow_Rvdo_ZR61::Show_video() {
  ScreenAds::ShowRewardedVideo(ScreenAds::_VideoOnRewardId);
  ScreenAds::loadRewardedVideo(ScreenAds::_VideoOnRewardId);
}

void register_video_ads(lp::Registry& registry) {
  registry.add<VideoAdLoad>("VideoAdLoad")
      .static_field("instance", &VideoAdLoad::instance)
      .field("Id", &VideoAdLoad::Id)
      .method("InitializeAds", &VideoAdLoad::InitializeAds)
      .method("LoadInerstitialAd", &VideoAdLoad::LoadInerstitialAd)
      .method("LoadRewardedAd", &VideoAdLoad::LoadRewardedAd)
      .method("LoadBannerAd", &VideoAdLoad::LoadBannerAd);
  registry.add<SHow_Rvdo_ZR61>("SHow_Rvdo_ZR61").method("Show_video", &SHow_Rvdo_ZR61::Show_video);
}

}  // namespace liftpark
