#pragma once
// The mission selection screen, after the main menu: four mission entries, as many unlocked as the stored
// mission count allows. The first entry plays Elevated levels, the second Ramp levels, the third and fourth
// keep the mode chosen before; each entry's button then moves on to the level selection. While the screen
// starts, a loading panel covers it for 2.5 s of game time with the start-up interstitial requested behind.

#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "game/menus/selection_entries.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

class MissionOneSelection_ZR61 : public lp::Behaviour {
 public:
  /** Unlocked mission entries: 0 until the screen first starts, then the stored "MissionOpen", 1 to 5. */
  static int MissionOpen;

  /** Shown when a mission entry is pressed; the scene change ends it. */
  lp::Ref<lp::GameObject> loading;
  /** Clip name of the button presses and the Escape key, played on this object's audio source. */
  std::string buttonSound;
  /** The mission entries, entry 0 first: a button on each, the lock marker its child 0. */
  std::vector<lp::Ref<lp::GameObject>> levelsContent;
  /** Up while the start-up interstitial is requested. */
  lp::Ref<lp::GameObject> Loadingpanelll;

  void OnBtnLevel1();
  void OnBtnLevel2();
  void OnBtnLevel3();
  void OnBtnLevel4();
  void PlayerModeS();
  void GameModeS();
  void OnBtnBack();

  void Loadinggg();
  void showAddd();
  void HideLoadingpanellll();
  void OnLoading();

  void on_start() override;
  void on_update() override;

 private:
  EntryUnlocker m_unlocker{"MissionOneSelection_ZR61.levelsContent", 0, UnlockFlag::Interactable};
};

void register_mission_selection(lp::Registry& registry);

}  // namespace liftpark
