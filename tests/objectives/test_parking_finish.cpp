// The other winning routes on real physics: the completion zone, the finish block and line, the automatic
// parking run, and every win made with little time left ending in the success dialog.

#include <functional>

#include <gtest/gtest.h>

#include "engine/media/animator.hpp"
#include "engine/media/audio_source.hpp"
#include "game/objectives/finish.hpp"
#include "game/objectives/mobile_input.hpp"
#include "game/objectives/park_anim.hpp"
#include "game/objectives/parking.hpp"
#include "parking_scene.hpp"

namespace liftpark::test {
namespace {

// Drives a car or a crate into the goal objects and checks what follows: contact, countdown off, a
// timed routine, the success dialog. WinRoutes adds the goal objects to the shared parking scene,
// and AutomaticParking extends it with a zone, a ramp and a car prepared for the automatic run.
// The physics tests let the scene run briefly, move a body with put or a velocity, then step
// frames until a panel, a flag or a log line changes. Panels, countdown, vehicle manager and
// stored player keys belong to the scene, so the tests that loop over a table of cases call level
// before they build again.
constexpr float k_goal_z = 10;
// A car put here has its chassis 0.2 m inside a kerb at k_goal_z.
const lp::Vec3 k_into_goal{0, 0.7f, k_goal_z - 1.8f};

// The names given here, "Bay" and "Berth", also appear in the log lines expected further down, so
// a rename has to be made in both places.
class WinRoutes : public ParkingScene {
 public:
  /** The player car in slot 0, with a small solid part `part` at its rear. */
  lp::GameObject& player(const std::string& name = "Car blue_1", const std::string& part = "ShowTire") {
    // Both names matter to the code under test: Parking_ZR61 picks its handling by the car's name,
    // and the completion zone looks at the name of the part that enters.
    lp::GameObject& c = car(name, 0, {0, 0.7f, 0});
    lp::GameObject& p = m_engine.create_object(part, &c);
    // With the car at z = 8 the part is centred at z = 6.5 and reaches from 6.25 to 6.75, which is
    // inside the completion zone's 6 to 10.
    p.transform().set_local_position({0, 0, -1.5f});
    lp::testing::box(p, {0.5f, 0.3f, 0.5f});
    return c;
  }

  /** A completion zone: a trigger bay 4 m long whose back end is at k_goal_z. */
  lp::GameObject& completion_zone() {
    lp::GameObject& zone = m_engine.create_object("Bay");
    // The centre is half the zone's length short of the goal: 10 - 2 = 8, so the 4 m box spans z =
    // 6 to 10.
    zone.transform().set_position({0, 1, k_goal_z - 2});
    trigger_box(zone, {3, 2, 4});
    // The zone's handling stops with a log line when MainCamera is null, so a zone that is meant
    // to win needs it set.
    zone.add_component<MissionComplete_ZR61>()->MainCamera = camera;
    return zone;
  }

  // Nothing is assigned on Finish_ZR61 because its handling only needs a rigid body on whatever
  // strikes the block.
  lp::GameObject& finish_block() {
    lp::GameObject& block = kerb("Berth", {0, 0.6f, k_goal_z});
    block.add_component<Finish_ZR61>();
    return block;
  }

  // Reads the dialog and not the countdown: the countdown goes off at the contact, seconds before
  // the dialog opens.
  bool won() const { return panels.success->active_self(); }
};

// In each case the time left is shorter than the wait before the dialog, for example 2 s against
// 10 s for the final spot. A countdown left running would therefore reach its time-up panel first.
TEST_F(WinRoutes, WinsWithLittleTimeLeftEndInTheSuccessDialog) {
  const struct {
    const char* goal;
    float time_left;
    double wait;
  } cases[] = {{"final spot", 2, 10},
               {"chain's last spot", 1, 3.5 + k_frame},
               {"finish block", 1, 4},
               {"completion zone", 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.goal);
    level(k_gameplay_index);
    const std::string goal = c.goal;
    // "Car blue_2" makes Parking_ZR61 treat the spot as the final one; with "Car blue_1" it would
    // be an intermediate step without a win.
    lp::GameObject& car = player(goal == "final spot" ? "Car blue_2" : "Car blue_1");
    if (goal == "final spot") {
      kerb("S2", {0, 0.6f, k_goal_z}).add_component<Parking_ZR61>()->counterBack = counter_text;
    } else if (goal == "chain's last spot") {
      // nextprk stays unset, which makes this spot the last of its chain. Its wait is one frame
      // for the victory panel plus 3.5 s.
      auto* spot = kerb("SB", {0, 0.6f, k_goal_z}).add_component<Parkingtwoo_ZR61>();
      spot->counterBack = counter_text;
      spot->FinishCam = &object("FinishCam");
    } else if (goal == "finish block") {
      finish_block();
    } else {
      completion_zone();
    }
    run(0.5);
    // Enabled only after the half second of settling, so that this run takes nothing from the
    // short time left.
    countdown->set_enabled(true);
    countdown->timeToCompleteLevel = c.time_left;
    // The zone is a trigger and the car is put at its centre, z = 8; the other goals are solid and
    // need the chassis pushed into them.
    put(car, goal == "completion zone" ? lp::Vec3{0, 0.7f, k_goal_z - 2} : k_into_goal);
    ASSERT_TRUE(run_until([&] { return !countdown->enabled(); }, 0.5)) << "the win switches the countdown off";
    const double won_at = time();
    // Stops at whichever panel opens first, so a time-up fails on the checks below and not as a
    // bare timeout.
    ASSERT_TRUE(run_until([&] { return won() || panels.timesup->active_self(); }, c.wait + 1));
    EXPECT_TRUE(won());
    EXPECT_FALSE(panels.timesup->active_self());
    EXPECT_FALSE(TimeManager_ZR61::isTimeOver);
    // The clock is read between whole frames, so the measured wait may be one frame off; one and a
    // half frames allows that and no more.
    EXPECT_NEAR(time() - won_at, c.wait, 1.5 * k_frame);
  }
}

// The chassis enters the zone along with the part in both rounds. One routine for "ShowTire" and
// none for "BasePP" shows that the part's name decides, and that the chassis adds no routine of
// its own.
TEST_F(WinRoutes, CompletionZoneAnswersOnlyTheShowTirePart) {
  for (const char* part : {"ShowTire", "BasePP"}) {
    SCOPED_TRACE(part);
    level(k_gameplay_index);
    lp::GameObject& car = player("Car blue_1", part);
    lp::GameObject& zone = completion_zone();
    run(0.5);
    put(car, {0, 0.7f, k_goal_z - 2});
    run(0.5);
    const bool counts = std::string(part) == "ShowTire";
    EXPECT_EQ(zone.get_component<MissionComplete_ZR61>()->routine_count(), counts ? 1u : 0u);
    // Leaving the zone changes nothing.
    put(car, {0, 0.7f, -10});
    // With the 0.5 s spent inside, 3.5 s have passed since the entry, which is more than the
    // zone's 3 s wait.
    run(3);
    EXPECT_EQ(won(), counts);
    EXPECT_FALSE(all_axes_frozen(body(car))) << "the zone does not stop the car";
  }
}

// Uses a plain crate to show that the block asks for no car name and no vehicle slot, only for a
// body.
TEST_F(WinRoutes, FinishBlockFreezesWhateverStrikesItAndWinsFourSecondsLater) {
  lp::GameObject& crate = m_engine.create_object("Crate");
  crate.transform().set_position({0, 0.5f, 0});
  lp::testing::box(crate, {1, 1, 1});
  crate.add_component<lp::RigidBody>()->mass = 100;
  finish_block();
  countdown->set_enabled(true);
  run(0.5);
  // At 8 m/s the crate needs a little over a second for the roughly 9 m to the block, well within
  // the 3 s limit below.
  body(crate).set_velocity({0, 0, 8});
  ASSERT_TRUE(run_until([&] { return all_axes_frozen(body(crate)); }, 3)) << "the crate reaches the block";
  const double struck_at = time();
  EXPECT_LT(glm::length(body(crate).velocity()), 1e-4f);
  EXPECT_FALSE(countdown->enabled());
  // Kept to compare after the four seconds: a freeze that only cleared the velocity once could
  // still let the crate drift.
  const lp::Vec3 stopped = crate.transform().position();

  ASSERT_TRUE(run_until([&] { return won(); }, 5));
  EXPECT_NEAR(time() - struck_at, 4, 1.5 * k_frame);
  EXPECT_LT(glm::distance(crate.transform().position(), stopped), 1e-3f);
}

TEST_F(WinRoutes, FinishLinePlaysItsClipAtEveryContact) {
  lp::GameObject& car = player();
  lp::GameObject& line = kerb("Line", {0, 0.6f, k_goal_z});
  auto* source = line.add_component<lp::AudioSource>();
  // Keeps the source silent at start, so that the sound count goes up through contacts alone.
  source->play_on_awake = false;
  line.add_component<FinishLine_ZR61>()->clip = "finish";
  run(0.5);
  for (std::size_t contact = 1; contact <= 3; ++contact) {
    // A contact is reported when the touching begins. The car is therefore taken back to z = 0 at
    // the end of each round, and the count must equal the round number: 1, 2, 3.
    put(car, k_into_goal);
    run(0.3);
    EXPECT_EQ(lp::sound_count(line), contact);
    EXPECT_EQ(lp::sound_last(line), "finish");
    put(car, {0, 0.7f, 0});
    run(0.3);
  }
  EXPECT_FALSE(won()) << "the line only sounds";
}

// ---- the automatic parking run ----

class AutomaticParking : public WinRoutes {
 protected:
  void SetUp() override {
    WinRoutes::SetUp();
    manager->input_mode = "touch";
    manager_object->add_component<Vechiclemmobileinputs>();
    // The chassis, a solid part and a hit trigger all enter the zone in the same step.
    the_car = &player("Car blue_1", "BasePP");
    trigger_box(m_engine.create_object("HitTrigger", the_car), {2.4f, 1.3f, 4.6f});
    the_car->add_component<Vechiclemmobileinputs>();
    auto* run_part = the_car->add_component<ParkAnimContt>();
    run_part->car = the_car;
    run_part->racebtn = manager_object;

    // Created hidden, with its animator and sound disabled: the script's start must show the ramp,
    // and the car's entry must then switch on the animation and the sound.
    ramp = &object("truckramp", false);
    ramp->add_component<lp::Animator>()->animation = "raise";
    ramp->get_component<lp::Animator>()->set_enabled(false);
    auto* sound = ramp->add_component<lp::AudioSource>();
    sound->clip = "ramp";
    sound->set_enabled(false);
    other_ramp = &object("truckramp0");
    cam = &object("parkanimcam", false);
    content = &object("animcontent1");

    zone = &m_engine.create_object("ParkZone");
    zone->set_tag("ParkAnim");
    // Turned by 90 degrees so that a car that takes over the zone's heading can be told from one
    // that kept its own 0. The 5 m side of the trigger then lies along x.
    zone->transform().set_position_and_rotation({0, 0.8f, 15}, lp::euler_to_quat({0, 90, 0}));
    trigger_box(*zone, {3, 2, 5});
    auto* script = zone->add_component<ParkAnimScript>();
    script->truckramp = ramp;
    script->truckramp0 = other_ramp;
    script->parkanimcam = cam;
    script->animcontent1 = content;
    countdown->set_enabled(true);
    // Two seconds, with half a second used up by the run below, is less than the 3.5 s before the
    // car drives on. The run can only finish if the entry stops the countdown.
    countdown->timeToCompleteLevel = 2;
    run(0.5);
  }

  lp::GameObject *the_car = nullptr, *ramp = nullptr, *other_ramp = nullptr, *cam = nullptr, *content = nullptr;
  lp::GameObject* zone = nullptr;
};

TEST_F(AutomaticParking, ZoneTakesTheCarAndDrivesItOnAfterThreeAndAHalfSeconds) {
  EXPECT_EQ(lp::log::count_containing("Ramp Hide"), 1u);
  EXPECT_TRUE(ramp->active_self());
  EXPECT_FALSE(other_ramp->active_self());

  // Both controls are held down so that the zeros checked after the entry prove a reset; untouched
  // controls would read zero anyway.
  steering->OnBtnRightPress();
  forward->OnBtnRightPress();
  run(0.3);
  ASSERT_GT(Controlshorizontal::SteeringEular, 0.5f) << "steering is held on the way in";
  put(*the_car, {0, 0.7f, 15});
  ASSERT_TRUE(run_until([&] { return lp::log::count_containing("park Anim Start") > 0; }, 0.5));
  const double entered_at = time();

  EXPECT_FALSE(panels.controls->active_self()) << "gamecontrols hidden";
  EXPECT_FALSE(forward->left);
  EXPECT_EQ(forward->Steeringtemp, 0);
  EXPECT_FALSE(steering->left);
  EXPECT_FALSE(steering->right);
  EXPECT_EQ(steering->Steeringtemp, 0);
  EXPECT_EQ(Controlsvertical::SteeringEular, 0);
  EXPECT_EQ(Controlshorizontal::SteeringEular, 0);
  // The car was put at height 0.7 and the zone's centre is at 0.8. Those 0.1 m exceed the
  // tolerance, so the check fails if the car is not moved to the zone.
  EXPECT_LT(glm::distance(the_car->transform().position(), zone->transform().position()), 0.05f);
  EXPECT_NEAR(the_car->transform().euler_angles().y, 90, 0.5);
  EXPECT_FALSE(all_axes_frozen(body(*the_car))) << "the car is put down free";
  EXPECT_FALSE(countdown->enabled());
  EXPECT_FALSE(zone->get_component<lp::BoxCollider>()->enabled()) << "the zone fires once";
  EXPECT_TRUE(ramp->get_component<lp::Animator>()->enabled());
  EXPECT_TRUE(ramp->get_component<lp::Animator>()->playing());
  EXPECT_TRUE(ramp->get_component<lp::AudioSource>()->enabled());
  EXPECT_TRUE(cam->active_self());
  EXPECT_FALSE(content->active_self());
  // Three colliders of the car enter in one step, yet only one routine may run; a second would
  // start the drive again.
  EXPECT_EQ(the_car->get_component<ParkAnimContt>()->routine_count(), 1u);

  ASSERT_TRUE(run_until([&] { return forward->left; }, 4));
  EXPECT_NEAR(time() - entered_at, 3.5, 1.5 * k_frame);
  EXPECT_FALSE(forward->right);
  // The vertical value builds up over several frames while the flag is set, so it is read after
  // ten.
  frames(10);
  EXPECT_GT(Controlsvertical::SteeringEular, 0.99f);
  const lp::Vec3 from = the_car->transform().position();
  const lp::Vec3 facing = the_car->transform().forward();
  run(2);
  // Projecting the movement on the heading taken before the run counts forward travel only;
  // sliding sideways or rolling back would not pass.
  EXPECT_GT(glm::dot(the_car->transform().position() - from, facing), 1.0f) << "the car drives forward by itself";
  EXPECT_FALSE(panels.timesup->active_self()) << "the countdown, 2 s at the start, never ran out";
  EXPECT_EQ(lp::log::count_containing("park Anim Start"), 1u);
}

// ---- what is missing ends the handling ----

TEST_F(WinRoutes, MissingReferenceEndsTheHandlingWithOneLine) {
  // One row of the table: build makes the receiver, with_body tells whether a newly made other
  // object gets a rigid body, and car_frozen is the freeze state expected at the end.
  struct Case {
    const char* what;
    std::function<lp::GameObject&(WinRoutes&)> build;  // the receiver
    const char* other;                                 // the object it is told about
    const char* line;
    bool with_body = true;
    bool car_frozen = false;  // the steps before the missing one froze it
  };
  const Case cases[] = {
      {"a spot without counterBack",
       [](WinRoutes& t) -> lp::GameObject& {
         t.kerb("S1", {0, 0.6f, k_goal_z}).add_component<Parking_ZR61>();
         return *t.m_engine.find("S1");
       },
       "Car blue_1", "Parking_ZR61 on 'S1': counterBack is not set; the handling stops at this step"},
      {"a car without a body",
       [](WinRoutes& t) -> lp::GameObject& {
         t.kerb("S1", {0, 0.6f, k_goal_z}).add_component<Parking_ZR61>()->counterBack = t.counter_text;
         return *t.m_engine.find("S1");
       },
       "Car blue_1", "Parking_ZR61 on 'S1': no rigid body on 'Car blue_1'; the handling stops at this step", false},
      {"a final spot with no vehicle manager",
       [](WinRoutes& t) -> lp::GameObject& {
         // Removing the tag leaves the manager in place but makes the lookup by tag fail. By then
         // the spot has already frozen the car, hence the second true in this row.
         t.manager_object->set_tag("Untagged");
         t.kerb("S2", {0, 0.6f, k_goal_z}).add_component<Parking_ZR61>()->counterBack = t.counter_text;
         return *t.m_engine.find("S2");
       },
       "Car blue_2", "Parking_ZR61 on 'S2': no active object tagged \"VManager\"; the handling stops at this step",
       true, true},
      {"a chain step with no parking-point marker",
       [](WinRoutes& t) -> lp::GameObject& {
         // The step looks for the arrow before the marker, so without this object the line about
         // "arrow" would be logged instead. The car is expected free, as the freeze comes after
         // both lookups.
         t.object("Arrow").set_tag("arrow");
         auto* spot = t.kerb("SA", {0, 0.6f, k_goal_z}).add_component<Parkingtwoo_ZR61>();
         spot->counterBack = t.counter_text;
         spot->nextprk = &t.object("SB", false);
         return spot->game_object();
       },
       "Car blue_1", "Parkingtwoo_ZR61 on 'SA': no active object tagged \"parkpointt\"; the handling stops"},
      {"a last spot without FinishCam",
       [](WinRoutes& t) -> lp::GameObject& {
         auto* spot = t.kerb("SB", {0, 0.6f, k_goal_z}).add_component<Parkingtwoo_ZR61>();
         spot->counterBack = t.counter_text;
         return spot->game_object();
       },
       "Car blue_3", "Parkingtwoo_ZR61 on 'SB': FinishCam is not set; the handling stops at this step"},
      {"a finish block struck by a body-less object", [](WinRoutes& t) -> lp::GameObject& { return t.finish_block(); },
       "Rock", "Finish_ZR61 on 'Berth': no rigid body on 'Rock'; the handling stops at this step", false},
      {"an automatic run with no car",
       [](WinRoutes& t) -> lp::GameObject& {
         lp::GameObject& part = t.object("Chassis");
         part.add_component<ParkAnimContt>()->racebtn = t.manager_object;
         t.object("ParkZone").set_tag("ParkAnim");
         return part;
       },
       "ParkZone", "ParkAnimContt on 'Chassis': car is not set; the handling stops at this step", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    level(k_gameplay_index);
    lp::GameObject& receiver = c.build(*this);
    lp::GameObject* other = m_engine.find(c.other);
    // An object made by build is used as it is, such as "ParkZone"; with_body has no effect on it.
    if (!other) {
      other = &object(c.other);
      if (c.with_body) other->add_component<lp::RigidBody>();
    }
    run(0.2);
    // Keys as a chain step left them (equal: the manager switches nothing).
    m_engine.settings().set_int("SelectedPlayer", 1);
    m_engine.settings().set_int("PreviousPlayer", 1);
    // Drops whatever the start of the scene logged, so that only lines from the contacts below are
    // counted.
    lp::log::clear_memory();
    // The contact is raised by hand because some of these objects have no body to collide with.
    // Both kinds are sent to each receiver, and the single log line expected shows that it answers
    // to just one of them.
    m_engine.dispatch_contact(lp::ContactKind::Collision, receiver, *other);
    m_engine.dispatch_contact(lp::ContactKind::Trigger, receiver, *other);
    run(0.5);

    EXPECT_EQ(lp::log::count_containing(c.line), 1u);
    EXPECT_TRUE(receiver.active_self()) << "the spot is not used up";
    // The stored value was 1. A completed intermediate parking would make it 2 and a final one 0,
    // so 1 means that neither happened.
    EXPECT_EQ(stored("SelectedPlayer"), 1) << "no car is asked for";
    EXPECT_EQ(lp::log::count_containing("STart2 Cal"), 0u);
    // The casts give the three pointers one common type for the list; those the receiver does not
    // have are null and skipped.
    for (const lp::Behaviour* b : {static_cast<const lp::Behaviour*>(receiver.get_component<Parking_ZR61>()),
                                   static_cast<const lp::Behaviour*>(receiver.get_component<Finish_ZR61>()),
                                   static_cast<const lp::Behaviour*>(receiver.get_component<ParkAnimContt>())})
      if (b) {
        EXPECT_EQ(b->routine_count(), 0u) << "no routine is started";
      }
    if (other->get_component<lp::RigidBody>()) {
      EXPECT_EQ(all_axes_frozen(body(*other)), c.car_frozen);
    }
  }
}

TEST_F(WinRoutes, CompletionZoneWithoutItsMainCameraOpensNothing) {
  lp::GameObject& car = player();
  completion_zone().get_component<MissionComplete_ZR61>()->MainCamera = nullptr;
  run(0.5);
  put(car, {0, 0.7f, k_goal_z - 2});
  // Longer than the 3 s after which a complete zone wins, so a dialog that was merely late would
  // show up here.
  run(3.5);
  EXPECT_EQ(lp::log::count_containing(
                "MissionComplete_ZR61 on 'Bay': MainCamera is not set; the handling stops at this step"),
            1u);
  EXPECT_FALSE(won());
}

}  // namespace
}  // namespace liftpark::test
