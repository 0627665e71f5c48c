// The gameplay dialogs: pause and resume, the outcomes once per scene, the Escape key, the success dialog's
// interstitial cadence, the next-level button's progress, the restart after time-up and the hit count.

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/media/animator.hpp"
#include "services/analytics/analytics.hpp"
#include "tests/game/level_scene.hpp"

namespace liftpark::test {
namespace {

// Drives the gameplay panels through a scripted scene and checks what the player sees, what the
// clock does and which ad calls go out. open_level builds the scene and may press the start
// button; after that a test calls handler methods by name through ok, or queues Escape, and lets
// frames pass. The scene, the recorded ad calls, the settings and several static flags are shared
// state, so a loop over cases clears the engine and sets up what it needs again. Waits are counted
// in frames of 1/60 s: 180 frames are 3 s.
class Dialogs : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    m_engine.scenes().set_build_list({"StartUp", "MainMenu", "MissionSelection", "LevelSelection_ZR61", "GamePlay_ZR61"});
    m_engine.scenes().load("GamePlay_ZR61");
    frames(1);
    ads = m_engine.create_object("Ads").add_component<AdsStandIn>();
    // AdsScript::instance and ads both keep pointing at this component, so it has to outlive the
    // scene reloads that some tests cause.
    ads->game_object().set_survives_scene_loads(true);
    AdsScript::instance = ads;
  }

  /** An Elevated level 0 scene whose objects have started; `press_start` also presses the start button. */
  void open_level(bool press_start = true) {
    // The mode is a static flag, set before the scene is built so that objects starting in the
    // first frame already see it.
    missionstart_ZR61::IsElevated_Game = true;
    m_scene = std::make_unique<LevelScene>(m_engine);
    m_scene->build();
    frames(1);
    // A plain pointer into the scene. It holds until the engine is cleared or the scene reloads,
    // and has to be fetched again after that.
    dialogs = m_scene->panels.dialogs;
    if (press_start) {
      ASSERT_TRUE(call(*m_scene->level, "missionstart_ZR61", "StartMission"));
      // The wait after the start button ends within these frames, so play has begun and Escape can
      // pause by the time this returns.
      frames(2);
    }
  }

  bool ok(const char* method) { return call(*dialogs, "PanelsHandler_ZR61", method); }
  void press_escape() {
    m_engine.input().queue_key(lp::Key::Escape, true);
    m_engine.input().queue_key(lp::Key::Escape, false, 1);
  }
  long count(const char* ad_call) const { return std::count(ads->calls.begin(), ads->calls.end(), ad_call); }
  lp::RigidBody& car1_body() { return *(*m_scene)["car1"].get_component<lp::RigidBody>(); }

  std::unique_ptr<LevelScene> m_scene;
  PanelsHandler_ZR61* dialogs = nullptr;
  AdsStandIn* ads = nullptr;
};

// Escape does not pause while missionstart_ZR61::again is true. StartMission shows the interface
// at once but leaves the flag up until a frame has passed, so the key is pressed on both sides of
// that change.
TEST_F(Dialogs, PlayStartsOneFrameAfterTheStartButton) {
  open_level(false);
  EXPECT_EQ(dialogs->diaCalled, false);
  ASSERT_TRUE(call(*m_scene->level, "missionstart_ZR61", "StartMission"));
  EXPECT_TRUE(missionstart_ZR61::again);
  EXPECT_TRUE(m_scene->panels.pause_button->active_self()) << "ShowUI";
  // Escape in the next frame is seen before the one-frame wait ends: it only clicks.
  press_escape();
  frames(1);
  EXPECT_FALSE(missionstart_ZR61::again);
  EXPECT_FALSE(m_scene->panels.paused->active_self());
  press_escape();
  frames(1);
  EXPECT_TRUE(m_scene->panels.paused->active_self());
}

TEST_F(Dialogs, EscapeBeforeTheStartOrOverADialogOnlyClicks) {
  open_level(false);
  press_escape();
  frames(2);
  EXPECT_FALSE(m_scene->panels.paused->active_self());
  EXPECT_EQ(m_engine.clock().time_scale(), 1);
  EXPECT_TRUE(ads->calls.empty());

  ASSERT_TRUE(call(*m_scene->level, "missionstart_ZR61", "StartMission"));
  frames(2);
  ASSERT_TRUE(ok("Dia_Failed"));
  frames(1);
  // Drops whatever the failure dialog itself asked of the ads, so that the empty list below speaks
  // for the Escape press alone.
  ads->calls.clear();
  press_escape();
  frames(2);
  EXPECT_FALSE(m_scene->panels.paused->active_self());
  EXPECT_TRUE(m_scene->panels.failed->active_self());
  EXPECT_TRUE(ads->calls.empty());
}

TEST_F(Dialogs, PauseFreezesEverythingAndResumeGoesOnFromThere) {
  open_level();
  frames(60);
  press_escape();
  frames(1);
  EXPECT_TRUE(m_scene->panels.paused->active_self());
  EXPECT_TRUE(missionstart_ZR61::again);
  EXPECT_TRUE(TimeManager_ZR61::isGamePaused);
  EXPECT_EQ(m_engine.clock().time_scale(), 0);
  EXPECT_TRUE(car1_body().is_kinematic) << "the driven car is frozen";
  EXPECT_FALSE(m_scene->panels.controls->active_self());
  EXPECT_TRUE(m_scene->panels.loading->active_self());
  const float frozen = m_scene->countdown->timeToCompleteLevel;
  const int played = dialogs->timeGame;
  // 600 frames would be 10 s of play, far past the 3 s an interstitial waits. A countdown, play
  // timer or ad wait that ran on unscaled time would give itself away here.
  frames(600);
  EXPECT_EQ(m_scene->countdown->timeToCompleteLevel, frozen);
  EXPECT_EQ(dialogs->timeGame, played) << "no play time is recorded while paused";
  EXPECT_EQ(count("Show_Interstitial"), 0) << "the interstitial waits on the stopped clock";

  ASSERT_TRUE(ok("Btn_Resume"));
  EXPECT_FALSE(m_scene->panels.paused->active_self());
  EXPECT_EQ(m_engine.clock().time_scale(), 1);
  EXPECT_FALSE(TimeManager_ZR61::isGamePaused);
  EXPECT_FALSE(missionstart_ZR61::again);
  EXPECT_FALSE(car1_body().is_kinematic);
  EXPECT_TRUE(m_scene->panels.controls->active_self());
  EXPECT_TRUE(m_scene->panels.pause_button->active_self());
  EXPECT_TRUE(m_scene->panels.timebar->active_self());
  frames(60);
  // One second of play takes one second off the value held through the pause, so none of the ten
  // paused seconds was charged to the player.
  EXPECT_NEAR(m_scene->countdown->timeToCompleteLevel, frozen - 1, 1e-3);
  // The pause's interstitial and the resume's fall due together, 3 s into play.
  frames(120);
  EXPECT_EQ(count("Show_Interstitial"), 2);
  // Two more seconds are enough for the loading panel to go away again after the ads.
  frames(120);
  EXPECT_FALSE(m_scene->panels.loading->active_self());
}

// diaCalled lets the first outcome open its dialog and blocks later success and failure dialogs.
// The win counter and the banners sit outside that guard: show_even_ad goes from 1 to 3 over the
// two calls.
TEST_F(Dialogs, TwoSuccessTriggersOpenOneDialogButCountTwoWins) {
  open_level();
  m_engine.settings().set_string(keys::ShowAdAfterLevel, "1");
  ASSERT_TRUE(ok("Dia_Success"));
  EXPECT_TRUE(m_scene->panels.success->active_self());
  m_scene->panels.success->set_active(false);  // a second opening would show it again
  ASSERT_TRUE(ok("Dia_Success"));
  EXPECT_FALSE(m_scene->panels.success->active_self());
  EXPECT_EQ(PanelsHandler_ZR61::show_even_ad, 3);
  EXPECT_EQ(count("Show_TopRightB"), 2) << "the banners are placed on every call";
  EXPECT_TRUE(dialogs->diaCalled);
  EXPECT_TRUE(missionstart_ZR61::again);
  EXPECT_TRUE(TimeManager_ZR61::isGamePaused);
  EXPECT_EQ(m_engine.clock().time_scale(), 0);
  // A collision failure after the win opens nothing either.
  ASSERT_TRUE(ok("Dia_Failed"));
  EXPECT_FALSE(m_scene->panels.failed->active_self());
}

// One stored cadence and the win count it meets. An interstitial is due when the count divides
// evenly by the stored number: "2" at 2 is due, "2" at 5 leaves 1 and is not. Text that is no
// whole number, or zero, means no interstitial.
struct CadenceCase {
  const char* stored;
  int win_count;  // show_even_ad before the call
  bool interstitial;
};

TEST_F(Dialogs, SuccessOpensWhateverTheCadenceSaysAndAsksForTheInterstitialOnlyWhenDue) {
  const CadenceCase cases[] = {
      {"", 1, false},  {"abc", 1, false}, {"0", 1, false},          {"0", 7, false},  {"1", 1, true},
      {"1", 6, true},  {"2", 1, false},   {"2", 2, true},           {"2", 5, false},  {"-1", 1, true},
      {" 3 ", 3, true}, {" 3 ", 4, false}, {"99999999999", 1, false}, {"3x", 3, false}, {"+3", 6, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.stored + "\" at win " + std::to_string(c.win_count));
    m_engine.clear();
    ads = m_engine.create_object("Ads").add_component<AdsStandIn>();
    AdsScript::instance = ads;
    open_level();
    // Stored after the scene has started, which shows that the cadence is read when the dialog
    // opens and not when the scene loads.
    m_engine.settings().set_string(keys::ShowAdAfterLevel, c.stored);
    // The cadence is checked against the count before this win is added: with "2" stored and 2
    // here the ad is due, although the counter reads 3 afterwards.
    PanelsHandler_ZR61::show_even_ad = c.win_count;
    ASSERT_TRUE(ok("Dia_Success"));
    EXPECT_TRUE(m_scene->panels.success->active_self());
    EXPECT_EQ(PanelsHandler_ZR61::show_even_ad, c.win_count + 1);
    EXPECT_EQ(m_scene->panels.loading->active_self(), c.interstitial);
    EXPECT_EQ(dialogs->is_invoking("showAddd"), c.interstitial);
    // Once play runs again, the asked-for interstitial comes 3 s later.
    m_engine.clock().set_time_scale(1);
    // The 3 s wait is 180 frames; the extra one leaves room for rounding in the summed frame
    // times.
    frames(181);
    EXPECT_EQ(count("Show_Interstitial"), c.interstitial ? 1 : 0);
  }
}

// Blanks around the number and one sign directly before the digits are accepted. Anything else in
// the text, or a value outside the int range, gives no number at all, not a partial or clamped
// one.
TEST_F(Dialogs, TheCadenceReadsOnlyWholeNumbersAndNeverDividesByZero) {
  EXPECT_EQ(parse_whole_number("12"), 12);
  EXPECT_EQ(parse_whole_number("\t-4 "), -4);
  EXPECT_EQ(parse_whole_number("+7"), 7);
  EXPECT_EQ(parse_whole_number("2147483647"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would not give an int.
  EXPECT_EQ(parse_whole_number("-2147483648"), -2147483647 - 1);
  for (const char* bad : {"", " ", "abc", "1.5", "2147483648", "99999999999", "- 3", "+-3", "3 4", "0x10"})
    EXPECT_EQ(parse_whole_number(bad), std::nullopt) << '"' << bad << '"';
  // A remainder by zero is undefined in C++, so a cadence of zero must be answered before
  // dividing.
  EXPECT_FALSE(interstitial_due(5, 0));
  EXPECT_TRUE(interstitial_due(5, -1));
  // The smallest int divided by -1 does not fit an int, which makes even the remainder undefined.
  // A cadence of -1 therefore needs its own answer, and every count is due.
  EXPECT_TRUE(interstitial_due(-2147483647 - 1, -1));
  EXPECT_TRUE(interstitial_due(6, -3));
  EXPECT_FALSE(interstitial_due(7, 3));
  EXPECT_EQ(time_recorded_text(12), "Time recorded: 12 Sec");
}

TEST_F(Dialogs, AfterTimeUpNoOutcomeOpensAndTheRestartComesFourSecondsLater) {
  open_level();
  // A collision failure still waiting to show its dialog when the time runs out.
  dialogs->invoke("Dia_Failed", 1.5);
  ASSERT_TRUE(ok("Dia_TimesUp"));
  EXPECT_TRUE(m_scene->panels.timesup->active_self());
  EXPECT_TRUE(dialogs->diaCalled);
  EXPECT_TRUE(car1_body().is_kinematic);
  ASSERT_TRUE(ok("Dia_Success"));
  ASSERT_TRUE(ok("Dia_Failed"));
  EXPECT_FALSE(m_scene->panels.success->active_self());
  EXPECT_FALSE(m_scene->panels.failed->active_self());
  EXPECT_EQ(PanelsHandler_ZR61::show_even_ad, 2) << "the win is still counted";

  HitParkingCar_ZR61::counter = 3;
  ASSERT_TRUE(ok("Btn_RestartTUP"));
  EXPECT_EQ(count("Show_Interstitial"), 1) << "an interstitial at once";
  EXPECT_EQ(HitParkingCar_ZR61::counter, 0);
  EXPECT_EQ(m_engine.clock().time_scale(), 1);
  // The scene name is the same before and after a reload, so it cannot show that one happened.
  // This reference turns empty when the old handler is destroyed; the plain pointer would just
  // dangle.
  lp::Ref<PanelsHandler_ZR61> alive(dialogs);
  // One frame short of 4 s (240 frames): the old scene must still be there, and the single frame
  // below must replace it.
  frames(239);
  EXPECT_FALSE(m_scene->panels.failed->active_self()) << "the late failure opened nothing";
  EXPECT_EQ(m_engine.clock().time_scale(), 1);
  ASSERT_TRUE(alive);
  frames(1);
  EXPECT_FALSE(alive) << "the scene reloaded 4 s after the button";
  EXPECT_EQ(m_engine.scenes().current_name(), "GamePlay_ZR61");
}

// A stored level, what the button leaves in its place, and the side effects. An empty mission_open
// means the key must stay absent, and an empty event means no LevelNumber event. A middle level
// moves up by one; the last one (69 Elevated, 29 Ramp) wraps to 0 and opens the next mission; a
// number past the end stays as it is but opens the mission too.
struct NextCase {
  bool elevated;
  int stored;
  int after;
  std::optional<int> mission_open;
  std::optional<const char*> event;
};

TEST_F(Dialogs, NextLevelButtonAdvancesTheModeAndLeavesForTheLevelSelection) {
  const NextCase cases[] = {
      {true, 68, 69, std::nullopt, "69"}, {true, 69, 0, 2, std::nullopt}, {true, 80, 80, 2, std::nullopt},
      {false, 28, 29, std::nullopt, "29"}, {false, 29, 0, 2, std::nullopt}, {false, 40, 40, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.elevated ? "Elevated " : "Ramp ") + std::to_string(c.stored));
    m_engine.clear();
    // Removed so that the has_key check below answers for this case and not for an earlier one
    // that opened the mission.
    m_engine.settings().delete_key(keys::MissionOpen);
    const char* key = c.elevated ? keys::level_number : keys::level_numberMR;
    m_engine.settings().set_int(key, c.stored);
    missionstart_ZR61::IsElevated_Game = c.elevated;
    lp::GameObject& camera = m_engine.create_object("Main Camera");
    camera.set_tag("MainCamera");
    dialogs = add_dialogs(m_engine, camera).dialogs;
    // Made anew for each case, so an event sent by an earlier case cannot pass for one of this
    // case.
    services::LocalAnalytics analytics;
    HitParkingCar_ZR61::counter = 2;
    HitParkingCar_ZR61::lastHittedcar = "Car blue_1";
    ASSERT_TRUE(ok("Btn_Next"));
    frames(1);
    // The default of -1 tells a missing key from the 0 stored when the last level wraps.
    EXPECT_EQ(m_engine.settings().get_int(key, -1), c.after);
    if (c.mission_open) EXPECT_EQ(m_engine.settings().get_int(keys::MissionOpen, -1), *c.mission_open);
    else EXPECT_FALSE(m_engine.settings().has_key(keys::MissionOpen));
    if (c.event) EXPECT_EQ(analytics.last_value("LevelNumber"), std::string(*c.event));
    else EXPECT_EQ(analytics.last_value("LevelNumber"), std::nullopt);
    EXPECT_EQ(m_engine.scenes().current_name(), "LevelSelection_ZR61");
    EXPECT_EQ(HitParkingCar_ZR61::counter, 0) << "hits do not follow the player into the next level";
    EXPECT_EQ(HitParkingCar_ZR61::lastHittedcar, "");
  }
}

// No frame runs between the button and the checks, so the hits must be cleared in the button's own
// call and not by the scene load that follows.
TEST_F(Dialogs, LeavingTheLevelAnyWayClearsTheHitCount) {
  for (const char* button : {"Btn_Main", "Btn_Restart", "Btn_RestartTUP"}) {
    SCOPED_TRACE(button);
    m_engine.clear();
    lp::GameObject& camera = m_engine.create_object("Main Camera");
    dialogs = add_dialogs(m_engine, camera).dialogs;
    HitParkingCar_ZR61::counter = 4;
    HitParkingCar_ZR61::lastHittedcar = "Car blue_2";
    ASSERT_TRUE(ok(button));
    EXPECT_EQ(HitParkingCar_ZR61::counter, 0);
    EXPECT_EQ(HitParkingCar_ZR61::lastHittedcar, "");
  }
  // Lets a scene load still due from the loop happen now, before it could take the new dialogs
  // with it.
  frames(1);
  lp::GameObject& camera = m_engine.create_object("Main Camera");
  dialogs = add_dialogs(m_engine, camera).dialogs;
  frames(1);
  m_engine.clock().set_time_scale(0);
  ASSERT_TRUE(ok("Btn_Main"));
  frames(1);
  EXPECT_EQ(m_engine.scenes().current_name(), "MainMenu");
  EXPECT_EQ(m_engine.clock().time_scale(), 0) << "the main menu sets its own time scale";
}

// Unlike success, game over marks the game as paused without stopping the clock, which is why its
// 3 s wait runs on by itself. It also leaves diaCalled false. The ad comes at frame 180: absent at
// 179, there one frame later.
TEST_F(Dialogs, GameOverKeepsTheClockRunningAndShowsItsInterstitialThreeSecondsLater) {
  open_level();
  ASSERT_TRUE(ok("Dia_GameOver"));
  EXPECT_TRUE(m_scene->panels.gameover->active_self());
  EXPECT_TRUE(missionstart_ZR61::again);
  EXPECT_TRUE(TimeManager_ZR61::isGamePaused);
  EXPECT_FALSE(dialogs->diaCalled);
  frames(179);
  EXPECT_EQ(count("Show_Interstitial"), 0);
  frames(1);
  EXPECT_EQ(count("Show_Interstitial"), 1);
  EXPECT_TRUE(m_scene->panels.loading->active_self());
  frames(120);
  EXPECT_FALSE(m_scene->panels.loading->active_self());
  EXPECT_EQ(m_engine.clock().time_scale(), 1);
}

TEST_F(Dialogs, PlayTimeIsRecordedInWholeSecondsWhileTheClockRuns) {
  open_level();
  // Play has already run for a few frames, so the test measures from here and not from zero.
  const float start = dialogs->mtime;
  frames(90);
  EXPECT_NEAR(dialogs->mtime - start, 1.5, 1e-4);
  EXPECT_EQ(m_scene->panels.final_time->text, time_recorded_text(dialogs->timeGame));
  frames(60);
  EXPECT_EQ(dialogs->timeGame, static_cast<int>(dialogs->mtime));
  // A play time set past what an int counts (by a script) is recorded as the most it holds, not a bad cast.
  dialogs->mtime = 1e30f;
  // The frame adds its 1/60 s before recording, which is lost in a float of this size, so the
  // value stays far above the int range when it is converted.
  frames(1);
  EXPECT_EQ(dialogs->timeGame, std::numeric_limits<int>::max());
  EXPECT_EQ(m_scene->panels.final_time->text, "Time recorded: 2147483647 Sec");
}

TEST_F(Dialogs, TheDelayedButtonsSettingStartsTheOpenDialogsAnimator) {
  open_level();
  lp::GameObject& outer = m_engine.create_object("OUTER", m_scene->panels.failed);
  auto* animator = outer.add_component<lp::Animator>();
  // Starts disabled so that the dialog's own switching on can be seen.
  animator->set_enabled(false);
  m_engine.settings().set_int(keys::EnableDelayForbuttonsOnDialogs, 1);
  ASSERT_TRUE(ok("Dia_Failed"));
  EXPECT_TRUE(animator->enabled());
  EXPECT_EQ(dialogs->outerr.get(), &outer);

  // With no such object in sight the dialog still opens; the miss is logged.
  lp::log::clear_memory();
  // The failure panel and the OUTER object in it are still active, so this lookup succeeds. Only
  // the game over dialog, opened after OUTER is hidden, misses it, hence exactly one log line at
  // the end.
  ASSERT_TRUE(ok("Dia_TimesUp"));
  EXPECT_TRUE(m_scene->panels.timesup->active_self());
  outer.set_active(false);
  ASSERT_TRUE(ok("Dia_GameOver"));
  EXPECT_TRUE(m_scene->panels.gameover->active_self());
  EXPECT_EQ(lp::log::count_containing("no active object named OUTER"), 1u);
}

TEST_F(Dialogs, OfferDialogsLeaveTheClockAloneAndGoBackToPlay) {
  open_level();
  ASSERT_TRUE(ok("Dia_GetNitros"));
  EXPECT_TRUE(m_scene->panels.nitros->active_self());
  EXPECT_FALSE(m_scene->panels.controls->active_self());
  EXPECT_EQ(m_engine.clock().time_scale(), 1);
  ASSERT_TRUE(ok("Nitrocross"));
  EXPECT_FALSE(m_scene->panels.nitros->active_self());
  EXPECT_TRUE(m_scene->panels.controls->active_self());
  EXPECT_TRUE(m_scene->panels.zoom->active_self());

  ASSERT_TRUE(ok("Dia_GetHealth"));
  EXPECT_TRUE(m_scene->panels.health->active_self());
  EXPECT_FALSE(m_scene->panels.timebar->active_self());
  // Closing the health offer does not return to play as closing the nitro one does: it ends in the
  // failure dialog.
  ASSERT_TRUE(ok("cross"));
  EXPECT_FALSE(m_scene->panels.health->active_self());
  EXPECT_TRUE(m_scene->panels.failed->active_self());
}

TEST_F(Dialogs, TheDirectionPanelsButtonLeadsToTheMissionDialog) {
  open_level(false);
  // Both panels are first put in the opposite state, so the swap shows whatever the scene starts
  // with.
  m_scene->panels.direction->set_active(true);
  m_scene->panels.mission->set_active(false);
  ASSERT_TRUE(ok("PlayGame"));
  EXPECT_FALSE(m_scene->panels.direction->active_self());
  EXPECT_TRUE(m_scene->panels.mission->active_self());
}

}  // namespace
}  // namespace liftpark::test
