// The countdown against the gameplay dialog controller: time-up raised once, the pause action's steps.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/media/audio_source.hpp"
#include "engine/media/ui.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

class Countdown : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    m_camera = &m_engine.create_object("Main Camera");
    m_camera->set_tag("MainCamera");
    m_sound = m_camera->add_component<lp::AudioSource>();
    m_sound->play_on_awake = false;
    m_panels = add_dialogs(m_engine, *m_camera);
    m_dialog = m_panels.dialogs;
    m_timer = m_camera->add_component<TimeManager_ZR61>();
    m_timer->set_enabled(false);

    // The play controls as the level start leaves them.
    m_text = m_engine.create_object("Time", m_panels.timebar).add_component<lp::Text>();
    m_pause = m_panels.pause_button;
    m_controls = m_panels.controls;
    m_zoom = m_panels.zoom;
    for (lp::GameObject* o : {m_panels.timebar, m_pause, m_controls}) o->set_active(true);
    m_timer->timeTM = m_text;
    m_timer->buttonPaused = m_pause;
    m_timer->GameControls = m_controls;
    m_timer->zoomSprite = m_zoom;
  }

  /** What the level start does: set the time, switch the countdown on. */
  void start_level(float seconds) {
    m_timer->timeToCompleteLevel = seconds;
    m_timer->set_enabled(true);
  }

  lp::GameObject* m_camera = nullptr;
  lp::AudioSource* m_sound = nullptr;
  DialogPanels m_panels;
  PanelsHandler_ZR61* m_dialog = nullptr;
  TimeManager_ZR61* m_timer = nullptr;
  lp::Text* m_text = nullptr;
  lp::GameObject* m_pause = nullptr;
  lp::GameObject* m_controls = nullptr;
  lp::GameObject* m_zoom = nullptr;
};

TEST_F(Countdown, StartingResetsTheFlagsAndLoopsTheCamerasSound) {
  TimeManager_ZR61::isGamePaused = true;
  TimeManager_ZR61::isTimeOver = true;
  start_level(40);
  frames(1);
  EXPECT_FALSE(TimeManager_ZR61::isGamePaused);
  EXPECT_FALSE(TimeManager_ZR61::isTimeOver);
  EXPECT_TRUE(m_sound->loop);
  EXPECT_EQ(m_text->text, "00:40");
  EXPECT_NEAR(m_timer->timeToCompleteLevel, 40 - 1.0 / 60, 1e-5);
}

TEST_F(Countdown, LastHundredthOfASecondRaisesTimeUpOnceAndTheTimeStaysBelowZero) {
  AdsStandIn& ads = *m_engine.create_object("Ads").add_component<AdsStandIn>();
  AdsScript::instance = &ads;
  start_level(0.01f);
  frames(1, 0.02);
  EXPECT_FLOAT_EQ(m_timer->timeToCompleteLevel, 0.01f - 0.02f);
  EXPECT_EQ(m_text->text, "00:00");
  EXPECT_TRUE(TimeManager_ZR61::isTimeOver);
  EXPECT_TRUE(m_panels.timesup->active_self());
  EXPECT_EQ(m_engine.clock().time_scale(), 0);
  // Every time-up shows the second banner once: the count tells how often it was raised.
  const auto raised = [&] { return std::count(ads.calls.begin(), ads.calls.end(), "Show_TopRightB"); };
  EXPECT_EQ(raised(), 1);

  frames(200, 0.02);
  EXPECT_EQ(m_timer->timeToCompleteLevel, 0.01f - 0.02f) << "a time below zero is not decreased further";
  EXPECT_EQ(m_text->text, "00:00");
  EXPECT_EQ(raised(), 1);
}

TEST_F(Countdown, TimeUpWithoutADialogControllerIsLoggedOnce) {
  m_dialog->game_object().set_tag("Untagged");
  start_level(0.5f);
  frames(120);
  EXPECT_TRUE(TimeManager_ZR61::isTimeOver);
  EXPECT_FALSE(m_panels.timesup->active_self());
  EXPECT_EQ(lp::log::count_containing("no PanelsHandler_ZR61.Dia_TimesUp"), 1u);
}

TEST_F(Countdown, PauseShowsTheBannerOpensTheDialogAndStopsTheClock) {
  AdsStandIn& ads = *m_engine.create_object("Ads").add_component<AdsStandIn>();
  AdsScript::instance = &ads;
  // The pause button works whatever the countdown's enabled flag says (Ramp levels never switch it on).
  ASSERT_TRUE(m_engine.call_method(*m_timer, lp::Registry::global().get("TimeManager_ZR61").method("Pasue"), {}));

  // The pause button's banner, then the pause dialog's, which hides it again.
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"Show_TopLeftB", "Show_TopRightB", "Show_TopLeftLargeB",
                                                 "Hide_TopLeftB"}));
  EXPECT_TRUE(m_panels.paused->active_self());
  EXPECT_FALSE(m_panels.timebar->active_self()) << "ClearUI";
  EXPECT_TRUE(TimeManager_ZR61::isGamePaused);
  EXPECT_FALSE(m_pause->active_self());
  EXPECT_FALSE(m_controls->active_self());
  EXPECT_FALSE(m_zoom->active_self());
  EXPECT_EQ(m_engine.clock().time_scale(), 0);
}

TEST_F(Countdown, PausedCountdownKeepsShowingTheFrozenTimeAndResumesFromIt) {
  m_timer->zoomSprite = nullptr;  // optional
  start_level(40);
  frames(60);
  m_timer->Pasue();
  EXPECT_TRUE(m_zoom->active_self());
  const float frozen = m_timer->timeToCompleteLevel;
  frames(300);
  EXPECT_EQ(m_timer->timeToCompleteLevel, frozen);
  EXPECT_EQ(m_text->text, "00:39");

  // What the dialog's resume button does.
  TimeManager_ZR61::isGamePaused = false;
  m_engine.clock().set_time_scale(1);
  frames(60);
  EXPECT_NEAR(m_timer->timeToCompleteLevel, frozen - 1, 1e-4);
}

TEST_F(Countdown, PauseWithoutADialogControllerStopsAtThatStep) {
  m_engine.destroy(*m_dialog);
  frames(1);
  m_timer->Pasue();
  EXPECT_EQ(lp::log::count_containing("no PanelsHandler_ZR61.Dia_Paused on 'Main Camera'"), 1u);
  EXPECT_FALSE(TimeManager_ZR61::isGamePaused);
  EXPECT_TRUE(m_controls->active_self());
  EXPECT_EQ(m_engine.clock().time_scale(), 1);
}

TEST(CountdownText, MinutesAndSecondsOfAnyTimeLeft) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, const char*> cases[] = {
      {40, "00:40"},   {39.5f, "00:39"}, {61, "01:01"},   {600, "010:00"},
      {0.4f, "00:00"}, {-1.2f, "00:00"}, {-inf, "00:00"}, {std::nanf(""), "00:00"},
  };
  for (const auto& [left, shown] : cases) EXPECT_EQ(countdown_text(left), shown) << left;
  // Past what an int counts (a countdown a script or a scene set to 1e30, or infinity): a time in the same
  // form, held at the most whole seconds an int holds, where a cast would have no whole number to give.
  for (const float huge : {1e30f, inf}) {
    const std::string shown = countdown_text(huge);
    EXPECT_EQ(shown, countdown_text(std::numeric_limits<float>::max())) << huge;
    EXPECT_TRUE(shown.starts_with("0") && shown.ends_with(":07")) << shown;
  }
}

}  // namespace
}  // namespace liftpark::test
