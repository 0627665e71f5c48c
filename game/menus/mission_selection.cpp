/*
 * Drives the mission list: on_start raises the loading panel and brings the stored mission count
 * into range, and on_update unlocks that many entries each frame. The entry handlers choose the
 * mode and show the loading object, while the load of the level selection itself sits in
 * PlayerModeS. A timed chain, Loadinggg to showAddd to HideLoadingpanellll, keeps the panel up
 * around the ad request. MissionOpen and the mode flag are static and so survive the scene change.
 */
#include "game/menus/mission_selection.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/screen_ads.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/state/stored_keys.hpp"
#include "services/analytics/analytics.hpp"

namespace liftpark {

int MissionOneSelection_ZR61::MissionOpen = 0;

namespace {

constexpr double k_interstitial_after_start = 1.5;
// Counted from the moment showAddd runs, so the panel comes down 1.5 + 1 = 2.5 s after the start.
constexpr double k_panel_after_interstitial = 1;
constexpr int k_main_menu_index = 1;
constexpr const char* k_level_selection = "LevelSelection_ZR61";

}  // namespace

void MissionOneSelection_ZR61::on_start() {
  Loadinggg();
  services::Analytics::current().log_event("MissionSelection", "MissionSelection", "1");
  lp::Settings& settings = lp::engine().settings();
  // Stored back in two steps, so the key holds a count from 1 to 5 from the first visit on.
  if (settings.get_int(keys::MissionOpen, 0) <= 1) settings.set_int(keys::MissionOpen, 1);
  // Reads the key again after the lower bound was stored. Between them the two steps turn 0 into
  // 1, leave 3 alone and turn 9 into 5.
  if (settings.get_int(keys::MissionOpen, 0) >= 5) settings.set_int(keys::MissionOpen, 5);
  MissionOpen = settings.get_int(keys::MissionOpen, 1);
  lp::log::info("mission-open:{}", MissionOpen);
}

void MissionOneSelection_ZR61::on_update() {
  // Runs every frame, so a higher MissionOpen shows at once; a lower one locks nothing again. A
  // count of 5 is fine with four entries, as the unlocker stops at the end of the list.
  m_unlocker.unlock(levelsContent, MissionOpen);
  // Acts on release, while the main menu opens its exit dialog on key down, so the press that
  // leaves this screen does not also count as a new press there. Off the phone the click still
  // sounds but the screen stays.
  if (!lp::engine().input().key_up(lp::Key::Escape)) return;
  play_screen_click(*this, buttonSound);
  if (back_key_leaves_screen()) lp::engine().scenes().load(k_main_menu_index);
}

void MissionOneSelection_ZR61::OnBtnLevel1() {
  missionstart_ZR61::IsElevated_Game = true;
  play_screen_click(*this, buttonSound);
  OnLoading();
}

// The Ramp entry alone plays no click.
void MissionOneSelection_ZR61::OnBtnLevel2() {
  missionstart_ZR61::IsElevated_Game = false;
  OnLoading();
}

void MissionOneSelection_ZR61::OnBtnLevel3() {
  play_screen_click(*this, buttonSound);
  OnLoading();
}

void MissionOneSelection_ZR61::OnBtnLevel4() {
  play_screen_click(*this, buttonSound);
  OnLoading();
}

// Loads by scene name, so it does not depend on the build order as the back button does.
void MissionOneSelection_ZR61::PlayerModeS() { lp::engine().scenes().load(k_level_selection); }

void MissionOneSelection_ZR61::GameModeS() { ScreenAds::showAd(ScreenAds::_SingleVSMultiplayerId); }

void MissionOneSelection_ZR61::OnBtnBack() {
  play_screen_click(*this, buttonSound);
  // Reaches the main menu only while that scene comes directly before this one in the build order;
  // the Escape key uses the fixed index instead.
  lp::engine().scenes().load_relative(-1);
}

// Both waits run on game time: the main menu's consent panel sets it running before Play reaches here.
void MissionOneSelection_ZR61::Loadinggg() {
  if (Loadingpanelll) Loadingpanelll->set_active(true);
  // The method is given by name, so the string must stay the same as the one registered below.
  invoke("showAddd", k_interstitial_after_start);
}

void MissionOneSelection_ZR61::showAddd() {
  ScreenAds::showAd(ScreenAds::_interstitialOnGpEndId);
  // Scheduled whatever comes of the ad request, so the panel also goes away when no ad appears.
  invoke("HideLoadingpanellll", k_panel_after_interstitial);
}

void MissionOneSelection_ZR61::HideLoadingpanellll() {
  if (Loadingpanelll) Loadingpanelll->set_active(false);
}

void MissionOneSelection_ZR61::OnLoading() {
  if (loading)
    loading->set_active(true);
  else
    lp::log::warn("MissionOneSelection_ZR61 on '{}': loading is not set", game_object().path());
}

void register_mission_selection(lp::Registry& registry) {
  registry.add<MissionOneSelection_ZR61>("MissionOneSelection_ZR61")
      .static_field("MissionOpen", &MissionOneSelection_ZR61::MissionOpen)
      .field("loading", &MissionOneSelection_ZR61::loading)
      .required()
      .field("buttonSound", &MissionOneSelection_ZR61::buttonSound)
      .field("levelsContent", &MissionOneSelection_ZR61::levelsContent)
      .field("Loadingpanelll", &MissionOneSelection_ZR61::Loadingpanelll)
      .required()
      .method("OnBtnLevel1", &MissionOneSelection_ZR61::OnBtnLevel1)
      .method("OnBtnLevel2", &MissionOneSelection_ZR61::OnBtnLevel2)
      .method("OnBtnLevel3", &MissionOneSelection_ZR61::OnBtnLevel3)
      .method("OnBtnLevel4", &MissionOneSelection_ZR61::OnBtnLevel4)
      .method("PlayerModeS", &MissionOneSelection_ZR61::PlayerModeS)
      .method("GameModeS", &MissionOneSelection_ZR61::GameModeS)
      .method("OnBtnBack", &MissionOneSelection_ZR61::OnBtnBack)
      .method("Loadinggg", &MissionOneSelection_ZR61::Loadinggg)
      .method("showAddd", &MissionOneSelection_ZR61::showAddd)
      .method("HideLoadingpanellll", &MissionOneSelection_ZR61::HideLoadingpanellll)
      .method("OnLoading", &MissionOneSelection_ZR61::OnLoading);
}

}  // namespace liftpark
