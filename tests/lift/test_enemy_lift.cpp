// An other vehicle on real physics: a kinematic box driving a three-waypoint path past static raise and
// lowering zones, its movers switched on their timings, its removal two minutes after it starts, the zone
// that takes "car"-tagged objects away, and a kinematic vehicle pushing the player's car out of its way.

#include <string>
#include <vector>

#include "game/lift/enemy_elevator.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/path_follower.hpp"
#include "tests/objectives/hazards_scene.hpp"

namespace liftpark::test {
namespace {

using Controller = EnableEnemyElevator_ZR61;

/** Counts the trigger contacts its zone hears, to tell a contact that was ignored from one that never was. */
class TouchCount final : public lp::Behaviour {
 public:
  int touches = 0;
  void on_trigger_enter(lp::GameObject& /*other*/) override { ++touches; }
};

constexpr float k_height = 1;
constexpr float k_speed = 5;

class OtherVehicle : public HazardScene {
 public:
  void SetUp() override {
    HazardScene::SetUp();
    lp::GameObject& path = m_engine.create_object("Path");
    for (float z : {0.0f, 30.0f, 60.0f})
      m_engine.create_object("W" + std::to_string(static_cast<int>(z)), &path)
          .transform()
          .set_position({0, k_height, z});

    vehicle = &m_engine.create_object("Other");
    vehicle->transform().set_position({0, k_height, -5});
    lp::testing::box(*vehicle, {1.8f, 1, 4});
    vehicle->add_component<lp::RigidBody>()->is_kinematic = true;
    follower = vehicle->add_component<CharterScript_ZR61>();
    follower->pathsGiven = &path;
    follower->speed = k_speed;
    follower->set_enabled(false);
    controller = vehicle->add_component<Controller>();
    controller->car = vehicle;

    body = &part("Body", {0, 0, 0});
    raise_body = mover<EnemyElevatedCar_ZR61>(*body, {0, 1, 0}, 1);
    lower_body = mover<SitDownEnemyCar_ZR61>(*body, {0, -1, 0}, 1);
    controller->Body = body;
    const struct {
      const char* name;
      lp::Ref<lp::GameObject> Controller::*raise;
      lp::Ref<lp::GameObject> Controller::*lower;
      lp::Vec3 aside;
    } parts[] = {
        {"LeftTyre", &Controller::EnemyLeftTyre, &Controller::deLeftTyre, {-1, 0, 0}},
        {"RightTyre", &Controller::EnemyRightTyre, &Controller::deRightTyre, {1, 0, 0}},
        {"ColumnLR", &Controller::CylinderLeftRear, nullptr, {0, -1, 0}},
        {"ColumnLF", &Controller::CylinderLeftFront, nullptr, {0, -1, 0}},
        {"ColumnRF", &Controller::CylinderRightFront, nullptr, {0, -1, 0}},
        {"ColumnRR", &Controller::CylinderRightRear, nullptr, {0, -1, 0}},
    };
    for (const auto& p : parts) {
      lp::GameObject& o = part(p.name, {0, 0, 0});
      controller->*p.raise = &o;
      if (p.lower) controller->*p.lower = &o;
      // What the raise moves in 0.25 s the lowering moves back in 0.14 s.
      raise_movers.push_back(mover<ElevateEnemyLeftTyre_ZR61>(o, p.aside, 2));
      lower_movers.push_back(mover<DeElevateEnemyTyre_ZR61>(o, -p.aside, 2 * 0.25f / 0.14f));
      moved.push_back(&o);
    }
    for (int i = 0; i < 4; ++i) {
      lp::GameObject& wheel = part("Wheel" + std::to_string(i), {i < 2 ? -0.8f : 0.8f, -0.4f, i % 2 ? 1.3f : -1.3f});
      auto* spinner = wheel.add_component<MoveTires_ZR61>();
      spinner->set_enabled(false);
      spinners.push_back(spinner);
      controller->tyres.emplace_back(&wheel);
    }
  }

  lp::GameObject& part(const std::string& name, const lp::Vec3& at) {
    lp::GameObject& o = m_engine.create_object(name, vehicle);
    o.transform().set_local_position(at);
    return o;
  }
  template <class M>
  M* mover(lp::GameObject& o, const lp::Vec3& direction, float speed) {
    M* m = o.add_component<M>();
    m->x = direction.x;
    m->y = direction.y;
    m->z = direction.z;
    m->speed = speed;
    m->set_enabled(false);
    return m;
  }
  /** A static trigger across the path at `z`, tagged `tag`, that counts what touches it. */
  lp::GameObject& zone(const std::string& name, float z, const std::string& tag) {
    lp::GameObject& o = block(name, {0, k_height, z}, {6, 3, 1}, true, tag);
    o.add_component<TouchCount>();
    return o;
  }
  static int touches(const lp::GameObject& o) { return o.get_component<TouchCount>()->touches; }

  /** Runs frames until `done` holds (or `limit` seconds pass) and returns the time it first held. */
  template <class F>
  double run_until(F done, double limit = 30) {
    const double until = time() + limit;
    while (!done() && time() < until) frames(1);
    EXPECT_TRUE(done()) << "still not so at " << time();
    return time();
  }
  void run_to(double at) {
    while (time() < at - k_frame / 2) frames(1);
  }
  template <class M>
  static std::vector<bool> on(const std::vector<M*>& movers) {
    std::vector<bool> flags;
    for (const M* m : movers) flags.push_back(m->enabled());
    return flags;
  }
  float z() const { return vehicle->transform().position().z; }

  const std::vector<bool> all_on = std::vector<bool>(6, true);
  const std::vector<bool> all_off = std::vector<bool>(6, false);
  lp::GameObject* vehicle = nullptr;
  CharterScript_ZR61* follower = nullptr;
  Controller* controller = nullptr;
  lp::GameObject* body = nullptr;
  EnemyElevatedCar_ZR61* raise_body = nullptr;
  SitDownEnemyCar_ZR61* lower_body = nullptr;
  std::vector<ElevateEnemyLeftTyre_ZR61*> raise_movers;
  std::vector<DeElevateEnemyTyre_ZR61*> lower_movers;
  std::vector<lp::GameObject*> moved;
  std::vector<MoveTires_ZR61*> spinners;
};

TEST_F(OtherVehicle, StartsDrivingAndSpinningItsWheelsOneSecondAfterItStarts) {
  frames(1);
  const double started = time();
  run_to(started + 1 - k_frame);
  EXPECT_FALSE(follower->enabled());
  EXPECT_FALSE(spinners[0]->enabled());
  EXPECT_FLOAT_EQ(z(), -5) << "the vehicle waits for its first second";
  run_to(started + 1 + k_frame);
  EXPECT_TRUE(follower->enabled());
  for (const auto* s : spinners) EXPECT_TRUE(s->enabled());
  frames(10);
  EXPECT_GT(z(), -5) << "the vehicle drives toward its first waypoint";
}

TEST_F(OtherVehicle, RaiseStopsItThenMovesWheelsAndColumnsAndTheLoweringNeverStopsIt) {
  lp::GameObject& raise = zone("Raise", 12, Controller::k_raise_tag);
  lp::GameObject& again = zone("RaiseAgain", 18, Controller::k_raise_tag);
  lp::GameObject& lower = zone("Lower", 32, Controller::k_lower_tag);
  lp::GameObject& other = zone("Other", 8, "Untagged");
  controller->eneableEnemyElevator = &raise;

  const double contact = run_until([&] { return controller->isElevated; });
  EXPECT_EQ(touches(other), 1) << "the zone of another tag was passed";
  EXPECT_FALSE(controller->isDisableElevated);
  EXPECT_FALSE(follower->enabled()) << "the vehicle stops";
  EXPECT_TRUE(raise_body->enabled()) << "the body rises";
  EXPECT_EQ(on(raise_movers), all_off);
  const float stopped_at = z();
  const float body_start = body->transform().local_position().y;

  run_to(contact + 1.5 - k_frame);
  EXPECT_FLOAT_EQ(z(), stopped_at) << "standing still while the body rises";
  EXPECT_TRUE(raise_body->enabled());
  run_to(contact + 1.5);
  EXPECT_FALSE(raise_body->enabled());
  EXPECT_TRUE(follower->enabled()) << "the vehicle drives on";
  EXPECT_EQ(on(raise_movers), all_on);
  EXPECT_NEAR(body->transform().local_position().y - body_start, 1.5f, 1.01f * k_frame);

  run_to(contact + 1.75 - k_frame);
  EXPECT_EQ(on(raise_movers), all_on);
  run_to(contact + 1.75);
  EXPECT_EQ(on(raise_movers), all_off);
  EXPECT_NEAR(moved[0]->transform().local_position().x, -0.5f, 2.01f * k_frame) << "0.25 s at 2 units a second";
  EXPECT_TRUE(raise.active_self());

  run_to(contact + 2.0 - k_frame);
  EXPECT_TRUE(raise.active_self());
  run_to(contact + 2.0);
  EXPECT_FALSE(raise.active_self()) << "the raise zone is hidden 2 s after the contact";

  // The second raise zone is touched and changes nothing.
  run_until([&] { return touches(again) > 0; });
  frames(2);
  EXPECT_TRUE(follower->enabled());
  EXPECT_FALSE(raise_body->enabled());
  EXPECT_TRUE(again.active_self());

  // The lowering: the vehicle moves on in every frame of it.
  const double lowering = run_until([&] { return controller->isDisableElevated; });
  EXPECT_EQ(touches(lower), 1);
  EXPECT_FALSE(controller->isElevated);
  EXPECT_TRUE(lower_body->enabled());
  float last = z();
  while (time() < lowering + 1.64 + k_frame / 2) {
    frames(1);
    EXPECT_GT(z(), last) << "at " << time() - lowering << " s into the lowering";
    last = z();
    const double into = time() - lowering;
    if (into < 1.5 - k_frame / 2) {
      EXPECT_TRUE(lower_body->enabled()) << into;
    } else if (into < 1.64 - k_frame / 2) {
      EXPECT_EQ(on(lower_movers), all_on) << into;
    }
  }
  EXPECT_FALSE(lower_body->enabled());
  EXPECT_EQ(on(lower_movers), all_off);
  EXPECT_NEAR(body->transform().local_position().y, body_start, 2.01f * k_frame) << "the body is back down";
  EXPECT_NEAR(moved[0]->transform().local_position().x, 0, (2 + 2 * 0.25f / 0.14f) * k_frame)
      << "the wheel is back, within a frame's step of each mover";
  EXPECT_TRUE(lower.active_self()) << "a lowering zone is never hidden";
}

TEST_F(OtherVehicle, AfterALoweringARaiseZoneRaisesItAgain) {
  zone("LowerFirst", 8, Controller::k_lower_tag);
  lp::GameObject& raise = zone("Raise", 20, Controller::k_raise_tag);
  run_until([&] { return controller->isDisableElevated; });
  EXPECT_TRUE(follower->enabled()) << "a lowering without a raise runs all the same, and never stops it";
  EXPECT_TRUE(lower_body->enabled());
  run_until([&] { return controller->isElevated; });
  EXPECT_EQ(touches(raise), 1);
  EXPECT_FALSE(controller->isDisableElevated);
  EXPECT_FALSE(follower->enabled());
  EXPECT_TRUE(raise_body->enabled());
}

TEST_F(OtherVehicle, LeavesPlayTwoMinutesAfterItStartsMidSequenceAndAPauseDelaysIt) {
  frames(1);
  const double started = time();
  run(10);
  m_engine.clock().set_time_scale(0);
  frames(300);
  m_engine.clock().set_time_scale(1);
  EXPECT_NEAR(time(), started + 10, k_frame) << "the paused frames did not count";

  // A raise zone put onto the vehicle shortly before its time is up: the raise is under way at 120 s.
  run_to(started + 119.5);
  ASSERT_TRUE(vehicle->active_self());
  lp::GameObject& raise = zone("Raise", z(), Controller::k_raise_tag);
  run_until([&] { return controller->isElevated; }, 1);
  EXPECT_TRUE(raise_body->enabled());
  EXPECT_GT(controller->routine_count(), 0u);

  run_to(started + 120 - k_frame);
  EXPECT_TRUE(vehicle->active_self());
  run_to(started + 120);
  EXPECT_FALSE(vehicle->active_self()) << "hidden wherever it is";
  EXPECT_EQ(controller->routine_count(), 0u) << "no routine left";
  run(3);
  EXPECT_TRUE(raise.active_self()) << "the raise never finished: its zone stays";
  EXPECT_TRUE(raise_body->enabled()) << "nothing switched its movers after it left";
}

TEST_F(OtherVehicle, WithNoWheelsListedNothingSpinsAndItStillDrives) {
  controller->tyres.clear();
  run(1.5);
  EXPECT_TRUE(follower->enabled());
  for (const auto* s : spinners) EXPECT_FALSE(s->enabled());
  EXPECT_EQ(lp::log::count_containing(Controller::k_class), 0u);
}

TEST_F(OtherVehicle, AReferenceNotSetIsLoggedOnceAndThatHandlingEnds) {
  // Movers are listed in the fixture's order: left and right wheel, then columns LR, LF, RF, RR. A step
  // that meets a missing part keeps what it did before it and does nothing after it.
  const std::vector<bool> none = all_off;
  const struct {
    lp::Ref<lp::GameObject> Controller::*field;
    const char* name;
    bool raise;
    bool follower_on_after;
    std::vector<bool> raise_on;
    std::vector<bool> lower_on;
  } cases[] = {
      {&Controller::car, "car", true, true, none, none},
      {&Controller::Body, "Body", true, false, none, none},
      {&Controller::CylinderRightRear, "CylinderRightRear", true, false, {true, true, true, true, true, false}, none},
      {&Controller::deRightTyre, "deRightTyre", false, true, none, {true, false, true, true, true, true}},
  };
  frames(1);
  run(1.1);
  lp::GameObject& trigger_zone = m_engine.create_object("Zone");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lp::log::clear_memory();
    controller->isElevated = controller->isDisableElevated = false;
    follower->set_enabled(true);
    const lp::Ref<lp::GameObject> kept = controller->*c.field;
    controller->*c.field = nullptr;
    trigger_zone.set_tag(c.raise ? Controller::k_raise_tag : Controller::k_lower_tag);
    controller->on_trigger_enter(trigger_zone);
    run(2.5);
    const std::string line = std::string(Controller::k_class) + " on 'Other': " + c.name + " is not set";
    EXPECT_EQ(lp::log::count_containing(line), 1u);
    EXPECT_EQ(lp::log::count_containing(Controller::k_class), 1u) << "one line only";
    EXPECT_EQ(follower->enabled(), c.follower_on_after);
    EXPECT_EQ(on(raise_movers), c.raise_on);
    EXPECT_EQ(on(lower_movers), c.lower_on);
    controller->*c.field = kept;
    for (auto* m : raise_movers) m->set_enabled(false);
    for (auto* m : lower_movers) m->set_enabled(false);
    raise_body->set_enabled(false);
    lower_body->set_enabled(false);
  }
}

TEST_F(OtherVehicle, TheRemovalZoneHidesWhatIsTaggedCarAndLetsOthersPass) {
  lp::GameObject& removal = block("Removal", {20, 1, 0}, {4, 3, 4}, true);
  removal.add_component<DisableEnemyCar_ZR61>();
  const struct {
    const char* tag;
    bool kinematic;
    bool hidden;
  } cases[] = {
      {"car", true, true},
      {"car", false, true},
      {"Untagged", true, false},
      {"Enemy", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.kinematic ? " kinematic" : " dynamic"));
    lp::GameObject& o = block(std::string("Passer_") + c.tag, {40, 1, 0}, {1, 1, 1}, false, c.tag);
    o.add_component<lp::RigidBody>()->is_kinematic = c.kinematic;
    frames(2);
    put(o, {20, 1, 0});
    EXPECT_EQ(!o.active_self(), c.hidden);
    lp::teleport(o, {40, 1, 0});
    o.set_active(false);
  }
}

TEST_F(OtherVehicle, PushesThePlayersCarOutOfItsWay) {
  lp::GameObject& car = player_car({0, 0.7f, 10});
  run(1.5);
  const lp::Vec3 parked = car.transform().position();
  run(3);
  const lp::Vec3 now = car.transform().position();
  EXPECT_GT(now.z - parked.z, 1.0f) << "the player's car is shoved along the path";
  EXPECT_GT(z(), 4) << "the other vehicle kept driving";
}

}  // namespace
}  // namespace liftpark::test
