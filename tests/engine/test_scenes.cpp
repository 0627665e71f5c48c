// Scene loads through the build list: when they complete, what goes and what stays, and bad requests.

#include "tests/engine/core_test_support.hpp"

namespace lp::test {
namespace {

using Lines = std::vector<std::string>;

/** Builds each scene from a list of root names, each root with a recorder labelled like the object. */
class FakeScenes final : public SceneSource {
 public:
  // Root names per scene, in the order build() creates them. A test has to enter each scene it
  // expects to load, because build() looks it up with at(), which throws std::out_of_range for a
  // missing one.
  std::map<std::string, std::vector<std::string>, std::less<>> scenes;
  // While this is not empty, build() hands the errors over and adds no roots, so every load fails
  // until the test clears it.
  std::vector<std::string> errors_to_report;
  // Tested before errors_to_report, so the throw wins when both are set.
  bool throw_instead = false;
  // Counts attempts, not successes: it goes up before build() can throw or report errors.
  int builds = 0;
  std::function<void(TestRecorder&)> prepare;  // run on each root's recorder as it is built

  // Ends in one of three ways: it throws, it fills `errors` and leaves `roots` alone, or it
  // appends the roots in list order. Ownership of each root passes to the caller's vector, and
  // each child belongs to its root.
  void build(std::string_view scene, std::vector<std::unique_ptr<GameObject>>& roots,
             std::vector<std::string>& errors) override {
    ++builds;
    if (throw_instead) throw std::runtime_error("scenes/" + std::string(scene) + ".json: unreadable");
    if (!errors_to_report.empty()) {
      errors = errors_to_report;
      return;
    }
    for (const auto& name : scenes.at(std::string(scene))) {
      auto root = std::make_unique<GameObject>(name);
      root->set_tag("Scenery");
      auto* recorder = root->add_component<TestRecorder>();
      recorder->label = name;
      // The label is set before the hook runs, so a hook can pick out one object by it. The
      // child's recorder is never passed to the hook.
      if (prepare) prepare(*recorder);
      auto child = std::make_unique<GameObject>(name + "Child");
      child->set_tag("Scenery");
      // The child is inactive from the start, so the journal shows whether hooks reach objects
      // that were never switched on. It carries the same tag as its root, which lets a tag search
      // show whether inactive objects are left out.
      child->set_active(false);
      child->add_component<TestRecorder>()->label = name + "Child";
      root->add_child(std::move(child));
      roots.push_back(std::move(root));
    }
  }
};

/** Writes each scene event into the journal, with what the world looks like at that moment. */
class JournalListener final : public SceneListener {
 public:
  JournalListener(Engine& engine, std::string label) : m_engine(engine), m_label(std::move(label)) {}
  std::function<void()> on_event;  // runs after the line is written

  void scene_loaded(const std::string& scene) override {
    // The current name is read at the moment of the event, so the line proves whether the switch
    // had already happened when the listener was told.
    note("loaded " + scene + " (current " + m_engine.scenes().current_name() + ")");
  }
  void scene_load_failed(const std::string& scene, const std::vector<std::string>& errors) override {
    std::string line = "failed " + scene + " (current " + m_engine.scenes().current_name() + "):";
    // The errors are written in the order received, each in its own brackets, so a test can
    // compare their order and number in one string.
    for (const auto& e : errors) line += " [" + e + "]";
    note(line);
  }

 private:
  void note(const std::string& line) {
    // The line is written before on_event runs, so it is kept even when the hook throws or takes
    // this listener off.
    journal().push_back(m_label + "." + line);
    if (on_event) on_event();
  }
  Engine& m_engine;
  std::string m_label;
};

// Gives each test an engine whose build list is StartUp (0), MainMenu (1) and GamePlay (2), with
// scenes built by m_source. Nothing is loaded yet: a test asks for a scene and then runs a frame
// to get it.
class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_source.scenes = {{"StartUp", {"Logo"}}, {"MainMenu", {"Title", "Buttons"}}, {"GamePlay", {"Road", "Car"}}};
    m_engine.scenes().set_build_list({"StartUp", "MainMenu", "GamePlay"});
    // The engine gets the address of the member, so a test changes what the next load does by
    // changing m_source directly.
    m_engine.scenes().set_source(&m_source);
  }
  // Names of the top-level objects in the engine's own order; children are not included.
  std::vector<std::string> root_names() const {
    std::vector<std::string> out;
    for (const auto& r : m_engine.roots()) out.push_back(r->name());
    return out;
  }
  FakeScenes m_source;
};

// A load is only a request until the frame ends. The test follows one by name and one by index,
// with the hooks that run in the loading frame and in the one after it.
TEST_F(SceneTest, LoadCompletesAtTheEndOfTheFrame) {
  SceneManager& scenes = m_engine.scenes();
  // With no scene loaded the name is empty and the index is -1, which cannot be mistaken for the
  // first scene at index 0.
  EXPECT_EQ(scenes.current_name(), "");
  EXPECT_EQ(scenes.current_index(), -1);
  scenes.load("MainMenu");
  EXPECT_TRUE(scenes.load_pending());
  EXPECT_TRUE(m_engine.roots().empty()) << "nothing is built before the end of the frame";
  // The journal is compared as a whole below, so the GUI pass is switched off before the frame.
  m_engine.set_gui_pass(false);
  m_engine.frame(0.001);
  EXPECT_FALSE(scenes.load_pending());
  EXPECT_EQ(scenes.current_name(), "MainMenu");
  EXPECT_EQ(scenes.current_index(), 1);
  EXPECT_EQ(root_names(), (Lines{"Title", "Buttons"}));
  EXPECT_EQ(journal(), (Lines{"Title.create", "Title.enable", "Buttons.create", "Buttons.enable"}))
      << "the inactive children are neither created nor switched on";
  journal().clear();
  // The scene came in at the end of the last frame, so its start hooks wait for this one. All
  // starts run first, then all updates, then all late updates, rather than one object after the
  // other.
  m_engine.frame(0.001);
  EXPECT_EQ(journal(), (Lines{"Title.start", "Buttons.start", "Title.update", "Buttons.update", "Title.late",
                              "Buttons.late"}));

  // Indexes count from 0, so 2 is the third entry, GamePlay.
  scenes.load(2);
  m_engine.frame(0.001);
  EXPECT_EQ(scenes.current_name(), "GamePlay");
  EXPECT_EQ(scenes.current_index(), 2);
  EXPECT_EQ(root_names(), (Lines{"Road", "Car"}));
}

// Sets the same timed call and routine going on an object of the old scene and on one that
// survives, then checks that the load ends the first pair and leaves the second to finish.
TEST_F(SceneTest, OldSceneGoesWithItsRoutinesAndTimedCallsButSurvivorsStay) {
  SceneManager& scenes = m_engine.scenes();
  scenes.load("MainMenu");
  m_engine.frame(0.001);
  GameObject& music = object_with_recorder("Music", "music");
  music.set_survives_scene_loads(true);
  music.set_tag("Scenery");
  auto& keeper = *music.get_component<TestRecorder>();
  // Being created in code does not protect an object: without the survive flag it goes with the
  // scene that was current.
  object_with_recorder("Popup", "popup");  // created at run time, not kept

  // The load destroys this component, so the reference must not be used after the frame that
  // completes it.
  auto& title = *m_engine.find("Title")->get_component<TestRecorder>();
  title.invoke("Ping", 0.5);
  title.start_routine("Blink");
  keeper.invoke("Ping", 0.5);
  keeper.start_routine("Blink");
  journal().clear();

  scenes.load("GamePlay");
  m_engine.set_gui_pass(false);
  m_engine.frame(0.001);
  // The loading frame also writes start, update and create lines, so only the disable and destroy
  // lines are picked out, in their order.
  Lines goes;
  for (const auto& l : journal())
    if (l.ends_with(".disable") || l.ends_with(".destroy")) goes.push_back(l);
  // Each root is disabled and destroyed before the next one is touched, and the run-time object
  // comes last. Music is missing from the list because it is kept, not removed and put back.
  EXPECT_EQ(goes, (Lines{"Title.disable", "Title.destroy", "Buttons.disable", "Buttons.destroy", "popup.disable",
                         "popup.destroy"}))
      << "the never-created inactive children get no destroy hook";
  EXPECT_EQ(m_engine.find("Title"), nullptr);
  // The survivor's routine and timed call are still pending, not restarted or dropped by the load.
  EXPECT_EQ(keeper.routine_count(), 1u);
  EXPECT_TRUE(keeper.is_invoking("Ping"));

  // Scene order: loaded roots in file order, survivors, then objects created at run time.
  GameObject& spawned = m_engine.create_object("Spawned");
  spawned.set_tag("Scenery");
  EXPECT_EQ(root_names(), (Lines{"Road", "Car", "Music", "Spawned"}));
  std::vector<std::string> tagged;
  // The inactive children of Road and Car have this tag too, so their absence from the result
  // shows that the search passes over inactive objects.
  for (GameObject* o : m_engine.find_all_with_tag("Scenery")) tagged.push_back(o->name());
  EXPECT_EQ(tagged, (Lines{"Road", "Car", "Music", "Spawned"}));

  journal().clear();
  // Enough frames for the half-second call and the blink to come due. The survivor's each happen
  // exactly once, which also shows that the load did not queue them a second time.
  frames(60);
  EXPECT_EQ(journal_of("music.Ping").size(), 1u);
  EXPECT_EQ(journal_of("music.blink-off").size(), 1u);
  EXPECT_TRUE(journal_of("Title.").empty()) << "the old scene's timed calls and routines went with it";
  // Empty only if the survivor's work has finished and the old scene's work was taken out, not
  // just left unable to run.
  EXPECT_EQ(m_engine.scheduler().size(), 0u);
}

// A request that cannot be met is refused on the spot with a log line; it never becomes pending
// and never reaches the scene source.
TEST_F(SceneTest, UnknownNamesAndIndexesAreLoggedAndIgnored) {
  SceneManager& scenes = m_engine.scenes();
  scenes.load("StartUp");
  m_engine.frame(0.001);
  struct Case {
    std::function<void()> request;
    std::string line;
  };
  // The build list has three entries, so 3 and -1 are the nearest indexes outside 0 to 2 on either
  // side. The empty name is treated as an unknown name, not as a request for no scene.
  const std::vector<Case> cases{
      {[&] { scenes.load("Credits"); }, "scene 'Credits' is not in the build list; staying in 'StartUp'"},
      {[&] { scenes.load(3); }, "scene index 3 is not in the build list (0 to 2); staying in 'StartUp'"},
      {[&] { scenes.load(-1); }, "scene index -1 is not in the build list (0 to 2); staying in 'StartUp'"},
      {[&] { scenes.load(""); }, "scene '' is not in the build list; staying in 'StartUp'"},
  };
  for (const Case& c : cases) {
    c.request();
    EXPECT_EQ(log::last(), c.line);
    EXPECT_FALSE(scenes.load_pending());
    // A frame is run after each refusal because a wrongly queued load would only show at its end.
    m_engine.frame(0.001);
    EXPECT_EQ(scenes.current_name(), "StartUp");
    EXPECT_EQ(root_names(), (Lines{"Logo"}));
  }
  // The one build is that of StartUp; none of the four bad requests added to it.
  EXPECT_EQ(m_source.builds, 1);
}

// Relative loads add the offset to the current index and then follow the same range check and log
// line as a load by index; they do not wrap around.
TEST_F(SceneTest, NextAndPreviousScreensFollowTheBuildListAndStopAtItsEnds) {
  SceneManager& scenes = m_engine.scenes();
  // Without a current scene there is no index to add to, so even +1 is refused instead of loading
  // the first scene.
  scenes.load_relative(1);
  EXPECT_EQ(log::last(), "scene +1 from the current one: no scene of the build list is loaded");
  EXPECT_FALSE(scenes.load_pending());
  scenes.load("StartUp");
  m_engine.frame(0.001);
  struct Step {
    int offset;
    std::string scene;  // current after the frame
    std::string line;   // the log line of a refused step, else ""
  };
  // Starting at index 0, the steps reach 1 and 2, are refused at 3, go back to 1 and 0, are
  // refused at -1, then jump by 2 to index 2. The last offset, 0, stays at 2 but still counts as a
  // full load.
  const std::vector<Step> steps{
      {1, "MainMenu", ""},
      {1, "GamePlay", ""},
      {1, "GamePlay", "scene index 3 is not in the build list (0 to 2); staying in 'GamePlay'"},
      {-1, "MainMenu", ""},
      {-1, "StartUp", ""},
      {-1, "StartUp", "scene index -1 is not in the build list (0 to 2); staying in 'StartUp'"},
      {2, "GamePlay", ""},
      {0, "GamePlay", ""},  // the same screen again, built anew
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.offset) + " to " + s.scene);
    // Cleared for each step, so a line left by an earlier refusal cannot pass for this one's.
    log::clear_memory();
    const int builds = m_source.builds;
    scenes.load_relative(s.offset);
    EXPECT_EQ(scenes.load_pending(), s.line.empty());
    if (!s.line.empty()) {
      EXPECT_EQ(log::last(), s.line);
    }
    m_engine.frame(0.001);
    EXPECT_EQ(scenes.current_name(), s.scene);
    // An accepted step builds exactly once, also when the scene is the same; a refused one does
    // not build at all.
    EXPECT_EQ(m_source.builds, builds + (s.line.empty() ? 1 : 0));
  }
}

// The new scene has to build without errors before the old one is touched. Both ways a source can
// fail are tried, reported errors and an exception, with a routine running to show that the old
// scene goes on.
TEST_F(SceneTest, SceneWithErrorsLeavesTheCurrentSceneUntouched) {
  SceneManager& scenes = m_engine.scenes();
  scenes.load("MainMenu");
  m_engine.frame(0.001);
  auto& title = *m_engine.find("Title")->get_component<TestRecorder>();
  title.start_routine("Blink");
  journal().clear();

  m_source.errors_to_report = {"scenes/GamePlay.json: object 'Car': field 'Car.speed': not a float",
                               "scenes/GamePlay.json: object 'Road': unknown class 'Asphalt'"};
  scenes.load("GamePlay");
  m_engine.frame(0.001);
  // Each error gets a log line of its own, and the summary with their number comes last.
  EXPECT_EQ(log::count_containing("field 'Car.speed': not a float"), 1u);
  EXPECT_EQ(log::count_containing("unknown class 'Asphalt'"), 1u);
  EXPECT_EQ(log::last(), "scene 'GamePlay' not loaded (2 errors); staying in 'MainMenu'");
  EXPECT_EQ(scenes.current_name(), "MainMenu");
  EXPECT_EQ(root_names(), (Lines{"Title", "Buttons"}));
  EXPECT_TRUE(journal_of("Title.disable").empty());

  m_source.errors_to_report.clear();
  // An exception is turned into a single error, so the summary reads "1 error" in the singular.
  m_source.throw_instead = true;
  scenes.load("GamePlay");
  m_engine.frame(0.001);
  EXPECT_EQ(log::count_containing("scenes/GamePlay.json: unreadable"), 1u);
  EXPECT_EQ(log::last(), "scene 'GamePlay' not loaded (1 error); staying in 'MainMenu'");
  EXPECT_EQ(root_names(), (Lines{"Title", "Buttons"}));
  // The routine began before both failed loads and still finishes once, so neither load stopped or
  // restarted it.
  frames(60);
  EXPECT_EQ(journal_of("Title.blink-off").size(), 1u) << "the current scene plays on";
}

TEST_F(SceneTest, EachLoadedSceneStartsFromTheDefaultLookAndAFailedLoadKeepsTheCurrentOne) {
  // The menu's title sets a dusk look when switched on, as a scene's look component does.
  m_source.prepare = [this](TestRecorder& r) {
    if (r.label != "Title") return;
    // This runs while the scene is being switched on. The look must therefore go back to the
    // defaults before the new objects are enabled; a later reset would wipe out "dusk" again.
    r.actions["enable"] = [this](TestRecorder&) {
      m_engine.render_settings().skybox = "dusk";
      m_engine.render_settings().fog = true;
    };
  };
  const RenderSettings defaults;
  SceneManager& scenes = m_engine.scenes();
  scenes.load("MainMenu");
  m_engine.frame(0.001);
  EXPECT_EQ(m_engine.render_settings().skybox, "dusk");

  // The reset may only happen once the build has succeeded, or this failed load would take the
  // look from the scene that stays.
  m_source.errors_to_report = {"scenes/GamePlay.json: object 'Road': unknown class 'Asphalt'"};
  scenes.load("GamePlay");
  m_engine.frame(0.001);
  EXPECT_EQ(scenes.current_name(), "MainMenu");
  EXPECT_EQ(m_engine.render_settings().skybox, "dusk") << "a scene that did not load changes nothing";

  m_source.errors_to_report.clear();
  scenes.load("GamePlay");
  // GamePlay sets no look, so anything but the defaults here would be left over from the menu.
  m_engine.frame(0.001);
  EXPECT_EQ(m_engine.render_settings().skybox, defaults.skybox) << "a scene without a look of its own";
  EXPECT_EQ(m_engine.render_settings().fog, defaults.fog);

  // The menu is built anew with a new recorder, so its enable hook runs again and brings the look
  // back.
  scenes.load("MainMenu");
  m_engine.frame(0.001);
  EXPECT_EQ(m_engine.render_settings().skybox, "dusk");
  EXPECT_TRUE(m_engine.render_settings().fog);
}

// Fixes the order inside a loading frame: the old scene plays the frame out, goes, the new roots
// are created and enabled, and then the listeners are told in the order they were added.
TEST_F(SceneTest, LoadedEventComesAfterTheNewSceneIsCreatedAndBeforeItStarts) {
  SceneManager& scenes = m_engine.scenes();
  JournalListener first(m_engine, "first"), second(m_engine, "second");
  scenes.add_listener(first);
  scenes.add_listener(second);
  scenes.add_listener(first);  // once is enough
  scenes.load("StartUp");
  m_engine.frame(0.001);
  journal().clear();

  scenes.load("MainMenu");
  m_engine.set_gui_pass(false);
  m_engine.frame(0.001);
  EXPECT_EQ(journal(),
            (Lines{"Logo.start", "Logo.update", "Logo.late", "Logo.disable", "Logo.destroy", "Title.create",
                   "Title.enable", "Buttons.create", "Buttons.enable", "first.loaded MainMenu (current MainMenu)",
                   "second.loaded MainMenu (current MainMenu)"}));
  journal().clear();
  m_engine.frame(0.001);
  EXPECT_EQ(journal_of("first."), Lines{}) << "one event per load";
  EXPECT_EQ(journal().front(), "Title.start");
  // The listeners are locals and the engine outlives them, so they are taken off before they go
  // out of scope.
  scenes.remove_listener(first);
  scenes.remove_listener(second);
}

TEST_F(SceneTest, FailedEventCarriesTheErrorsInOrderAndTheOldSceneStays) {
  SceneManager& scenes = m_engine.scenes();
  JournalListener listener(m_engine, "heard");
  scenes.add_listener(listener);
  scenes.load("MainMenu");
  m_engine.frame(0.001);
  journal().clear();

  // Car comes before Road here although the scene lists Road first, so the event must keep the
  // order the source gave.
  m_source.errors_to_report = {"scenes/GamePlay.json: object 'Car': unknown class 'Engine'",
                               "scenes/GamePlay.json: object 'Road': unknown class 'Asphalt'"};
  scenes.load("GamePlay");
  // Checked from inside the event, because a scene removed and put back would look the same after
  // the frame.
  listener.on_event = [&] { EXPECT_EQ(root_names(), (Lines{"Title", "Buttons"})) << "nothing changed"; };
  m_engine.set_gui_pass(false);
  m_engine.frame(0.001);
  EXPECT_EQ(journal_of("heard."),
            (Lines{"heard.failed GamePlay (current MainMenu): [scenes/GamePlay.json: object 'Car': unknown class "
                   "'Engine'] [scenes/GamePlay.json: object 'Road': unknown class 'Asphalt']"}));
  EXPECT_TRUE(journal_of("Title.disable").empty());

  // A source that throws fails the load the same way, its message as the one error.
  m_source.errors_to_report.clear();
  // With the errors cleared, the throw is the only cause of the failure, and nothing from the
  // earlier attempt may appear in the event.
  m_source.throw_instead = true;
  journal().clear();
  scenes.load("GamePlay");
  m_engine.frame(0.001);
  EXPECT_EQ(journal_of("heard."),
            (Lines{"heard.failed GamePlay (current MainMenu): [scenes/GamePlay.json: unreadable]"}));
  scenes.remove_listener(listener);
}

// Changes the listener list while it is being gone through, both ahead of the current position and
// at it, and asks for a load while one is being completed.
TEST_F(SceneTest, ListenersMayLoadAgainAndLeaveDuringAnEvent) {
  SceneManager& scenes = m_engine.scenes();
  JournalListener leaver(m_engine, "leaver"), stayer(m_engine, "stayer");
  scenes.add_listener(leaver);
  scenes.add_listener(stayer);
  // The first listener moves on to the menu, as a splash screen would, takes the second one off and itself.
  leaver.on_event = [&] {
    scenes.load("MainMenu");
    scenes.remove_listener(stayer);
    scenes.remove_listener(leaver);
  };
  scenes.load("StartUp");
  m_engine.frame(0.001);
  EXPECT_EQ(journal_of("leaver."), (Lines{"leaver.loaded StartUp (current StartUp)"}));
  EXPECT_EQ(journal_of("stayer."), Lines{}) << "removed before its turn";
  EXPECT_TRUE(scenes.load_pending()) << "a load asked for from a listener completes in the next frame";
  EXPECT_EQ(scenes.current_name(), "StartUp");
  // The leaver is gone by now, so the menu's event does not run its hook again and no further load
  // is asked for.
  m_engine.frame(0.001);
  EXPECT_EQ(scenes.current_name(), "MainMenu");
  EXPECT_EQ(journal_of("leaver.").size(), 1u);
}

// An exception from a listener is logged; the frame and the other listeners go on.
TEST_F(SceneTest, ListenerThatThrowsIsLogged) {
  SceneManager& scenes = m_engine.scenes();
  JournalListener thrower(m_engine, "thrower"), other(m_engine, "other");
  thrower.on_event = [] { throw std::runtime_error("the banner fell off"); };
  // The thrower is added first, so the other listener hears the event only if the exception is
  // caught around each call and not around the whole round.
  scenes.add_listener(thrower);
  scenes.add_listener(other);
  scenes.load("StartUp");
  m_engine.frame(0.001);
  EXPECT_EQ(log::count_containing("a scene listener failed on 'scene loaded': the banner fell off"), 1u);
  EXPECT_EQ(journal_of("other."), (Lines{"other.loaded StartUp (current StartUp)"}));
  scenes.remove_listener(thrower);
  scenes.remove_listener(other);
}

// A load asked for in an update hook completes at the end of that same frame, so one frame is
// enough to get from StartUp to MainMenu.
TEST_F(SceneTest, LoadRequestedDuringTheLoadWaitsForTheNextFrame) {
  SceneManager& scenes = m_engine.scenes();
  scenes.load("StartUp");
  m_engine.frame(0.001);
  // The start-up scene moves on to the menu from its first frame, as a splash screen does.
  m_engine.find("Logo")->get_component<TestRecorder>()->actions["update"] = [&](TestRecorder&) {
    scenes.load("MainMenu");
  };
  m_engine.frame(0.001);
  EXPECT_EQ(scenes.current_name(), "MainMenu");
  EXPECT_EQ(m_engine.find("Logo"), nullptr);
  // One build for each scene: the request from the hook was carried out once.
  EXPECT_EQ(m_source.builds, 2);
}

}  // namespace
}  // namespace lp::test
