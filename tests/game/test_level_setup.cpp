// The level controller: each Elevated setup and its twin 35 levels on, numbers that match no level, the Ramp
// vehicle ranges and placing, and a level number outside the Ramp arrays.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/level_scene.hpp"

namespace liftpark::test {
namespace {

using Description = std::map<std::string, std::string>;

// Builds a level scene for a stored level number and compares text descriptions of it taken before
// and after the start button. set_up stores the mode and number, builds the scene, lets a frame
// pass for the creation steps and then calls StartMission; the tests read the two descriptions,
// look at the scene directly or count log lines. Most Elevated checks compare the scene with the
// step tables' effect, while the Ramp checks follow the vehicle ranges and the marker arrays. The
// mode, the numbers and the log outlive a scene, so each set_up call resets them first.
class LevelSetup : public GameTest {
 protected:
  /** A fresh scene for stored level `number` of the mode; `before` is what the scene shows once its objects
   *  have started, `after` what it shows a frame after the start button. */
  void set_up(bool elevated, int number, bool press_start = true) {
    m_engine.clear();
    // Ramp levels put their own sky in the render settings, which would otherwise carry over into
    // the next case.
    m_engine.render_settings().reset();
    lp::log::clear_memory();
    missionstart_ZR61::IsElevated_Game = elevated;
    // This flag is static and a started level leaves it false, so it is put back to its state
    // before the start button.
    missionstart_ZR61::again = true;
    // The other mode's number is stored too and must not matter.
    m_engine.settings().set_int(keys::level_number, elevated ? number : 3);
    m_engine.settings().set_int(keys::level_numberMR, elevated ? 12 : number);
    // The mode and both numbers have to be stored by now: the creation steps that run in the next
    // frame already choose the vehicle and the contents by them.
    m_scene = std::make_unique<LevelScene>(m_engine);
    m_scene->build();
    frames(1);
    before = m_scene->describe();
    // Without the start press, after and started keep what an earlier call left in them, so such a
    // test reads before or the scene itself.
    if (!press_start) return;
    // False when the start stops at a step whose field is not set. The result is kept, not
    // asserted, so that each test decides what it expects.
    started = call(*m_scene->level, "missionstart_ZR61", "StartMission");
    frames(1);
    after = m_scene->describe();
  }

  LevelScene& scene() { return *m_scene; }
  // True when the object stands where the marker stands and is turned the same way. A quaternion
  // and its negative are the same rotation, hence the absolute value of the dot product. That dot
  // is the cosine of half the angle between the two, so a limit of 1 - 1e-5 allows about half a
  // degree.
  bool at(const std::string& what, const lp::GameObject& marker) {
    const lp::Transform& t = scene()[what].transform();
    return glm::distance(t.position(), marker.transform().position()) < 1e-4f &&
           std::abs(glm::dot(t.rotation(), marker.transform().rotation())) > 1 - 1e-5f;
  }
  bool at(const std::string& what, const std::string& marker) { return at(what, scene()[marker]); }

  std::unique_ptr<LevelScene> m_scene;
  // Maps from an entry's name to its text. Reading a name that is not there adds it with empty
  // text, so a mistyped entry fails a starts-with check and does not crash.
  Description before, after;
  bool started = false;
};

// The tables name the controller's fields as text, which the compiler cannot check. A name has to
// be known both to mission_object_field and to the class registry, and there as an object, or its
// step would find nothing to act on. Empty names are steps that use one object or none, and are
// left out.
TEST_F(LevelSetup, EveryNameInTheTablesIsAnObjectFieldOfTheController) {
  ASSERT_EQ(elevated_levels().size(), 35u);
  const lp::ClassInfo& cls = lp::Registry::global().get("missionstart_ZR61");
  std::set<std::string_view> named;
  for (const ElevatedLevel& level : elevated_levels())
    for (const auto* cell : {&level.creation, &level.start})
      for (const LevelStep& s : *cell)
        for (std::string_view n : {s.a, s.b})
          if (!n.empty()) named.insert(n);
  for (const auto& r : ramp_vehicle_ranges()) named.insert(r.vehicle);
  for (std::string_view n : named) {
    SCOPED_TRACE(std::string(n));
    EXPECT_NE(mission_object_field(n), nullptr);
    const lp::FieldInfo* f = cls.find_field(n);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, lp::ValueKind::Object);
  }
}

TEST_F(LevelSetup, LevelNPlus35IsSetUpExactlyAsN) {
  for (int n = 0; n < 35; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    set_up(true, n);
    ASSERT_TRUE(started);
    // Copied, because the second set_up below overwrites both members.
    const Description first_before = before, first_after = after;
    // Every Elevated level runs against the 40-second countdown; only the first set keeps the lift buttons.
    EXPECT_TRUE(scene().countdown->enabled());
    // set_up runs one frame after the start, so 1/60 s has already gone from the 40.
    EXPECT_NEAR(scene().countdown->timeToCompleteLevel, 40 - 1.0 / 60, 1e-4) << "40 s, one frame counted";
    // rfind with position 0 looks at the very start of the text only, so this is a starts-with
    // test. The entries carry more after "shown" or "hidden", such as a car's frozen state.
    EXPECT_EQ(after["ElevateButtons"].rfind(n < 7 ? "shown" : "hidden", 0), 0u) << after["ElevateButtons"];
    EXPECT_EQ(lp::log::count_containing("missionstart_ZR61"), 0u) << "every step found its object";

    set_up(true, n + 35);
    EXPECT_EQ(before, first_before);
    EXPECT_EQ(after, first_after);
  }
}

// What one level must look like after the start: entries of the description by how their text
// begins, and objects that must stand at a marker. An empty placed list means that no position is
// checked for that level.
struct ElevatedCase {
  int level;
  std::vector<std::pair<std::string, std::string>> shows;  // describe() entry, how it starts
  std::vector<std::pair<std::string, std::string>> placed;  // object, marker
};

TEST_F(LevelSetup, ElevatedLevelsShowPlaceAndHandOverWhatTheirRowSays) {
  const ElevatedCase cases[] = {
      {0, {{"slot 0", "car1"}, {"PPL1", "shown"}, {"ElevateButtons", "shown"}, {"car1", "shown"}},
       {{"car1", "L1CP1"}, {"car2", "L1cp2"}}},
      {1, {{"slot 0", "LoadedTruck"}, {"driven", "LoadedTruck"}, {"follow height and distance", "34 16"},
           {"car1", "hidden"}, {"Dummytruck", "hidden"}, {"LoadedTruck", "shown"}, {"PPL5", "shown"}}, {}},
      {3, {{"slot 0", "Shipp"}, {"Shipp", "shown"}, {"L4Data", "shown"}, {"lftbtn", "hidden"}, {"rghtbtn", "hidden"},
           {"follow height and distance", "34 16"}}, {}},
      {5, {{"slot 0", "LoadedTruck"}, {"HillsEnv", "shown"}, {"Cityenv", "hidden"}}, {{"LoadedTruck", "loadedtruckposeL6"}}},
      {6, {{"car2", "shown"}, {"PPL7N", "shown"}, {"loaded3", "hidden"}},
       {{"car1", "L7NCP1"}, {"car2", "L7Ncp2"}, {"Dummytruck", "L7Ntruckpos"}}},
      {9, {{"slot 0", "car3"}, {"slot 1", "car4"}, {"driven", "car3"}, {"follow target", "car3"}, {"car1", "hidden"},
           {"car3", "shown"}, {"car4", "shown"}, {"PPL10N", "shown"}, {"HillsEnv", "shown"}},
       {{"car3", "L10NCP1"}, {"car4", "L10Ncp2"}, {"Dummytruck", "dummytruckposeL10N"}}},
      {10, {{"slot 0", "Shipp"}, {"ShipAmbulance", "shown"}, {"ShipCar", "hidden"}, {"Cityenv", "shown"},
            {"HillsEnv", "hidden"}}, {}},
      {13, {{"slot 0", "car3"}, {"slot 1", "car4"}, {"L6DummyCars", "shown"}, {"L7DummyCars", "shown"},
            {"Cityenv", "shown"}, {"HillsEnv", "hidden"}, {"PPL8", "shown"}, {"loaded2", "hidden"}},
       {{"car3", "L14CP1"}, {"car4", "L14cp2"}, {"Dummytruck", "L14truckpos"}}},
      {14, {{"slot 0", "ambu"}, {"driven", "ambu"}, {"ambu", "shown"}, {"car1", "hidden"}, {"PPL1", "shown"}},
       {{"ambu", "L1CP1"}}},
      {17, {{"slot 0", "Shipp"}, {"ambudummiesship", "shown"}, {"ShipCar", "hidden"}}, {}},
      {19, {{"slot 0", "LoadedTruck"}, {"ambudummies", "shown"}, {"LoadedCar", "hidden"}, {"PPL6N", "shown"}},
       {{"LoadedTruck", "loadedtruckposeL6"}}},
      {21, {{"heli", "shown"}, {"car1body", "hidden"}, {"lefttyre", "hidden"}, {"righttyre", "hidden"},
            {"tank", "hidden"}, {"PPL1", "shown"}}, {{"car1", "L1CP1"}}},
      {30, {{"tank", "shown"}, {"car1body", "hidden"}, {"PPL6", "shown"}, {"L3Hidefnce", "hidden"}},
       {{"car1", "L6CP1"}, {"Dummytruck", "L6truckpos"}}},
      {33, {{"slot 0", "LoadedTruck"}, {"tankdummies", "shown"}, {"LoadedCar", "hidden"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    set_up(true, c.level);
    for (const auto& [entry, starts] : c.shows) EXPECT_EQ(after[entry].rfind(starts, 0), 0u) << entry << ": " << after[entry];
    for (const auto& [what, marker] : c.placed) EXPECT_TRUE(at(what, marker)) << what << " at " << marker;
  }
}

// The truck and ship rows repeat every seven levels: remainders 1 and 5 are the truck, 3 is the
// ship. Level 10 leaves 3 and gets Shipp, level 12 leaves 5 and gets LoadedTruck. The start button
// is not pressed, so the hand-over must come from the creation steps.
TEST_F(LevelSetup, TruckAndShipLevelsHandTheirVehicleOverWhenTheSceneLoads) {
  for (int n : {1, 3, 5, 8, 10, 12, 15, 17, 19, 22, 24, 26, 29, 31, 33}) {
    SCOPED_TRACE("level " + std::to_string(n));
    set_up(true, n, false);
    const bool ship = n % 7 == 3;
    EXPECT_EQ(before["slot 0"], ship ? "Shipp" : "LoadedTruck");
    EXPECT_EQ(before["driven"], ship ? "Shipp" : "LoadedTruck") << "the manager's start drives what slot 0 holds";
    EXPECT_EQ(before["countdown"], "off 99") << "nothing starts before the start button";
  }
}

TEST_F(LevelSetup, ANumberOutsideTheElevatedLevelsRunsOnlyTheCommonParts) {
  // The row repeats after 35, so the range has to be checked before any wrapping: 70 and -35 both
  // leave remainder 0 and would pass for level 0, and 100 would pass for level 30.
  for (int n : {-1, 70, 100, -35}) {
    SCOPED_TRACE("level " + std::to_string(n));
    set_up(true, n);
    ASSERT_TRUE(started);
    EXPECT_EQ(before["Elevated_Game_Contents"].rfind("shown", 0), 0u);
    EXPECT_EQ(before["MegaRamp_Game_Contents"].rfind("hidden", 0), 0u);
    // Collects the entries whose text differs after the start. Comparing the whole set catches a
    // step that wrongly runs as well as one that is missing.
    std::set<std::string> changed;
    for (const auto& [k, v] : after)
      if (before[k] != v) changed.insert(k);
    // The play controls and the enemy cars come on, the cars' bodies are let go; nothing else moves.
    EXPECT_EQ(changed, (std::set<std::string>{"pauseButton", "Timebar", "gamecontrols", "Enemy0", "Enemy1", "car1",
                                              "car2"}));
    EXPECT_EQ(after["slot 0"], "car1");
    EXPECT_EQ(after["countdown"], "off 99");
  }
}

TEST_F(LevelSetup, ANumberOutsideTheElevatedLevelsIsLoggedOnceAndItsCountdownShowsNoTime) {
  struct Case {
    int level;
    const char* logged;  // "" when the number is a level
  };
  // The two levels inside the range, 69 and 0, are there to show that the message stays away at
  // both ends.
  for (const Case& c : {Case{9999, "Elevated level 9999 is outside 0 to 69"}, Case{-3, "Elevated level -3 is outside"},
                        Case{69, ""}, Case{0, ""}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    set_up(true, c.level, false);
    // A leftover that the checks can recognise: outside the levels it must be wiped, and inside
    // them the running countdown must replace it.
    scene().countdown->timeTM->text = "40";
    ASSERT_TRUE(call(*scene().level, "missionstart_ZR61", "StartMission"));
    // Several frames, so that a message repeated per frame would break the count of one, and a
    // running countdown has 39.95 s left and must no longer read "40".
    frames(3);
    const bool outside = *c.logged != '\0';
    EXPECT_EQ(lp::log::count_containing(outside ? c.logged : "is outside 0 to"), outside ? 1u : 0u);
    EXPECT_EQ(scene().countdown->enabled(), !outside);
    // A level's countdown runs and shows its time; outside the levels the badge stays empty, never a frozen "40".
    const std::string shown = scene().countdown->timeTM->text;
    if (outside)
      EXPECT_EQ(shown, "");
    else
      EXPECT_TRUE(!shown.empty() && shown != "40") << shown;
  }
}

// The loop over myCars ends at the first entry without a rigid body, so the order matters: car1
// before it is let go, car2 after it stays frozen. Level -1 is used because it has no row of its
// own that could move the cars as well.
TEST_F(LevelSetup, StartLetsGoOfTheCarsUpToTheFirstOneWithoutABody) {
  set_up(true, -1, false);
  lp::GameObject& plain = m_engine.create_object("NoBody");
  scene().level->myCars = {&scene()["car1"], &plain, &scene()["car2"]};
  ASSERT_TRUE(call(*scene().level, "missionstart_ZR61", "StartMission"));
  EXPECT_FALSE(scene()["car1"].get_component<lp::RigidBody>()->freeze_position_x);
  EXPECT_TRUE(scene()["car2"].get_component<lp::RigidBody>()->freeze_position_x);
  EXPECT_TRUE(scene()["pauseButton"].active_self()) << "the rest of the start runs";
  EXPECT_EQ(lp::log::count_containing("myCars"), 0u) << "quietly";
}

// The steps run in order and nothing is undone on failure: the common ones come first and stay
// done, the level's own row stops at the empty field, and the countdown, which would follow, stays
// off.
TEST_F(LevelSetup, AnUnsetFieldEndsTheStartAtThatStepAndNamesTheField) {
  set_up(true, 0, false);
  scene().level->PPL1 = nullptr;
  EXPECT_FALSE(call(*scene().level, "missionstart_ZR61", "StartMission"));
  EXPECT_EQ(lp::log::count_containing("field 'PPL1' is not set"), 1u);
  EXPECT_FALSE(scene().countdown->enabled()) << "the steps after it did not run";
  EXPECT_TRUE(scene()["pauseButton"].active_self()) << "the common steps before it did";
}

TEST_F(LevelSetup, AnUnsetFieldInTheCreationStepIsLoggedAndTheSceneGoesOn) {
  missionstart_ZR61::IsElevated_Game = false;
  // Ramp level 7 lies in the range 5 to 9, whose vehicle is ambu, so the creation step needs
  // exactly the field cleared below.
  m_engine.settings().set_int(keys::level_numberMR, 7);
  m_scene = std::make_unique<LevelScene>(m_engine);
  m_scene->build(2, false);
  scene().level->ambu = nullptr;
  // The scene is built by hand here, since set_up would run the creation steps before the field
  // could be cleared. Switching the camera on comes last, just ahead of the frames.
  scene().camera->set_active(true);
  frames(2);
  EXPECT_EQ(lp::log::count_containing("field 'ambu' is not set"), 1u);
  EXPECT_EQ(scene().slot(0), "car1") << "the hand-over after the failed step did not run";
  EXPECT_TRUE(scene().manager->is_active_and_enabled()) << "the scene plays on";
  EXPECT_FALSE(scene()["Timebar"].active_self()) << "the steps before it ran";
}

// Vehicles change every five levels in the order car1, ambu, car3, and the order repeats from 15.
// Level 22 is in the fifth group, so it drives ambu. The cases take the first and last number of
// each group, where an error by one would show.
struct RampCase {
  int number;
  const char* vehicle;
};

TEST_F(LevelSetup, RampLevelsDriveTheirRangesVehicleFromTheirOwnStartMarker) {
  const RampCase cases[] = {{0, "car1"},  {4, "car1"},  {5, "ambu"},  {9, "ambu"},  {10, "car3"}, {14, "car3"},
                            {15, "car1"}, {19, "car1"}, {20, "ambu"}, {24, "ambu"}, {25, "car3"}, {29, "car3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Ramp level " + std::to_string(c.number));
    set_up(false, c.number);
    ASSERT_TRUE(started);
    const std::string v = c.vehicle;
    // Creation: the mode's contents and sky, no countdown display, the vehicle frozen in slot 0.
    EXPECT_EQ(before["Elevated_Game_Contents"].rfind("hidden", 0), 0u);
    EXPECT_EQ(before["MegaRamp_Game_Contents"].rfind("shown", 0), 0u);
    EXPECT_EQ(before["skybox"], "RampSky");
    EXPECT_EQ(before["far clip"], "1000");
    EXPECT_EQ(before["Timebar"].rfind("hidden", 0), 0u);
    EXPECT_EQ(before["slot 0"], v);
    EXPECT_NE(before[v].find("frozen true"), std::string::npos) << before[v];

    EXPECT_EQ(after["driven"], v);
    EXPECT_NE(after[v].find("frozen false"), std::string::npos) << after[v];
    for (const char* other : {"car1", "car3", "ambu"})
      EXPECT_EQ(after[other].rfind(other == v ? "shown" : "hidden", 0), 0u) << other;
    // All five cars are placed and tuned, the hidden ones included, not just the one this level
    // drives.
    for (const char* car : {"car1", "car2", "car3", "car4", "ambu"}) {
      EXPECT_TRUE(at(car, *scene().ramp_starts[static_cast<std::size_t>(c.number)])) << car;
      auto* controller = scene()[car].get_component<lp::VehicleController>();
      // The limit is 100 km/h given in metres per second, about 27.78.
      EXPECT_NEAR(controller->max_speed_forward, 100 / 3.6, 1e-4) << car;
      EXPECT_EQ(controller->max_drive_slip, 0) << car;
    }
    EXPECT_EQ(after["car2"].rfind("hidden", 0), 0u);
    EXPECT_EQ(after["car4"].rfind("hidden", 0), 0u);
    EXPECT_EQ(after[fmt::format("MRLevel{}", c.number)].rfind("shown", 0), 0u);
    // The remainder picks another level to check even for the last one: after 29 comes 0. It must
    // be hidden, so one level does not show its neighbour.
    EXPECT_EQ(after[fmt::format("MRLevel{}", (c.number + 1) % k_ramp_levels)].rfind("hidden", 0), 0u);
    EXPECT_TRUE(at("MREndPoint", *scene().ramp_ends[static_cast<std::size_t>(c.number)]));
    EXPECT_EQ(after["ElevateButtons"].rfind("hidden", 0), 0u);
    EXPECT_EQ(after["Timebar"].rfind("hidden", 0), 0u) << "shown by the start, hidden again by the Ramp start";
    EXPECT_EQ(after["countdown"], "off 99") << "Ramp levels run no countdown";
    EXPECT_EQ(lp::log::count_containing("outside the level arrays"), 0u);
  }
}

TEST_F(LevelSetup, ARampNumberOutsideTheLevelArraysSkipsThePlacingAndSaysSoOnce) {
  // One past the last level, and one below the first. Both miss the start markers, the end markers
  // and the level objects, yet the message must come once and not once per array.
  for (int n : {30, -1}) {
    SCOPED_TRACE("Ramp level " + std::to_string(n));
    set_up(false, n);
    EXPECT_TRUE(started) << "no crash, no scene error";
    EXPECT_EQ(lp::log::count_containing(fmt::format("Ramp level {} is outside the level arrays", n)), 1u);
    EXPECT_EQ(before["slot 0"], "car1") << "no range matched, so the scene's own slot 0 stays";
    EXPECT_EQ(after["ElevateButtons"].rfind("hidden", 0), 0u);
    EXPECT_EQ(after["Timebar"].rfind("hidden", 0), 0u);
    EXPECT_EQ(after["pauseButton"].rfind("shown", 0), 0u);
    EXPECT_EQ(after["car2"].rfind("hidden", 0), 0u);
    EXPECT_EQ(after["car4"].rfind("hidden", 0), 0u);
    EXPECT_EQ(after["car1"].rfind("shown", 0), 0u) << "with no vehicle of its own, the others are left alone";
    // Not the whole entry is compared, because it also carries the frozen state, which the start
    // may change without moving the car.
    EXPECT_EQ(after["car1"].substr(0, 40), before["car1"].substr(0, 40)) << "not placed";
    EXPECT_EQ(after["MREndPoint"], before["MREndPoint"]);
    for (int i = 0; i < k_ramp_levels; ++i) EXPECT_EQ(after[fmt::format("MRLevel{}", i)].rfind("hidden", 0), 0u);
  }
}

TEST_F(LevelSetup, ARampNumberPastAShortArraySkipsOnlyThatArraysStep) {
  set_up(false, 29, false);
  // Shortened after the creation steps and before the start. Each array is checked against its own
  // length, so level 29 still finds its start and end markers, and only showing the level object
  // is skipped.
  scene().level->MRlevels.resize(20);
  ASSERT_TRUE(call(*scene().level, "missionstart_ZR61", "StartMission"));
  EXPECT_EQ(lp::log::count_containing("Ramp level 29 is outside the level arrays"), 1u);
  EXPECT_TRUE(at("car3", *scene().ramp_starts[29])) << "the start markers hold level 29";
  EXPECT_TRUE(at("MREndPoint", *scene().ramp_ends[29]));
}

}  // namespace
}  // namespace liftpark::test
