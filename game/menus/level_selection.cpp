/*
 * Shows the level lists, unlocks entries up to the stored numbers and takes the player on to
 * gameplay. on_start reads the numbers that on_update then applies each frame. A choice is written
 * to the settings before the gameplay scene is loaded, after either a short or a long wait; the
 * setting read by start_long_wait picks the route, and a true result means that its routine now
 * does the loading.
 */
#include "game/menus/level_selection.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/screen_ads.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/state/stored_keys.hpp"
#include "services/analytics/analytics.hpp"

namespace liftpark {

// Static, so the name belongs to no single screen object and outlives the scene that set it.
std::string LevelSelection_ZR61::levelLoaded;

namespace {

constexpr const char* k_gameplay = "GamePlay_ZR61";
constexpr double k_short_wait = 0.1;
// This is the wait used by delay10seconds: 3 s, whatever the routine's name says.
constexpr double k_long_wait = 3;

void show(const lp::Ref<lp::GameObject>& object, bool on) {
  if (object) object->set_active(on);
}

}  // namespace

void LevelSelection_ZR61::on_start() {
  services::Analytics::current().log_event("LevelSelection", "LevelSelection", "1");
  ScreenAds::hideBigBanner();
  ScreenAds::hideBanner2();
  ScreenAds::showBanner();
  // A dialog may have stopped game time before the player came back here; the waits below run on it.
  lp::engine().clock().set_time_scale(1);
  // Picks which list is visible; exactly one of the two is switched on.
  const bool elevated = missionstart_ZR61::IsElevated_Game;
  show(Elevated_Game_Contents, elevated);
  show(MegaRamp_Game_Contents, !elevated);
  lp::Settings& settings = lp::engine().settings();
  // With nothing stored the number is 0, so on_update passes 1 to unlock; a stored 4 gives 5.
  levelOpen = settings.get_int(keys::level_number, 0);
  lp::log::info("Opened Levels{}", levelOpen);
  levelOpen2 = settings.get_int(keys::level_numberMR, 0);
  lp::log::info("Opened Levels{}", levelOpen2);
}

void LevelSelection_ZR61::on_update() {
  if (lp::engine().input().key_up(lp::Key::Escape)) {
    // The click plays on every release of the key, even when back_key_leaves_screen then keeps the
    // player here.
    play_screen_click(*this, buttonSound);
    if (back_key_leaves_screen()) lp::engine().scenes().load_relative(-1);
  }
  // Both lists unlock whichever one is shown, up to and including the stored number (taken wide, so the
  // highest int cannot overflow); a number past the end of a list unlocks all of it.
  m_elevated.unlock(levelsContent, levelOpen + 1LL);
  m_ramp.unlock(levelsContentMR, levelOpen2 + 1LL);
}

void LevelSelection_ZR61::choose_level(const char* key, int num) {
  ScreenAds::hideBanner();
  ScreenAds::showBanner2();
  ScreenAds::showBigBanner();
  play_screen_click(*this, buttonSound);
  OnLoading();
  lp::Settings& settings = lp::engine().settings();
  // The number has to be stored before either wait begins, since both routes load the scene
  // without passing it along.
  settings.set_int(key, num);
  lp::log::info("select level={}", settings.get_int(key, 0));
  // Returning here keeps the short route from loading the scene too. It also leaves `lodingminiad`
  // as it was, because only the short route hides it.
  if (start_long_wait()) return;
  lp::log::info("HBB level");
  show(lodingminiad, false);
  // Invoked by name, so the string must match the method registered below.
  invoke("LoadSceneGamePlay", k_short_wait);
}

bool LevelSelection_ZR61::start_long_wait() {
  // Only a stored 1 selects the long wait; a missing setting reads as 0 and takes the short route.
  if (lp::engine().settings().get_int(keys::EnableDelayForLevelSelectionLoadingPanel, 0) != 1) return false;
  lp::log::info("InDelayy");
  lp::log::info("SBB level");
  start_routine("delay10seconds");
  return true;
}

void LevelSelection_ZR61::LevelSelect(int num) { choose_level(keys::level_number, num); }

void LevelSelection_ZR61::LevelSelectMR(int num) { choose_level(keys::level_numberMR, num); }

// A locked entry stores the number it has just read: the gameplay scene sets up the highest unlocked level.
void LevelSelection_ZR61::LevelSelectForLockbtn() {
  // If nothing has been stored yet, this writes 0.
  choose_level(keys::level_number, lp::engine().settings().get_int(keys::level_number, 0));
}

void LevelSelection_ZR61::LevelSelectForLockbtnMR() {
  choose_level(keys::level_numberMR, lp::engine().settings().get_int(keys::level_numberMR, 0));
}

void LevelSelection_ZR61::ChangeScene(std::string sceneName) {
  play_screen_click(*this, buttonSound);
  OnLoading();
  // Set before the route is chosen, so it holds the given name even when the long wait loads the
  // fixed gameplay scene instead.
  levelLoaded = std::move(sceneName);
  // With the long wait the gameplay scene loads whatever name was given; the scenes pass only that one.
  if (start_long_wait()) return;
  lp::log::info("HBB level");
  show(lodingminiad, false);
  // Unlike choose_level, the short route here loads at once, without the 0.1 s wait.
  lp::engine().scenes().load(levelLoaded);
}

void LevelSelection_ZR61::OnBtnBack() {
  play_screen_click(*this, buttonSound);
  lp::engine().scenes().load_relative(-1);
}

void LevelSelection_ZR61::OnLoading() {
  // A missing panel is only logged, and the caller carries on towards its scene load.
  if (loading)
    loading->set_active(true);
  else
    lp::log::warn("LevelSelection_ZR61 on '{}': loading is not set", game_object().path());
}

void LevelSelection_ZR61::LoadSceneGamePlay() { lp::engine().scenes().load(k_gameplay); }

// The wait runs on game time, which on_start has set to normal speed; at a time scale of 0 it
// would not end.
lp::Routine LevelSelection_ZR61::delay10seconds() {
  co_await wait(k_long_wait);
  lp::log::info("HBB level");
  lp::engine().scenes().load(k_gameplay);
}

// invoke and start_routine find their targets through these names, so a rename must be made in
// both places. `lodingminiad` may stay unset, as show() skips an empty reference.
void register_level_selection(lp::Registry& registry) {
  registry.add<LevelSelection_ZR61>("LevelSelection_ZR61")
      .static_field("levelLoaded", &LevelSelection_ZR61::levelLoaded)
      .field("buttonSound", &LevelSelection_ZR61::buttonSound)
      .field("loading", &LevelSelection_ZR61::loading)
      .required()
      .field("lodingminiad", &LevelSelection_ZR61::lodingminiad)
      .field("Elevated_Game_Contents", &LevelSelection_ZR61::Elevated_Game_Contents)
      .required()
      .field("MegaRamp_Game_Contents", &LevelSelection_ZR61::MegaRamp_Game_Contents)
      .required()
      .field("levelsContent", &LevelSelection_ZR61::levelsContent)
      .field("levelsContentMR", &LevelSelection_ZR61::levelsContentMR)
      .field("levelOpen", &LevelSelection_ZR61::levelOpen)
      .field("levelOpen2", &LevelSelection_ZR61::levelOpen2)
      .method("LevelSelect", &LevelSelection_ZR61::LevelSelect)
      .method("LevelSelectMR", &LevelSelection_ZR61::LevelSelectMR)
      .method("LevelSelectForLockbtn", &LevelSelection_ZR61::LevelSelectForLockbtn)
      .method("LevelSelectForLockbtnMR", &LevelSelection_ZR61::LevelSelectForLockbtnMR)
      .method("ChangeScene", &LevelSelection_ZR61::ChangeScene)
      .method("OnBtnBack", &LevelSelection_ZR61::OnBtnBack)
      .method("OnLoading", &LevelSelection_ZR61::OnLoading)
      .method("LoadSceneGamePlay", &LevelSelection_ZR61::LoadSceneGamePlay)
      .routine("delay10seconds", &LevelSelection_ZR61::delay10seconds);
}

}  // namespace liftpark
