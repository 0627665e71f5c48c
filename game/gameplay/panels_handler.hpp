#pragma once
// The dialog controller of the gameplay scene, on its main camera: the outcome dialogs (success, failed,
// times up, game over), the pause dialog and two offer dialogs. Opening an outcome or pause dialog stops
// play (the class-wide flags, a time scale of 0, the play controls hidden); the dialogs place the banners and
// the interstitial through the screen ad facade, the next-level button stores progress, and the controller
// records the play time.
//
// Outcome dialogs open at most once per scene: once success, failed or times up is up, a later success or
// failure opens nothing, so a win or loss still on its way at time-up cannot cover the time-up dialog.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/media/ui.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

class PanelsHandler_ZR61 : public lp::Behaviour {
 public:
  /** Counts success calls of this process, from 1: the interstitial follows every N-th won level. */
  static int show_even_ad;

  // Dialog panels.
  lp::Ref<lp::GameObject> success, failed, timesup, gameover, paused, GetMoreNitros, DiagetHealth, DirectionPanal;
  lp::Ref<lp::GameObject> DialogMission;
  /** Shown around an interstitial. */
  lp::Ref<lp::GameObject> Loadingpanelll;
  /** Scene content: the last spot of a parking chain shows it, never this controller. */
  lp::Ref<lp::GameObject> Victoryanimation_panel;
  // Play controls.
  lp::Ref<lp::GameObject> btn_Paused, timebg, GameControls, zoomSprite;
  /** Shows the recorded play time. */
  lp::Ref<lp::Text> finalTime;
  /** Clip names: level failed, button click. */
  std::string lvlfail;
  std::string buttonSound;

  /** An outcome dialog is up in this scene. */
  bool diaCalled = false;
  /** Play time of this scene in seconds, and its whole seconds. */
  float mtime = 0;
  int timeGame = 0;
  /** The object named "OUTER", found when a dialog opens with the delayed-buttons setting on. */
  lp::Ref<lp::GameObject> outerr;

  void Dia_Success();
  void Dia_Failed();
  void Dia_TimesUp();
  void Dia_GameOver();
  void Dia_Paused(bool a);
  void Dia_GetNitros();
  void Dia_GetHealth();
  void GameResume();
  void ClearUI();
  void ShowUI();
  void ShowAdd();
  void Loadinggg();
  void showAddd();
  void HideLoadingpanellll();
  void PlayGame();

  void Btn_Resume();
  void Btn_Restart();
  void Btn_RestartTUP();
  void Btn_Next();
  void Btn_Main();
  void cross();
  void Nitrocross();
  void restartscene();

  void on_start() override;
  void on_update() override;

 private:
  void play_click();
  void play_on_own_source(const std::string& clip);
  void play_on_main_camera(const std::string& clip);
  void delayed_buttons();
  bool m_warned_no_time_text = false;
};

/** The stored "ShowAdAfterLevel" as a whole number: blanks around it, an optional sign and decimal digits
 *  that fit in 32 bits. Anything else (the empty text before the first remote fetch, "abc", an overflow)
 *  reads as nothing. */
std::optional<int> parse_whole_number(std::string_view text);

/** Whether the success dialog asks for an interstitial at win count `count` with cadence `every`: the
 *  remainder of count by every is 0, where a cadence of 0 gives the count itself (never for a count above 0)
 *  and -1 gives 0 (always). */
bool interstitial_due(int count, int every);

/** The play-time text: "Time recorded: N Sec". */
std::string time_recorded_text(int seconds);

void register_panels_handler(lp::Registry& registry);

}  // namespace liftpark
