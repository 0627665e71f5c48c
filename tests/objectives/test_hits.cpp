// The parked-car hit count and the failure zone on real physics: the player car's hit trigger meets parked
// cars as it is teleported beside them, and the car is teleported into failure zones.

#include <map>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "game/objectives/mission_failed.hpp"
#include "tests/objectives/hazards_scene.hpp"

namespace liftpark::test {
namespace {

// Fixture with the player car 20 m short of a row of blocks at z = 0: A to D are parked cars at x
// = 10 to 40, and X at x = 50 differs from them only in its tag. Tests bring the car beside a
// block by teleport and let the physics report the contact. The count and the last car's name are
// class-wide, so a test that plays several cases must call start_over() before each.
class Hits : public HazardScene {
 public:
  void SetUp() override {
    HazardScene::SetUp();
    car = &player_car({0, 0.7f, -20});
    hits = car->add_component<HitParkingCar_ZR61>();
    hits->MainCamera = camera;
    crash_view = &m_engine.create_object("CrashView");
    crash_view->transform().set_position({5, 8, -5});
    hits->targetFixedPositionss = crash_view;
    hit_text = m_engine.create_object("HitText", panels.controls).add_component<lp::Text>();
    hit_text->text = "0";
    hits->HitText = hit_text;
    // Parked cars in a row, 10 m apart; "X" is a car-sized block that is not a parked car.
    const char* names[] = {"A", "B", "C", "D", "X"};
    for (int i = 0; i < 5; ++i) {
      const std::string n = names[i];
      parked[n] = &block(n, {10.0f * (i + 1), 0.7f, 0}, {1.8f, 1.4f, 4}, false, n == "X" ? "Untagged" : "parkingCar");
    }
    // Lets every object start before a test moves the car.
    frames(2);
  }

  /** Beside the parked car `name`: the chassis 0.1 m off its side, the hit trigger overlapping it. */
  lp::Vec3 beside(const std::string& name) const {
    // 1.9 m between centres is half the block's width (0.9), half the chassis (0.9) and the 0.1 m
    // gap. For A at x = 10 the car stands at x = 8.1.
    const lp::Vec3 p = parked.at(name)->transform().position();
    return {p.x - 1.9f, 0.7f, p.z};
  }
  /** Drives up to `name` (a teleport beside it) and away again. */
  void touch(const std::string& name) {
    // Leaving again makes the next touch a new contact, so a repeat on the same car is ruled out
    // by its name and not by an overlap that never ended.
    put(*car, beside(name));
    put(*car, away);
  }
  /** Teleports beside `name` and runs frames until the count moves (at most half a second). */
  void hit_and_wait(const std::string& name) {
    // The count is read before the teleport, and the loop stops on the frame it changes, so time()
    // afterwards is the time of the hit. The car stays beside the block. If no hit comes, the loop
    // gives up after 30 frames and the caller's check of the count fails.
    const int before = HitParkingCar_ZR61::counter;
    lp::teleport(*car, beside(name));
    for (int i = 0; i < 30 && HitParkingCar_ZR61::counter == before; ++i) frames(1);
  }
  /** Back to a level's start: no hits, every reference set, the car free and the view chasing it. */
  void start_over() {
    HitParkingCar_ZR61::reset_hits();
    // A failure wait left from an earlier case would otherwise open the dialog in the middle of
    // the next one.
    hits->stop_all_routines();
    hits->MainCamera = camera;
    hits->targetFixedPositionss = crash_view;
    hits->HitText = hit_text;
    hit_text->text = "0";
    camera->set_tag("MainCamera");
    // The fourth hit freezes the body; it is set free here so that the next case starts with a
    // movable car.
    car->get_component<lp::RigidBody>()->release();
    view->mode = lp::VehicleCamera::k_follow;
    put(*car, away);
  }
  // True only when all three position axes and all three rotation axes are held, so a partly
  // frozen car counts as free.
  bool frozen() const {
    auto* b = car->get_component<lp::RigidBody>();
    return b->freeze_position_x && b->freeze_position_y && b->freeze_position_z && b->freeze_rotation_x &&
           b->freeze_rotation_y && b->freeze_rotation_z;
  }

  const lp::Vec3 away{0, 0.7f, -20};
  lp::GameObject* car = nullptr;
  HitParkingCar_ZR61* hits = nullptr;
  lp::GameObject* crash_view = nullptr;
  lp::Text* hit_text = nullptr;
  std::map<std::string, lp::GameObject*> parked;
};

TEST_F(Hits, OnlyADifferentParkedCarFromTheLastCounts) {
  struct Case {
    std::vector<std::string> touched;
    int count;
    const char* text;
    const char* last;
  };
  // Only the last car is remembered. In A, B, A, C the second A counts because B came between,
  // giving 4. In A, B, X, B the untagged X does not replace B as the last car, so the second B
  // adds nothing and the count stays 2. In the five-hit case the count reaches 5 while the text
  // stops at "4".
  const Case cases[] = {
      {{"A", "B", "A", "C"}, 4, "4", "C"},
      {{"A", "A", "A"}, 1, "1", "A"},
      {{"A", "B", "X", "B"}, 2, "2", "B"},
      {{"B", "A", "B", "A", "B"}, 5, "4", "B"},
  };
  for (const Case& c : cases) {
    std::string seq;
    for (const auto& t : c.touched) seq += t;
    SCOPED_TRACE(seq);
    start_over();
    for (const auto& t : c.touched) touch(t);
    EXPECT_EQ(HitParkingCar_ZR61::counter, c.count);
    EXPECT_EQ(hit_text->text, c.text);
    EXPECT_EQ(HitParkingCar_ZR61::lastHittedcar, c.last);
  }
}

TEST_F(Hits, FourthHitFixesTheViewFreezesTheCarAndFailsAfterThreeAndAHalfSecondsOfPlay) {
  const std::pair<const char*, const char*> steps[] = {{"A", "1"}, {"B", "2"}, {"A", "3"}};
  for (const auto& [name, text] : steps) {
    touch(name);
    EXPECT_EQ(hit_text->text, text) << name;
    EXPECT_EQ(view->mode, lp::VehicleCamera::k_follow) << "only the fourth hit moves the view";
    EXPECT_FALSE(frozen());
  }
  // Unlike touch(), this leaves the car where it hit and returns on the frame of the hit, which
  // the timing below starts from.
  hit_and_wait("C");
  ASSERT_EQ(HitParkingCar_ZR61::counter, 4);
  const double hit_at = time();
  // The unscaled clock runs on through a pause, so comparing it with the game clock shows how long
  // the wait stood still.
  const double hit_unscaled = m_engine.clock().unscaled_time();
  EXPECT_EQ(hit_text->text, "4");
  EXPECT_EQ(view->mode, lp::VehicleCamera::k_fixed);
  EXPECT_EQ(view->fixed_target.get(), crash_view);
  EXPECT_TRUE(frozen());
  const lp::Vec3 stopped = car->transform().position();

  // One second into the wait the player pauses for two seconds: the wait stands still meanwhile.
  run(1);
  // A time scale of 0 stops the game clock, on which the failure wait is measured.
  m_engine.clock().set_time_scale(0);
  run(2);
  EXPECT_FALSE(panels.failed->active_self());
  m_engine.clock().set_time_scale(1);
  while (!panels.failed->active_self() && time() < hit_at + 5) frames(1);
  ASSERT_TRUE(panels.failed->active_self());
  const double waited = time() - hit_at;
  // The wait can only end on a frame, so it may overrun by up to one frame but must not end early.
  EXPECT_GE(waited, HitParkingCar_ZR61::k_failed_after - 1e-6);
  EXPECT_LE(waited, HitParkingCar_ZR61::k_failed_after + k_frame + 1e-6);
  EXPECT_NEAR(m_engine.clock().unscaled_time() - hit_unscaled, waited + 2.0, 1e-6) << "exactly the pause later";
  EXPECT_LT(glm::length(car->transform().position() - stopped), 0.01f) << "the frozen car stays where it hit";
}

TEST_F(Hits, AFifthCarChangesNothingButTheCount) {
  for (const char* n : {"A", "B", "A"}) touch(n);
  hit_and_wait("C");
  ASSERT_EQ(HitParkingCar_ZR61::counter, 4);
  // Taken after the fourth hit, so that only effects from the fifth would raise it.
  const std::size_t effects = lp::log::count_containing("spawns at the car");
  hit_and_wait("D");
  EXPECT_EQ(HitParkingCar_ZR61::counter, 5);
  EXPECT_EQ(HitParkingCar_ZR61::lastHittedcar, "D");
  EXPECT_EQ(hit_text->text, "4");
  EXPECT_EQ(lp::log::count_containing("spawns at the car"), effects) << "no effect for a fifth hit";
  // The fourth hit's wait is still pending, and the fifth must not start a second one beside it.
  EXPECT_EQ(hits->routine_count(), 1u) << "one failure per count";
}

TEST_F(Hits, AMissingReferenceEndsTheHandlingAtItsStep) {
  struct Case {
    const char* name;
    void (*breaks)(Hits&);
    std::vector<std::string> touched;
    int count;
    const char* last;
    bool fixed_view;
    bool frozen;
    std::string log;
  };
  // Each case removes one reference, and what has or has not happened shows the order of the
  // steps. The count rises first, so a missing HitText still gives 1 but leaves the last name
  // empty. Without the crash viewpoint or the tagged camera, the fourth hit stops before C is
  // recorded, so the last name is still A. Without MainCamera the view is fixed, the car frozen
  // and C recorded, and only the dialog is missing.
  const Case cases[] = {
      {"no HitText",
       [](Hits& t) { t.hits->HitText = nullptr; },
       {"A"},
       1,
       "",
       false,
       false,
       "HitParkingCar_ZR61 on 'Player': HitText is not set; the handling stops at this step"},
      {"no crash viewpoint",
       [](Hits& t) { t.hits->targetFixedPositionss = nullptr; },
       {"A", "B", "A", "C"},
       4,
       "A",
       false,
       false,
       "HitParkingCar_ZR61 on 'Player': targetFixedPositionss is not set; the handling stops at this step"},
      {"no main camera tagged",
       [](Hits& t) { t.camera->set_tag("Untagged"); },
       {"A", "B", "A", "C"},
       4,
       "A",
       false,
       false,
       "HitParkingCar_ZR61 on 'Player': no VehicleCamera on the object tagged \"MainCamera\"; the handling stops at "
       "this step"},
      {"no MainCamera",
       [](Hits& t) { t.hits->MainCamera = nullptr; },
       {"A", "B", "A", "C"},
       4,
       "C",
       true,
       true,
       "HitParkingCar_ZR61 on 'Player': MainCamera is not set; the handling stops at this step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_over();
    // start_over() does not clear the log, so the report is counted against what was there before
    // the case.
    const std::size_t logged = lp::log::count_containing(c.log);
    c.breaks(*this);
    for (const auto& t : c.touched) touch(t);
    // Runs past the time the dialog would need, so its absence below means that it is not coming,
    // not that it is late.
    run(HitParkingCar_ZR61::k_failed_after + 0.5);
    EXPECT_EQ(HitParkingCar_ZR61::counter, c.count);
    EXPECT_EQ(HitParkingCar_ZR61::lastHittedcar, c.last) << "the steps after the missing one do not happen";
    EXPECT_EQ(view->mode == lp::VehicleCamera::k_fixed, c.fixed_view);
    EXPECT_EQ(frozen(), c.frozen);
    EXPECT_FALSE(panels.failed->active_self());
    // One report per case: the HitText case touches a single car, and in the others only the
    // fourth hit gets as far as the missing reference.
    EXPECT_EQ(lp::log::count_containing(c.log), logged + 1);
  }
}

TEST_F(Hits, TheReferencesItNeedsAreReportedWhenUnset) {
  const lp::ClassInfo& cls = lp::Registry::global().get("HitParkingCar_ZR61");
  for (const char* field : {"MainCamera", "targetFixedPositionss", "HitText"}) {
    SCOPED_TRACE(field);
    // An empty string means that the field has no fault.
    EXPECT_EQ(lp::required_field_fault(*hits, cls.field(field)), "");
    // A bare instance with nothing assigned, so each of the three fields is unset.
    HitParkingCar_ZR61 empty;
    EXPECT_EQ(lp::required_field_fault(empty, cls.field(field)), "is not set");
  }
}

// ---- failure zones ----

class FailureZone : public HazardScene {
 protected:
  // Drop and Sign are triggers of the same size, 20 m apart, and differ only in tag, so a
  // different outcome between them comes from the tag. The car starts outside both.
  void SetUp() override {
    HazardScene::SetUp();
    car = &player_car({0, 0.7f, -20});
    car->add_component<MissionFaileddd_ZR61>();
    block("Drop", {0, 0.7f, 20}, {8, 3, 8}, true, "MissionFailed");
    block("Sign", {20, 0.7f, 20}, {8, 3, 8}, true, "Untagged");
    frames(2);
  }
  /** Teleports into `at` and runs frames until the driving view goes off (at most half a second). */
  void enter(const lp::Vec3& at) {
    // The view going off is the sign that the entry was handled. The view must be on beforehand,
    // or the loop ends without running a frame; a second entry therefore needs it switched on
    // again first.
    lp::teleport(*car, at);
    for (int i = 0; i < 30 && view->enabled(); ++i) frames(1);
  }
  std::size_t failed_sounds() const { return lp::sound_count(*camera); }

  lp::GameObject* car = nullptr;
};

TEST_F(FailureZone, TwoEntriesASecondApartOpenTheDialogOnceAfterTheFirst) {
  enter({0, 0.7f, 20});
  ASSERT_FALSE(view->enabled()) << "the view stops where it is";
  const double first = time();
  const lp::Vec3 view_at = camera->transform().position();
  // Out of the zone and back in, so that the second visit is a new entry with a wait of its own.
  put(*car, {0, 0.7f, -20});
  view->set_enabled(true);
  while (time() < first + 1) frames(1);
  enter({0, 0.7f, 20});
  ASSERT_FALSE(view->enabled());
  while (!panels.failed->active_self() && time() < first + 3) frames(1);
  ASSERT_TRUE(panels.failed->active_self());
  // Measured from the first entry: the second, about a second later, must neither restart nor
  // extend the wait.
  EXPECT_GE(time() - first, MissionFaileddd_ZR61::k_failed_after - 1e-6);
  EXPECT_LE(time() - first, MissionFaileddd_ZR61::k_failed_after + k_frame + 1e-6);
  // The number of sounds with the dialog just opened; a second opening would be expected to add to
  // it.
  const std::size_t sounds = failed_sounds();
  EXPECT_GT(sounds, 0u);
  // The dialog stopped play: the later entry's wait never ends while it is up.
  run(2);
  EXPECT_EQ(m_engine.clock().time_scale(), 0);
  EXPECT_EQ(failed_sounds(), sounds) << "the dialog opens once";
  EXPECT_EQ(camera->transform().position(), view_at);
}

TEST_F(FailureZone, AnotherTagChangesNothing) {
  put(*car, {20, 0.7f, 20});
  run(2);
  EXPECT_TRUE(view->enabled());
  // No routine at all means that no wait was begun, which says more than the dialog still being
  // closed.
  EXPECT_EQ(car->get_component<MissionFaileddd_ZR61>()->routine_count(), 0u);
  EXPECT_FALSE(panels.failed->active_self());
}

}  // namespace
}  // namespace liftpark::test
