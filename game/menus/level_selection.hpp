#pragma once
// The level selection screen ("LevelSelection_ZR61"): the level list of the current mode, unlocked up to the
// stored level number of each mode. Choosing a level stores its number and loads the gameplay scene behind a
// loading panel, which covers the screen and takes the pointer so that a second press schedules nothing. A
// locked entry's lock marker is a button too: it keeps the stored number, so the gameplay scene sets up the
// highest unlocked level.

#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "game/menus/selection_entries.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

class LevelSelection_ZR61 : public lp::Behaviour {
 public:
  /** The scene ChangeScene was last asked to load. */
  static std::string levelLoaded;

  /** Clip name of every button press and the Escape key, played on this object's audio source. */
  std::string buttonSound;
  /** Shown as soon as a level or scene is chosen. */
  lp::Ref<lp::GameObject> loading;
  /** A small ad panel of the loading screen, hidden when the gameplay scene loads without the long wait. */
  lp::Ref<lp::GameObject> lodingminiad;
  lp::Ref<lp::GameObject> Elevated_Game_Contents, MegaRamp_Game_Contents;
  /** Entry i is level i: a button on each, the number label its child 0, the lock marker its child 1. */
  std::vector<lp::Ref<lp::GameObject>> levelsContent, levelsContentMR;
  /** The highest unlocked Elevated and Ramp level, read when the screen starts. */
  int levelOpen = 0;
  int levelOpen2 = 0;

  void LevelSelect(int num);
  void LevelSelectMR(int num);
  void LevelSelectForLockbtn();
  void LevelSelectForLockbtnMR();
  void ChangeScene(std::string sceneName);
  void OnBtnBack();

  void OnLoading();
  void LoadSceneGamePlay();
  /** Waits 3 s of game time, then loads the gameplay scene. */
  lp::Routine delay10seconds();

  void on_start() override;
  void on_update() override;

 private:
  void choose_level(const char* key, int num);
  /** The delay setting's branch; false when the gameplay scene is to load without the long wait. */
  bool start_long_wait();

  EntryUnlocker m_elevated{"LevelSelection_ZR61.levelsContent", 1, UnlockFlag::Enabled};
  EntryUnlocker m_ramp{"LevelSelection_ZR61.levelsContentMR", 1, UnlockFlag::Enabled};
};

void register_level_selection(lp::Registry& registry);

}  // namespace liftpark
