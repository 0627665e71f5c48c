// The screen ad facade: nothing while no ad manager is published, each operation forwarded in order, and
// failures dropped except for the rewarded shows.

#include <functional>

#include "game/ads/screen_ads.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

struct FacadeCase {
  const char* name;
  std::function<void()> call;
  // Empty for calls that should not reach the manager, such as showLogs.
  std::vector<std::string> forwards;
  // Set where the manager's failure must come out to the caller.
  bool rewarded = false;
};

std::vector<FacadeCase> facade_cases() {
  // The lambdas copy this value, because they are called after the function has returned.
  const std::optional<std::string> none;
  return {
      {"showBanner", [] { ScreenAds::showBanner(); }, {"Show_TopLeftB"}},
      {"showBanner2", [] { ScreenAds::showBanner2(); }, {"Show_TopRightB"}},
      {"showBigBanner", [] { ScreenAds::showBigBanner(); }, {"Show_TopLeftLargeB"}},
      {"showBigBanner_TopLeft", [] { ScreenAds::showBigBanner_TopLeft(); }, {"Show_TopLeftLargeB"}},
      {"showBigBanner_BottomLeft", [] { ScreenAds::showBigBanner_BottomLeft(); }, {"Show_BottomLeftLargeB"}},
      {"hideBanner", [] { ScreenAds::hideBanner(); }, {"Hide_TopLeftB"}},
      {"hideBanner2", [] { ScreenAds::hideBanner2(); }, {"Hide_BottomLeftB", "Hide_TopRightB"}},
      {"hideBigBanner", [] { ScreenAds::hideBigBanner(); },
       {"Hide_TopLeftLargeB", "Hide_TopRightLargeB", "Hide_BottomLeftLargeB", "Hide_BottomRightLargeB"}},
      {"showAd(null)", [none] { ScreenAds::showAd(none); }, {"Show_Interstitial"}},
      {"showAd(id)", [] { ScreenAds::showAd(std::string("ca-app-pub-123")); }, {"Show_Interstitial"}},
      {"ShowRewardedVideo", [none] { ScreenAds::ShowRewardedVideo(none); }, {"Show_Rewarded"}, true},
      {"showRewardVideo", [] { ScreenAds::showRewardVideo(ScreenAds::_VideoOnRewardId); }, {"Show_Rewarded"}, true},
      {"loadRewardedVideo", [none] { ScreenAds::loadRewardedVideo(none); }, {}},
      {"reportApplicationOpen", [] { ScreenAds::reportApplicationOpen(); }, {}},
      {"showLogs", [] { ScreenAds::showLogs(true); }, {}},
  };
}

class Facade : public GameTest {
 protected:
  AdsStandIn& publish() {
    AdsStandIn& ads = *m_engine.create_object("Ads").add_component<AdsStandIn>();
    AdsScript::instance = &ads;
    return ads;
  }
};

TEST_F(Facade, DoesNothingWhileNoAdManagerIsPublished) {
  AdsStandIn& unpublished = *m_engine.create_object("Ads").add_component<AdsStandIn>();
  for (const auto& c : facade_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_NO_THROW(c.call());
  }
  EXPECT_TRUE(unpublished.calls.empty());
}

TEST_F(Facade, ForwardsEachOperationInOrder) {
  AdsStandIn& ads = publish();
  for (const auto& c : facade_cases()) {
    SCOPED_TRACE(c.name);
    ads.calls.clear();
    c.call();
    EXPECT_EQ(ads.calls, c.forwards);
  }
}

TEST_F(Facade, DropsFailuresExceptForTheRewardedShows) {
  AdsStandIn& ads = publish();
  // The operations named in the table are all made to fail up front. hideBanner2 must then still
  // record Hide_TopRightB after Hide_BottomLeftB has failed.
  for (const auto& c : facade_cases()) ads.failing.insert(ads.failing.end(), c.forwards.begin(), c.forwards.end());
  for (const auto& c : facade_cases()) {
    SCOPED_TRACE(c.name);
    ads.calls.clear();
    if (c.rewarded) {
      EXPECT_THROW(c.call(), std::runtime_error);
    } else {
      EXPECT_NO_THROW(c.call());
      // A row that forwards to several operations tries each one, though an earlier one failed.
      EXPECT_EQ(ads.calls, c.forwards);
    }
  }
  EXPECT_GT(lp::log::count_containing("ads: Hide_BottomLeftB failed"), 0u);
}

TEST_F(Facade, ADestroyedAdManagerIsNoLongerReached) {
  AdsStandIn& ads = publish();
  m_engine.destroy(ads.game_object());
  frames(1);
  EXPECT_FALSE(AdsScript::instance);
  // A rewarded show would let a failure out, so a quiet return here is not an error that the
  // facade dropped.
  EXPECT_NO_THROW(ScreenAds::ShowRewardedVideo(std::nullopt));
  EXPECT_NO_THROW(ScreenAds::hideBigBanner());
}

}  // namespace
}  // namespace liftpark::test
