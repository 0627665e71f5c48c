/*
 * Runs the dialogs around a level in play: it counts and shows the play time, opens the win, loss,
 * time-up, game-over, pause and offer dialogs, and answers their buttons. Opening a dialog hides
 * the play interface, and most of them also raise missionstart_ZR61::again and
 * TimeManager_ZR61::isGamePaused or stop the engine clock; the resume button puts these back,
 * while the restart, next and menu buttons lead to another scene load. The flag diaCalled, cleared
 * when the scene starts, lets only the first outcome open a win or loss dialog. Interstitials and
 * the delayed restart go through invoke, so they depend on the clock running.
 */
#include "game/gameplay/panels_handler.hpp"

#include <charconv>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/screen_ads.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "game/state/progression.hpp"
#include "game/state/stored_keys.hpp"
#include "services/analytics/analytics.hpp"

namespace liftpark {

// Class-wide, so the count carries on when the scene is reloaded. It starts at 1 and goes up with
// each Dia_Success call.
int PanelsHandler_ZR61::show_even_ad = 1;

namespace {

// The delays below are handed to invoke and elapse on the scaled clock, so they stand still while
// the time scale is 0.
constexpr double k_interstitial_delay = 3;
constexpr double k_loading_panel_after_ad = 2;
constexpr double k_restart_after_time_up = 4;
constexpr int k_main_menu_index = 1;

// A scale of 0 halts the play time in on_update and the delays of invoke, but not the handling of
// the Escape key.
void set_clock(double scale) { lp::engine().clock().set_time_scale(scale); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Accepts blanks at either end and one leading sign, and yields nothing for any other text. For
// example " +12 " gives 12, while "+-5" keeps its plus sign, which from_chars rejects.
std::optional<int> parse_whole_number(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  // from_chars takes a '-' but no '+'.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters: "12a" parses 12 but stops before the "a". A number
  // too large for int arrives here as an error, so it gives no value rather than a clipped one.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// True when count is a multiple of every. With every = 3, count 6 leaves 6 - 3 * 2 = 0 and is due,
// while count 7 leaves 7 - 3 * 2 = 1 and is not. With every = 0 the quotient is taken as 0, so the
// result is count itself and only a count of 0 is due.
bool interstitial_due(int count, int every) {
  // Wide arithmetic, so that the smallest int divided by -1 cannot overflow; no remainder by 0 is taken.
  const std::int64_t c = count;
  const std::int64_t n = every;
  const std::int64_t quotient = n == 0 ? 0 : c / n;
  return c - n * quotient == 0;
}

std::string time_recorded_text(int seconds) { return fmt::format("Time recorded: {} Sec", seconds); }

// ---- sounds and lookups ----

void PanelsHandler_ZR61::play_on_own_source(const std::string& clip) {
  // A missing source costs the sound, never the dialog.
  if (auto* source = game_object().get_component<lp::AudioSource>()) source->play_once(clip);
  else lp::log::warn("PanelsHandler_ZR61 on '{}': no AudioSource for '{}'", game_object().path(), clip);
}

void PanelsHandler_ZR61::play_click() { play_on_own_source(buttonSound); }

// Replaces the clip held by the camera's source, whereas play_on_own_source hands its clip to a
// single play_once call. One warning covers both a missing camera and a camera without a source.
void PanelsHandler_ZR61::play_on_main_camera(const std::string& clip) {
  lp::GameObject* camera = lp::engine().find_with_tag("MainCamera");
  auto* source = camera ? camera->get_component<lp::AudioSource>() : nullptr;
  if (!source) {
    lp::log::warn("PanelsHandler_ZR61: no AudioSource on an object tagged MainCamera for '{}'", clip);
    return;
  }
  source->clip = clip;
  source->play();
}

// Does nothing unless the stored setting is exactly 1; an absent setting reads as 0. The lookup
// reports only active objects, so the dialogs call this after they have been shown.
void PanelsHandler_ZR61::delayed_buttons() {
  if (lp::engine().settings().get_int(keys::EnableDelayForbuttonsOnDialogs, 0) != 1) return;
  outerr = lp::engine().find("OUTER");
  if (!outerr) {
    lp::log::warn("PanelsHandler_ZR61: no active object named OUTER for the delayed dialog buttons");
    return;
  }
  if (auto* animator = outerr->get_component<lp::Animator>()) animator->set_enabled(true);
  else lp::log::warn("PanelsHandler_ZR61: '{}' has no Animator", outerr->path());
}

// ---- hooks ----

void PanelsHandler_ZR61::on_start() {
  services::Analytics::current().log_event("GamePlayStart", "GamePlayStart", "1");
  // The outcome dialogs leave the time scale at 0, so a newly started gameplay scene sets it to 1
  // itself; otherwise neither the play time nor the delayed calls would advance.
  set_clock(1);
  diaCalled = false;
}

// Only the time-keeping half depends on the time scale. The Escape check below it is reached in
// every frame, also behind a dialog that stopped the clock.
void PanelsHandler_ZR61::on_update() {
  lp::Engine& engine = lp::engine();
  if (engine.clock().time_scale() != 0) {
    mtime += static_cast<float>(engine.clock().delta());
    timeGame = lp::clamp_to_int(mtime);
    if (finalTime) {
      finalTime->text = time_recorded_text(timeGame);
    } else if (!m_warned_no_time_text) {
      // The flag limits this warning to one per controller, because the branch would otherwise log
      // in each frame of play.
      lp::log::warn("PanelsHandler_ZR61 on '{}': finalTime is not set", game_object().path());
      m_warned_no_time_text = true;
    }
  }

  if (!engine.input().key_down(lp::Key::Escape)) return;
  play_click();
  // While play is not running, Escape only makes the click sound: it neither closes a dialog nor
  // opens the pause dialog over one. The test has to come before Dia_Paused, which sets this flag
  // itself.
  if (missionstart_ZR61::again) return;
  TimeManager_ZR61::isGamePaused = true;
  btn_Paused->set_active(false);
  Dia_Paused(true);
  set_clock(0);
  missionstart_ZR61::again = true;
  GameControls->set_active(false);
}

// ---- dialogs ----

void PanelsHandler_ZR61::Dia_Success() {
  ScreenAds::showBanner2();
  ScreenAds::showBigBanner();
  ScreenAds::hideBanner();
  // A cadence that is not a whole number (nothing fetched yet) asks for no interstitial; the dialog opens.
  const int every = parse_whole_number(lp::engine().settings().get_string(keys::ShowAdAfterLevel, "")).value_or(0);
  // With a stored cadence of 3, counts 1 and 2 pass and count 3 asks for an interstitial. A
  // missing cadence becomes 0, which is never due for the counts from 1 upwards. The count moves
  // on before the diaCalled test, so it follows calls rather than dialogs opened.
  if (interstitial_due(show_even_ad, every)) Loadinggg();
  ++show_even_ad;

  if (diaCalled) return;
  missionstart_ZR61::again = true;
  diaCalled = true;
  ClearUI();
  TimeManager_ZR61::isGamePaused = true;
  success->set_active(true);
  GameControls->set_active(false);
  timebg->set_active(false);
  btn_Paused->set_active(false);
  ShowAdd();
  set_clock(0);
}

void PanelsHandler_ZR61::Dia_Failed() {
  // Once an outcome is recorded, a later call skips the dialog, the sounds and the interstitial,
  // and only reaches the delayed buttons below.
  if (!diaCalled) {
    ScreenAds::showBanner2();
    ScreenAds::showBigBanner();
    ScreenAds::hideBanner();
    Loadinggg();
    diaCalled = true;
    TimeManager_ZR61::isGamePaused = true;
    play_on_own_source(lvlfail);
    timebg->set_active(false);
    GameControls->set_active(false);
    failed->set_active(true);
    play_on_main_camera(lvlfail);
    ShowAdd();
    missionstart_ZR61::again = true;
    ClearUI();
    set_clock(0);
  }
  delayed_buttons();
}

// Opens without testing diaCalled, and requests no interstitial of its own; Btn_RestartTUP shows
// one when the player restarts from here.
void PanelsHandler_ZR61::Dia_TimesUp() {
  ScreenAds::showBanner2();
  ScreenAds::hideBanner();
  ScreenAds::showBigBanner();
  missionstart_ZR61::again = true;
  // Time-up is an outcome too: a win or loss still on its way must not open over it.
  diaCalled = true;
  play_on_own_source(lvlfail);
  TimeManager_ZR61::isGamePaused = true;
  set_clock(0);
  timesup->set_active(true);
  GameControls->set_active(false);
  // Besides the stopped clock, the driven car's body is made kinematic, so physics does not move
  // it behind the dialog.
  freeze_player_vehicle();
  play_on_main_camera(lvlfail);
  timebg->set_active(false);
  btn_Paused->set_active(false);
  ClearUI();
  ShowAdd();
  delayed_buttons();
}

// Neither reads nor sets diaCalled, and leaves the time scale as it finds it. If the clock is
// running, the interstitial requested here falls due while the dialog is up.
void PanelsHandler_ZR61::Dia_GameOver() {
  ScreenAds::showBanner2();
  ScreenAds::showBigBanner();
  ScreenAds::hideBanner();
  Loadinggg();
  missionstart_ZR61::again = true;
  TimeManager_ZR61::isGamePaused = true;
  gameover->set_active(true);
  ShowAdd();
  ClearUI();
  delayed_buttons();
}

// The argument decides only whether the pause dialog is visible. Passing false still stops the
// clock, freezes the vehicle, raises the flags and hides the interface, so a caller that wants
// play to go on must undo those afterwards, as Btn_Resume does.
void PanelsHandler_ZR61::Dia_Paused(bool a) {
  ScreenAds::showBanner2();
  ScreenAds::showBigBanner();
  ScreenAds::hideBanner();
  Loadinggg();
  missionstart_ZR61::again = true;
  timebg->set_active(false);
  set_clock(0);
  freeze_player_vehicle();
  paused->set_active(a);
  ClearUI();
  delayed_buttons();
}

// This offer and the health offer below only swap the play interface for their panel; the clock,
// the pause flags and the vehicle are left alone. That is why GameResume can close either one by
// restoring the interface.
void PanelsHandler_ZR61::Dia_GetNitros() {
  btn_Paused->set_active(false);
  GetMoreNitros->set_active(true);
  timebg->set_active(false);
  ClearUI();
  GameControls->set_active(false);
}

void PanelsHandler_ZR61::Dia_GetHealth() {
  btn_Paused->set_active(false);
  DiagetHealth->set_active(true);
  timebg->set_active(false);
  ClearUI();
  GameControls->set_active(false);
}

void PanelsHandler_ZR61::GameResume() {
  ScreenAds::hideBanner2();
  ScreenAds::hideBigBanner();
  ScreenAds::showBanner();
  GetMoreNitros->set_active(false);
  btn_Paused->set_active(true);
  DiagetHealth->set_active(false);
  timebg->set_active(true);
  ShowUI();
  GameControls->set_active(true);
  zoomSprite->set_active(true);
}

void PanelsHandler_ZR61::ClearUI() {
  btn_Paused->set_active(false);
  timebg->set_active(false);
  GameControls->set_active(false);
}

void PanelsHandler_ZR61::ShowUI() {
  btn_Paused->set_active(true);
  timebg->set_active(true);
  GameControls->set_active(true);
}

// Shows no advertisement: it only hides the pause button.
void PanelsHandler_ZR61::ShowAdd() { btn_Paused->set_active(false); }

// The interstitial waits on the scaled clock: behind a dialog that stopped the time it falls due only after
// play has resumed, or never if the player leaves the scene first.
void PanelsHandler_ZR61::Loadinggg() {
  // The panel stays up until HideLoadingpanellll runs: 3 for the interstitial plus 2 more after
  // it, so 5 on the scaled clock in total.
  Loadingpanelll->set_active(true);
  invoke("showAddd", k_interstitial_delay);
}

void PanelsHandler_ZR61::showAddd() {
  ScreenAds::showAd(ScreenAds::_interstitialOnGpEndId);
  invoke("HideLoadingpanellll", k_loading_panel_after_ad);
}

void PanelsHandler_ZR61::HideLoadingpanellll() { Loadingpanelll->set_active(false); }

// Passes from the directions to the mission dialog, whose start button begins the level through
// missionstart_ZR61::StartMission.
void PanelsHandler_ZR61::PlayGame() {
  DirectionPanal->set_active(false);
  DialogMission->set_active(true);
}

// ---- buttons ----

void PanelsHandler_ZR61::Btn_Resume() {
  ScreenAds::hideBanner2();
  ScreenAds::hideBigBanner();
  ScreenAds::showBanner();
  play_click();
  // Closing the dialog this way also applies the whole paused state again, so the steps that
  // restore the interface, the clock, the vehicle and the flags have to come after it. Moved ahead
  // of this call, they would be overwritten and play would stay stopped.
  Dia_Paused(false);
  ShowUI();
  btn_Paused->set_active(true);
  TimeManager_ZR61::isGamePaused = false;
  set_clock(1);
  release_player_vehicle();
  timebg->set_active(true);
  missionstart_ZR61::again = false;
  GameControls->set_active(true);
}

void PanelsHandler_ZR61::Btn_Restart() {
  HitParkingCar_ZR61::reset_hits();
  play_click();
  set_clock(1);
  restartscene();
}

void PanelsHandler_ZR61::Btn_RestartTUP() {
  ScreenAds::showAd(ScreenAds::_interstitialOnGpEndId);
  HitParkingCar_ZR61::reset_hits();
  play_click();
  // The clock must run again before the delayed restart is queued: time-up left the scale at 0,
  // and the wait of 4 would never elapse.
  set_clock(1);
  invoke("restartscene", k_restart_after_time_up);
}

void PanelsHandler_ZR61::Btn_Next() {
  ScreenAds::hideBigBanner();
  ScreenAds::showBanner();
  ScreenAds::hideBanner2();
  // Hits of this level do not count against the next one.
  HitParkingCar_ZR61::reset_hits();
  // Stores the progress and asks for the level selection scene.
  advance_level(missionstart_ZR61::IsElevated_Game);
  play_click();
}

void PanelsHandler_ZR61::Btn_Main() {
  play_click();
  ScreenAds::hideBigBanner();
  ScreenAds::hideBanner2();
  HitParkingCar_ZR61::reset_hits();
  lp::engine().scenes().load(k_main_menu_index);
}

// Turning down the health offer counts as losing the level, whereas Nitrocross below returns to
// play.
void PanelsHandler_ZR61::cross() {
  play_click();
  DiagetHealth->set_active(false);
  Dia_Failed();
}

void PanelsHandler_ZR61::Nitrocross() {
  play_click();
  GetMoreNitros->set_active(false);
  GameResume();
}

// Reloads whichever scene is current, by its name. Btn_Restart calls it directly and
// Btn_RestartTUP through invoke.
void PanelsHandler_ZR61::restartscene() {
  lp::SceneManager& scenes = lp::engine().scenes();
  scenes.load(scenes.current_name());
}

// Binds members to the names used from outside the class. The strings "showAddd",
// "HideLoadingpanellll" and "restartscene" are also the ones passed to invoke above, so a renamed
// method needs both places changed together. The interstitial count is registered as a static
// field because all instances share it.
void register_panels_handler(lp::Registry& registry) {
  registry.add<PanelsHandler_ZR61>("PanelsHandler_ZR61")
      .static_field("show_even_ad", &PanelsHandler_ZR61::show_even_ad)
      .field("success", &PanelsHandler_ZR61::success)
      .field("failed", &PanelsHandler_ZR61::failed)
      .field("timesup", &PanelsHandler_ZR61::timesup)
      .field("gameover", &PanelsHandler_ZR61::gameover)
      .field("paused", &PanelsHandler_ZR61::paused)
      .field("GetMoreNitros", &PanelsHandler_ZR61::GetMoreNitros)
      .field("DiagetHealth", &PanelsHandler_ZR61::DiagetHealth)
      .field("DirectionPanal", &PanelsHandler_ZR61::DirectionPanal)
      .field("DialogMission", &PanelsHandler_ZR61::DialogMission)
      .field("Loadingpanelll", &PanelsHandler_ZR61::Loadingpanelll)
      .field("Victoryanimation_panel", &PanelsHandler_ZR61::Victoryanimation_panel)
      .field("btn_Paused", &PanelsHandler_ZR61::btn_Paused)
      .field("timebg", &PanelsHandler_ZR61::timebg)
      .field("GameControls", &PanelsHandler_ZR61::GameControls)
      .field("zoomSprite", &PanelsHandler_ZR61::zoomSprite)
      .field("finalTime", &PanelsHandler_ZR61::finalTime)
      .field("lvlfail", &PanelsHandler_ZR61::lvlfail)
      .field("buttonSound", &PanelsHandler_ZR61::buttonSound)
      .field("diaCalled", &PanelsHandler_ZR61::diaCalled)
      .field("mtime", &PanelsHandler_ZR61::mtime)
      .field("timeGame", &PanelsHandler_ZR61::timeGame)
      .field("outerr", &PanelsHandler_ZR61::outerr)
      .method("Dia_Success", &PanelsHandler_ZR61::Dia_Success)
      .method("Dia_Failed", &PanelsHandler_ZR61::Dia_Failed)
      .method("Dia_TimesUp", &PanelsHandler_ZR61::Dia_TimesUp)
      .method("Dia_GameOver", &PanelsHandler_ZR61::Dia_GameOver)
      .method("Dia_Paused", &PanelsHandler_ZR61::Dia_Paused)
      .method("Dia_GetNitros", &PanelsHandler_ZR61::Dia_GetNitros)
      .method("Dia_GetHealth", &PanelsHandler_ZR61::Dia_GetHealth)
      .method("GameResume", &PanelsHandler_ZR61::GameResume)
      .method("ClearUI", &PanelsHandler_ZR61::ClearUI)
      .method("ShowUI", &PanelsHandler_ZR61::ShowUI)
      .method("ShowAdd", &PanelsHandler_ZR61::ShowAdd)
      .method("Loadinggg", &PanelsHandler_ZR61::Loadinggg)
      .method("showAddd", &PanelsHandler_ZR61::showAddd)
      .method("HideLoadingpanellll", &PanelsHandler_ZR61::HideLoadingpanellll)
      .method("PlayGame", &PanelsHandler_ZR61::PlayGame)
      .method("Btn_Resume", &PanelsHandler_ZR61::Btn_Resume)
      .method("Btn_Restart", &PanelsHandler_ZR61::Btn_Restart)
      .method("Btn_RestartTUP", &PanelsHandler_ZR61::Btn_RestartTUP)
      .method("Btn_Next", &PanelsHandler_ZR61::Btn_Next)
      .method("Btn_Main", &PanelsHandler_ZR61::Btn_Main)
      .method("cross", &PanelsHandler_ZR61::cross)
      .method("Nitrocross", &PanelsHandler_ZR61::Nitrocross)
      .method("restartscene", &PanelsHandler_ZR61::restartscene);
}

}  // namespace liftpark
