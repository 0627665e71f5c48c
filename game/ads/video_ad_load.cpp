#include "game/ads/video_ad_load.hpp"

#include "engine/core/registry.hpp"
#include "game/ads/screen_ads.hpp"

namespace liftpark {

lp::Ref<VideoAdLoad> VideoAdLoad::instance;

void VideoAdLoad::on_create() { instance = lp::Ref<VideoAdLoad>(this); }

// The network's side of the client comes next; until then a fallback asks for nothing.
void VideoAdLoad::InitializeAds() {}
void VideoAdLoad::LoadInerstitialAd(int /*id*/) {}
void VideoAdLoad::LoadRewardedAd(int a) { Id = a; }
void VideoAdLoad::LoadBannerAd() {}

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
