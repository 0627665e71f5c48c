// What the two selection screens ask of the ad manager, and when: the mission selection's start-up
// interstitial 1.5 s into the visit whatever the player presses, the level selection's banners when it starts
// and when a level is chosen, and none for the continue button.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/menus/level_selection.hpp"
#include "game/menus/mission_selection.hpp"
#include "tests/menus/menu_test_support.hpp"

namespace liftpark::test {
namespace {

using Calls = std::vector<std::string>;

class SelectionAds : public MenuTest {
 protected:
  /** Runs frames until `seconds` of game time have passed since the screen started. */
  void until(double seconds) {
    while (m_engine.clock().time() - m_started < seconds - 1e-9) frames(1);
  }
  double m_started = 0;
};

TEST_F(SelectionAds, TheMissionSelectionAsksForItsInterstitialOnce1Point5SecondsIn) {
  for (const bool press : {false, true}) {
    SCOPED_TRACE(press ? "with the Elevated entry pressed at 0.5 s" : "without a press");
    AdsStandIn& ads = publish_ads();
    m_engine.scenes().load("MissionSelection");
    frames(1);
    m_started = m_engine.clock().time();
    frames(1);
    ASSERT_EQ(m_engine.scenes().current_name(), "MissionSelection");
    ads.calls.clear();
    until(0.5);
    if (press)
      call(*object("MissionSelection").get_component<MissionOneSelection_ZR61>(), "MissionOneSelection_ZR61",
           "OnBtnLevel1");
    until(1.45);
    EXPECT_EQ(ads.calls, Calls{});
    until(1.55);
    EXPECT_EQ(ads.calls, Calls{"Show_Interstitial"});
    EXPECT_TRUE(active("Canvas/Loadingpanelll"));
    until(2.55);
    EXPECT_FALSE(active("Canvas/Loadingpanelll"));
    until(6);
    EXPECT_EQ(ads.calls, Calls{"Show_Interstitial"});
    EXPECT_EQ(active("Canvas/loading"), press);
  }
}

TEST_F(SelectionAds, TheLevelSelectionPlacesItsBannersWhenItStartsAndWhenALevelIsChosen) {
  AdsStandIn& ads = publish_ads();
  enter("LevelSelection_ZR61");
  EXPECT_EQ(ads.calls, (Calls{"Hide_TopLeftLargeB", "Hide_TopRightLargeB", "Hide_BottomLeftLargeB",
                              "Hide_BottomRightLargeB", "Hide_BottomLeftB", "Hide_TopRightB", "Show_TopLeftB"}));

  struct Case {
    const char* press;
    Calls banners;
  };
  const Case cases[] = {
      {"Canvas/MegaRamp_Game_Contents/Levels/Level1", {"Hide_TopLeftB", "Show_TopRightB", "Show_TopLeftLargeB"}},
      {"Canvas/MegaRamp_Game_Contents/Levels/Level5/Lock", {"Hide_TopLeftB", "Show_TopRightB", "Show_TopLeftLargeB"}},
      {"Canvas/Continue", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    enter("LevelSelection_ZR61");
    ads.calls.clear();
    const std::size_t clicks = sounds("LevelSelection");
    click(c.press);
    EXPECT_EQ(ads.calls, c.banners);
    EXPECT_EQ(sounds("LevelSelection"), clicks + 1);
  }
}

}  // namespace
}  // namespace liftpark::test
