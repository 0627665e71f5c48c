// The selection screens' entries: faulty entries of a list still leave the rest unlocking, each fault named
// once; the content check names the same faults in a scene; and the level selection's loading panel takes
// the pointer, so that a second press while the gameplay scene loads chooses nothing.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/settings.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/button.hpp"
#include "engine/platform/log.hpp"
#include "game/menus/level_selection.hpp"
#include "game/menus/menu_checks.hpp"
#include "game/menus/mission_selection.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

constexpr double k_frame = 1.0 / 60;

class SelectionEntries : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Progress is kept in memory, so the levels these tests unlock depend on the keys they set
    // themselves and not on a settings file left by an earlier run.
    m_engine.set_settings(lp::Settings::in_memory());
  }

  /** An entry as the scenes build it: a button switched off, a label, a lock marker shown. */
  lp::GameObject& entry(lp::GameObject& parent, const std::string& name, int children) {
    lp::GameObject& e = m_engine.create_object(name, &parent);
    // Starting switched off is what gives the later checks their meaning: an enabled button can
    // only have been opened by the screen.
    e.add_component<lp::Button>()->set_enabled(false);
    // With `children` 0 the entry is bare, with 1 it has only "Number", with 2 it has "Number" and
    // "Lock". The screens find the marker by its position and not its name: the level selection
    // reads child 1, the mission selection child 0, so there the child named "Number" serves as
    // the marker.
    for (int i = 0; i < children; ++i) m_engine.create_object(i == 0 ? "Number" : "Lock", &e);
    return e;
  }
};

TEST_F(SelectionEntries, FaultyLevelEntriesAreNamedOnceAndTheRestStillUnlock) {
  lp::GameObject& screen = m_engine.create_object("LevelSelection");
  screen.add_component<lp::AudioSource>();
  lp::GameObject& list = m_engine.create_object("Levels");
  auto* levels = screen.add_component<LevelSelection_ZR61>();
  lp::GameObject& whole = entry(list, "Level1", 2);
  lp::GameObject& no_marker = entry(list, "Level2", 1);
  lp::GameObject& after = entry(list, "Level4", 2);
  lp::GameObject& locked = entry(list, "Level5", 2);
  // Slots count from 0 while names count from 1, so Level4 sits in slot 3. The empty slot 2 lies
  // before it on purpose: if the unlocking stopped at the first fault, Level4 would stay locked.
  levels->levelsContent = {&whole, &no_marker, nullptr, &after, &locked};
  levels->loading = &m_engine.create_object("loading");
  levels->Elevated_Game_Contents = &list;
  levels->MegaRamp_Game_Contents = &m_engine.create_object("Ramp");
  // The stored number is the highest open slot: 3 opens slots 0 to 3, and Level5 in slot 4 stays
  // locked.
  m_engine.settings().set_int("level_number", 3);

  // Several frames run so that a fault reported anew in each frame would push the counts below
  // above 1.
  frames(5);
  struct Case {
    lp::GameObject* entry;
    bool unlocked;
  };
  for (const Case& c : {Case{&whole, true}, Case{&no_marker, true}, Case{&after, true}, Case{&locked, false}}) {
    SCOPED_TRACE(c.entry->name());
    EXPECT_EQ(c.entry->get_component<lp::Button>()->enabled(), c.unlocked);
    // Level2 was built without a second child, so only its button is checked.
    if (lp::GameObject* marker = c.entry->child(1)) {
      EXPECT_EQ(marker->active_self(), !c.unlocked);
    }
  }
  EXPECT_EQ(lp::log::count_containing(
                "field 'LevelSelection_ZR61.levelsContent[1]': entry 'Levels/Level2' has no lock marker "
                "(child 1); its button still unlocks"),
            1u);
  EXPECT_EQ(lp::log::count_containing("field 'LevelSelection_ZR61.levelsContent[2]': empty slot, skipped"), 1u);
  EXPECT_EQ(lp::log::count_containing("levelsContent[4]"), 0u) << "a locked entry is not looked at";

  // The content check names the same two entries, and what the scene's entries lack besides.
  const std::vector<std::string> faults = check_selection_screens(m_engine.roots());
  // Counts the faults that contain the text, so that comparing with 1 catches a fault listed twice
  // as well as one left out.
  auto names = [&](const std::string& text) {
    return std::count_if(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(text) != f.npos; });
  };
  EXPECT_EQ(names("object 'LevelSelection': field 'LevelSelection_ZR61.levelsContent[1]': entry 'Levels/Level2' has "
                  "no lock marker"),
            1);
  EXPECT_EQ(names("field 'LevelSelection_ZR61.levelsContent[2]': empty slot, skipped"), 1);
  EXPECT_EQ(names("field 'LevelSelection_ZR61.levelsContent': holds 5 entries, one per level needs 70"), 1);
  // A level entry must pass its own slot number, so Level4 has to call with 3. The entries built
  // here have no click calls at all, which is why even the otherwise whole ones are faulty to the
  // content check.
  EXPECT_EQ(names("field 'LevelSelection_ZR61.levelsContent[3]': entry 'Levels/Level4' does not call LevelSelect "
                  "with 3"),
            1);
  EXPECT_EQ(names("the lock marker 'Levels/Level4/Lock' has no Button that calls LevelSelectForLockbtn"), 1);
  EXPECT_EQ(names("field 'LevelSelection_ZR61.loading': 'loading' is no button over the whole screen"), 1);
}

TEST_F(SelectionEntries, FaultyMissionEntriesAreNamedOnceAndTheRestStillUnlock) {
  lp::GameObject& screen = m_engine.create_object("MissionSelection");
  lp::GameObject& list = m_engine.create_object("Missions");
  auto* missions = screen.add_component<MissionOneSelection_ZR61>();
  lp::GameObject& no_marker = entry(list, "Mission1", 0);
  lp::GameObject& after = entry(list, "Mission3", 1);
  // Missions are opened through `interactable`, not through the enabled flag that the level
  // entries use, so this is the flag that has to start out false.
  for (lp::GameObject* e : {&no_marker, &after}) e->get_component<lp::Button>()->interactable = false;
  missions->levelsContent = {&no_marker, nullptr, &after};
  missions->loading = &m_engine.create_object("loading");
  missions->Loadingpanelll = &m_engine.create_object("Loadingpanelll");
  // 4 lies beyond the last slot, 2, so both real entries must open and the list must not be read
  // past its end.
  m_engine.settings().set_int("MissionOpen", 4);

  frames(5);
  EXPECT_TRUE(no_marker.get_component<lp::Button>()->interactable);
  EXPECT_TRUE(after.get_component<lp::Button>()->interactable);
  EXPECT_FALSE(after.child(0)->active_self());
  EXPECT_EQ(
      lp::log::count_containing("MissionOneSelection_ZR61.levelsContent[0]': entry 'Missions/Mission1' has no lock "
                                "marker (child 0)"),
      1u);
  EXPECT_EQ(lp::log::count_containing("MissionOneSelection_ZR61.levelsContent[1]': empty slot, skipped"), 1u);
  const std::vector<std::string> faults = check_selection_screens(m_engine.roots());
  // Stops the test when the number differs, because the next line reads faults[3]. The handlers of
  // the mission entries are numbered from 1: slot 2 needs OnBtnLevel3.
  ASSERT_EQ(faults.size(), 4u) << ::testing::PrintToString(faults);
  EXPECT_NE(faults[3].find("entry 'Missions/Mission3' does not call OnBtnLevel3"), std::string::npos);
}

/** The game's own level selection scene, loaded from its content. */
class LevelSelectionScene : public SelectionEntries {
 protected:
  void SetUp() override {
    SelectionEntries::SetUp();
    m_engine.scenes().set_build_list(
        {"StartUp", "MainMenu", "MissionSelection", "LevelSelection_ZR61", "GamePlay_ZR61"});
    m_engine.scenes().set_source(&m_files);
  }
  // Throws with the path instead of returning null, so a renamed object in the content fails the
  // test by name.
  lp::GameObject& object(const std::string& path) {
    lp::GameObject* o = lp::find_path(m_engine.roots(), path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  lp::SceneFiles m_files{LP_CONTENT_DIR, lp::Registry::global()};
};

TEST_F(LevelSelectionScene, TheGameScenesKeepTheSelectionRules) {
  for (const char* scene : {"MissionSelection", "LevelSelection_ZR61"}) {
    SCOPED_TRACE(scene);
    std::vector<std::unique_ptr<lp::GameObject>> roots;
    std::vector<std::string> errors;
    // The scene is built into a local list and never run, so the check sees the content as stored,
    // before a behaviour has changed it.
    m_files.build(scene, roots, errors);
    // The streamed text is evaluated only when the assertion fails, so `front()` is not called on
    // an empty list.
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(check_selection_screens(roots), std::vector<std::string>{});
  }
}

TEST_F(LevelSelectionScene, TheLoadingPanelTakesThePointerSoASecondPressChoosesNothing) {
  // 5 opens slots 0 to 5, that is Level1 to Level6. Level4 is therefore open and Level9 locked,
  // and choosing Level4 must visibly change the stored number from 5 to 3.
  m_engine.settings().set_int("level_number", 5);
  missionstart_ZR61::IsElevated_Game = true;
  m_engine.scenes().load("LevelSelection_ZR61");
  frames(3);
  // This reference belongs to the loaded scene and is good only until the next load, so it is
  // taken after the frames above and not used after the hand-over below.
  const lp::GameObject& canvas = object("Canvas");
  const lp::Vec2 size{1280, 720};
  auto middle = [&](const std::string& path) {
    const lp::Rect r = lp::ui_rect(object(path), size);
    return r.min + r.size * 0.5f;
  };
  const std::string levels = "Canvas/Elevated_Game_Contents/Levels/";
  // Before the press each open entry, and each locked entry's lock, is what a finger there presses.
  EXPECT_EQ(lp::ui_hit(canvas, middle(levels + "Level4"), size), &object(levels + "Level4"));
  EXPECT_EQ(lp::ui_hit(canvas, middle(levels + "Level9"), size), &object(levels + "Level9/Lock"));

  // No frame runs between the first press and the second ones. The panel must therefore cover the
  // screen within the click itself, not one update later.
  lp::UiPointers pointers;
  pointers.down(canvas, 0, middle(levels + "Level4"), size);
  ASSERT_TRUE(pointers.up(canvas, 0, middle(levels + "Level4"), size));
  EXPECT_EQ(m_engine.settings().get_int("level_number"), 3);
  EXPECT_TRUE(object("Canvas/loading").active_in_hierarchy());

  // A second finger on another entry, or on the back button, meets the loading panel.
  for (const std::string& path : {levels + "Level2", levels + "Level9", std::string("Canvas/Back")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(lp::ui_hit(canvas, middle(path), size), &object("Canvas/loading"));
    // What the release returns is left unchecked, since the panel is itself a button and may take
    // the press. What counts is that the stored level and the log stay as they were.
    pointers.down(canvas, 1, middle(path), size);
    pointers.up(canvas, 1, middle(path), size);
  }
  EXPECT_EQ(m_engine.settings().get_int("level_number"), 3);
  // The log is counted too, because a second choice of the same level would leave the stored
  // number unchanged.
  EXPECT_EQ(lp::log::count_containing("select level="), 1u);
  // Seven frames are about 0.117 s; six would be 0.1 s exactly, with no frame to spare for the
  // load.
  frames(7);  // past the 0.1 s wait
  EXPECT_EQ(m_engine.scenes().current_name(), "GamePlay_ZR61");
  EXPECT_EQ(lp::log::count_containing("scene 'GamePlay_ZR61' loaded"), 1u);
}

TEST_F(LevelSelectionScene, EveryEntryAndButtonFitsTheScreenApartFromTheOthers) {
  struct Screen {
    const char* scene;
    const char* shown;  // the group whose entries are on screen
  };
  // The level selection appears twice because its two groups are alternatives: entries are
  // compared within one group, never across both.
  const Screen screens[] = {{"MissionSelection", "Canvas/Missions"},
                            {"LevelSelection_ZR61", "Canvas/Elevated_Game_Contents/Levels"},
                            {"LevelSelection_ZR61", "Canvas/MegaRamp_Game_Contents/Levels"}};
  for (const Screen& screen : screens) {
    std::vector<std::unique_ptr<lp::GameObject>> roots;
    std::vector<std::string> errors;
    m_files.build(screen.scene, roots, errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    const lp::GameObject* canvas = lp::find_path(roots, "Canvas");
    const lp::GameObject* group = lp::find_path(roots, screen.shown);
    ASSERT_TRUE(canvas && group);
    std::vector<const lp::GameObject*> buttons;
    for (const auto& entry : group->children()) buttons.push_back(entry.get());
    // A screen without one of these buttons is accepted; the missing one is just left out of the
    // comparison.
    for (const char* path : {"Canvas/Back", "Canvas/Continue"})
      if (const lp::GameObject* b = lp::find_path(roots, path)) buttons.push_back(b);
    for (const lp::Vec2 window : {lp::Vec2{1280, 720}, lp::Vec2{1920, 1080}}) {
      SCOPED_TRACE(::testing::Message() << screen.shown << " at " << window.x << "x" << window.y);
      // Sizes and gaps are in canvas units, so the window is converted first and the same limit of
      // 4 holds for both windows.
      const lp::Vec2 size = canvas->get_component<lp::Canvas>()->size_for_screen(window);
      const lp::Rect whole{{0, 0}, size};
      std::vector<lp::Rect> rects;
      for (const lp::GameObject* b : buttons) {
        const lp::Rect r = lp::ui_rect(*b, size);
        EXPECT_TRUE(whole.contains(r.min) && whole.contains(r.max())) << b->path() << " leaves the screen";
        // A finger's width apart at least: a 720-line screen's 4 canvas units.
        for (std::size_t i = 0; i < rects.size(); ++i) {
          // One side with a gap of 4 is enough. If this button spans x 100 to 200, a neighbour
          // starting at 204 passes, while one starting at 203 must be clear of it vertically.
          const bool apart = r.min.x >= rects[i].max().x + 4 || rects[i].min.x >= r.max().x + 4 ||
                             r.min.y >= rects[i].max().y + 4 || rects[i].min.y >= r.max().y + 4;
          EXPECT_TRUE(apart) << b->path() << " touches " << buttons[i]->path();
        }
        // Added only after the comparison, so a button never meets itself and each pair is tested
        // once. The order matches `buttons`, which lets the message above name the neighbour by
        // the same index.
        rects.push_back(r);
      }
    }
  }
}

}  // namespace
}  // namespace liftpark::test
