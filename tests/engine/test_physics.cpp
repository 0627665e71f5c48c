// The physics world in small scenes on real Bullet: contacts, bodies, rays, teleports.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"
#include "test_physics_support.hpp"

namespace lp::test {
namespace {

using Strings = std::vector<std::string>;

using PhysicsContacts = PhysicsScene;

TEST_F(PhysicsContacts, BodyFallingThroughTriggerRaisesOneBeginOnEachSide) {
  GameObject& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  GameObject& ball_object = ball("Ball", {0, 4, 0});
  ContactLog& zone_log = log_of(zone);
  ContactLog& ball_log = log_of(ball_object);
  run(2);  // falls in, through and out below: nothing stops it
  // Free fall covers about 19.6 in 2 seconds, so the ball ends near -15.6. The limit of -5 is far
  // past the zone's lower face at -1.
  EXPECT_LT(ball_object.transform().position().y, -5);
  // The whole list is compared, so a second begin during the many steps of overlap would fail as
  // surely as none at all.
  EXPECT_EQ(zone_log.triggers, Strings{"Ball"});
  EXPECT_EQ(ball_log.triggers, Strings{"Zone"});
  EXPECT_TRUE(zone_log.collisions.empty());
  EXPECT_TRUE(ball_log.collisions.empty());
}

TEST_F(PhysicsContacts, BodiesThatCollideAndRestRaiseOneBeginEachWhileTouching) {
  GameObject& floor = ground();
  GameObject& lower = box("Lower", {0, 0.5f, 0}, {1, 1, 1}, 1);
  GameObject& upper = box("Upper", {0, 3, 0}, {1, 1, 1}, 1);
  run(4);  // lands, bounces a little, rests
  // The lower box's top is at 1, and half the upper one's height puts its centre at 1.5.
  EXPECT_NEAR(upper.transform().position().y, 1.5f, 0.05f);
  EXPECT_EQ(log_of(upper).collisions, Strings{"Lower"});
  // In order of touching: Lower starts on the ground, and Upper arrives later. The small bounces
  // must not add a name again.
  EXPECT_EQ(log_of(lower).collisions, (Strings{"Ground", "Upper"}));
  EXPECT_EQ(log_of(floor).collisions, Strings{"Lower"});
  EXPECT_TRUE(log_of(lower).triggers.empty());
}

// Every shape falls onto the ground, rests at the height its size says and touches the ground once.
struct ShapeCase {
  const char* name;
  // Adds the collider, and may scale the object, after the test has given it a body.
  std::function<void(GameObject&)> add;
  // The resting height of the object's origin, not of its collider's centre. It is negative when
  // the collider sits far enough above the origin.
  float rest_height;
};

// Joins the physics scene with gtest's parameters, so each ShapeCase runs as a separate test in a
// fresh scene.
class PhysicsShapes : public PhysicsScene, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(PhysicsShapes, RestsOnTheGroundAtItsSize) {
  GameObject& floor = object("Ground", {0, 0, 0});
  floor.transform().set_local_scale({40, 1, 40});
  floor.add_component<MeshCollider>()->mesh = "plane";
  // The mesh name was set after the collider had been added, so the shape has to be built again
  // from it.
  floor.get_component<MeshCollider>()->refresh();
  GameObject& o = object("Thing", {0, 3, 0});
  o.add_component<RigidBody>()->mass = 2;
  GetParam().add(o);
  for (Collider* c : o.get_components<Collider>()) c->refresh();  // fields set after joining the world
  run(4);
  EXPECT_NEAR(o.transform().position().y, GetParam().rest_height, 0.06f) << GetParam().name;
  EXPECT_EQ(log_of(o).collisions, Strings{"Ground"}) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PhysicsShapes,
    ::testing::Values(
        ShapeCase{"box", [](GameObject& o) { o.add_component<BoxCollider>()->size = {2, 0.5f, 2}; }, 0.25f},
        ShapeCase{"sphere", [](GameObject& o) { o.add_component<SphereCollider>()->radius = 0.75f; }, 0.75f},
        ShapeCase{"capsule lying along Z",
                  [](GameObject& o) {
                    auto* c = o.add_component<CapsuleCollider>();
                    c->radius = 0.3f;
                    // Lying down, the capsule rests at its radius of 0.3. Standing on end it would
                    // rest higher, so the height also proves the direction.
                    c->direction = 2;
                  },
                  0.3f},
        ShapeCase{"scaled box hull",
                  [](GameObject& o) {
                    // The hull has to take the object's scale: a box of height 1 scaled by 0.4
                    // rests at 0.2.
                    o.transform().set_local_scale({2, 0.4f, 2});
                    o.add_component<MeshCollider>()->mesh = "box";
                  },
                  0.2f},
        ShapeCase{"offset centre",
                  [](GameObject& o) {
                    auto* c = o.add_component<BoxCollider>();
                    // The box, 1 high, is centred 1 above the origin, so its underside is 0.5
                    // above it. Resting on the ground therefore puts the origin at -0.5.
                    c->center = {0, 1, 0};
                  },
                  -0.5f}),
    [](const auto& info) {
      // Test names in gtest may hold only letters, digits and underscores, so the spaces are
      // replaced. A new case needs a name without other signs that is still unique afterwards.
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(PhysicsContacts, FrozenBodyStaysPutUnderGravityAndImpact) {
  GameObject& held = box("Held", {0, 3, 0}, {1, 1, 1}, 1);
  held.get_component<RigidBody>()->freeze();
  // Fifty times as heavy and 0.2 off centre, so an unfrozen body would be both pushed down and
  // turned.
  GameObject& hammer = ball("Hammer", {0.2f, 6, 0}, 50);
  run(3);
  EXPECT_EQ(log_of(held).collisions, Strings{"Hammer"});
  EXPECT_NEAR(glm::length(held.transform().position() - Vec3(0, 3, 0)), 0, 1e-4f);
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared: 1 means not turned.
  EXPECT_NEAR(std::abs(glm::dot(held.transform().rotation(), Quat(1, 0, 0, 0))), 1, 1e-5f);
  EXPECT_LT(hammer.transform().position().y, 5);  // it hit and rolled off or rests on top

  held.get_component<RigidBody>()->release();
  run(0.5);
  // Half a second of free fall is about 1.2, which takes the body from 3 to about 1.8.
  EXPECT_LT(held.transform().position().y, 2.5f);
}

TEST_F(PhysicsContacts, KinematicBodyIsNotPushed) {
  ground();
  GameObject& wall = box("Wall", {0, 1, 0}, {1, 2, 1}, 1);
  wall.get_component<RigidBody>()->set_kinematic(true);
  GameObject& ram = box("Ram", {-3, 0.5f, 0}, {1, 1, 1}, 500);
  ram.get_component<RigidBody>()->set_velocity({6, 0, 0});
  run(1);
  EXPECT_EQ(log_of(ram).collisions, (Strings{"Ground", "Wall"}));
  // Compared exactly: the simulation must not move a kinematic body at all, even when something
  // 500 times its mass runs into it.
  EXPECT_EQ(wall.transform().position(), Vec3(0, 1, 0));
  // The wall's near face is at -0.5 and the ram reaches 0.5 ahead of its centre, so it should stop
  // near -1. The limit allows a little overlap.
  EXPECT_LT(ram.transform().position().x, -0.9f);
}

TEST_F(PhysicsContacts, KinematicBodyMovedThroughStaticTriggerRaisesIt) {
  GameObject& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  GameObject& lift = box("Lift", {-4, 0, 0}, {1, 1, 1}, 1);
  lift.get_component<RigidBody>()->set_kinematic(true);
  // In, then standing still inside for longer than Bullet takes to put a body to sleep, then out and back.
  for (float x = -4; x <= 0; x += 0.05f) {
    // Moved by code in small steps, as a script would do it. The lift first touches the zone at x
    // = -1.5, where its half width of 0.5 meets the zone's 1.
    lift.transform().set_position({x, 0, 0});
    engine.frame(1.0 / 60);
  }
  run(4);
  // Standing still inside, even with the body asleep, must neither end the overlap nor begin it
  // anew.
  EXPECT_EQ(log_of(zone).triggers, Strings{"Lift"});
  EXPECT_EQ(world.contact_count(), 1u);
  // One jump takes it clear of the zone, so the pair has to end before the return below can count
  // as a new begin.
  lift.transform().set_position({5, 0, 0});
  run(0.2);
  EXPECT_EQ(world.contact_count(), 0u);
  lift.transform().set_position({0.5f, 0, 0});
  run(0.2);
  EXPECT_EQ(log_of(zone).triggers, (Strings{"Lift", "Lift"}));
  EXPECT_EQ(log_of(lift).triggers, (Strings{"Zone", "Zone"}));
}

TEST_F(PhysicsContacts, ColliderOnChildBelongsToParentBody) {
  GameObject& floor = ground();
  GameObject& car = object("Car", {0, 2, 0});
  car.add_component<RigidBody>()->mass = 1000;
  GameObject& chassis = object("Chassis", {0, 2.5f, 0}, &car);
  chassis.transform().set_local_scale({2, 1, 4});
  chassis.add_component<BoxCollider>();
  run(3);
  // The parent's body rests on the child's box, which hangs 0.5 above it: its bottom level with the car.
  EXPECT_NEAR(car.transform().position().y, 0, 0.05f);
  EXPECT_NEAR(chassis.transform().position().y, 0.5f, 0.05f);
  // The ground hears the name of the object that carries the body, not of the child whose box
  // touched it.
  EXPECT_EQ(log_of(floor).collisions, Strings{"Car"});
  EXPECT_EQ(log_of(car).collisions, Strings{"Ground"});
  // The child that holds the collider hears the same contact as its parent.
  EXPECT_EQ(log_of(chassis).collisions, Strings{"Ground"});
  auto hit = world.raycast({0, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  // A ray, unlike a contact, names the collider's own object and gives the body separately.
  EXPECT_EQ(hit->object, &chassis);
  EXPECT_EQ(hit->body, car.get_component<RigidBody>());
}

TEST_F(PhysicsContacts, TwoPartsOfOneBodyLandingTogetherComeToRest) {
  // A plank on two runners: both runners reach the ground in the same step, two touches of one pair of bodies.
  GameObject& floor = box("Ground", {0, -0.5f, 0}, {200, 1, 200});
  GameObject& sled = object("Sled", {0, 2.5f, 0});
  RigidBody& body = *sled.add_component<RigidBody>();
  body.mass = 100;
  // Runners 1 wide, at -1 and 1, leave a gap under the middle, so the sled stands on two separate
  // patches.
  GameObject* runners[2] = {&object("Left", {-1, 2.5f, 0}, &sled), &object("Right", {1, 2.5f, 0}, &sled)};
  for (GameObject* r : runners) {
    auto* c = r->add_component<BoxCollider>();
    c->size = {1, 1, 3};
    c->refresh();
  }
  const std::uint64_t first_frame = engine.clock().frame_count();
  int resting_since = -1;  // the frame from which on it lies still on the ground
  for (int frame = 1; frame <= 180; ++frame) {
    engine.frame(1.0 / 60);
    const bool at_rest = std::abs(sled.transform().position().y - 0.5f) < 0.01f &&
                         glm::length(body.velocity()) < 0.01f && glm::length(body.angular_velocity()) < 0.01f;
    // Any movement starts the wait again, so the value left at the end is the first frame of the
    // last unbroken rest, or -1 if the sled was still moving.
    if (!at_rest) resting_since = -1;
    if (at_rest && resting_since < 0) resting_since = frame;
  }
  // Each call has to count as exactly one frame, or the frame numbers here could not be read as
  // sixtieths of a second.
  EXPECT_EQ(engine.clock().frame_count() - first_frame, 180u);
  ASSERT_GT(resting_since, 0) << "still moving after 3 s, at height " << sled.transform().position().y;
  // Frame 150 is 2.5 seconds in, which leaves close to 2 seconds after the landing for it to
  // settle.
  EXPECT_LT(resting_since, 150);  // it lands after 0.64 s and settles well before the 3 s are up
  // Two equal runners give no reason to drift or tilt; a sideways shift would mean that the two
  // touches were solved unevenly.
  EXPECT_NEAR(sled.transform().position().x, 0, 0.01f);
  EXPECT_NEAR(sled.transform().position().z, 0, 0.01f);
  EXPECT_NEAR(std::abs(glm::dot(sled.transform().rotation(), Quat(1, 0, 0, 0))), 1, 1e-4f);
  // One begin for the pair of bodies, heard by both runners, the sled and the ground.
  EXPECT_EQ(log_of(floor).collisions, Strings{"Sled"});
  EXPECT_EQ(log_of(sled).collisions, Strings{"Ground"});
  for (GameObject* r : runners) EXPECT_EQ(log_of(*r).collisions, Strings{"Ground"}) << r->name();
  // Pairs of bodies are counted, not touching colliders, so both runners together make one.
  EXPECT_EQ(world.contact_count(), 1u);
}

TEST_F(PhysicsContacts, LeavingMidContactEndsPairsAndComingBackBeginsAgain) {
  GameObject& floor = ground();
  GameObject& zone = box("Zone", {0, 1, 0}, {4, 4, 4}, 0, true);
  GameObject& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
  run(1);
  EXPECT_EQ(log_of(crate).collisions, Strings{"Ground"});
  EXPECT_EQ(log_of(crate).triggers, Strings{"Zone"});

  crate.set_active(false);
  // The pairs end as soon as the object is switched off, without waiting for another step.
  EXPECT_EQ(world.contact_count(), 0u);
  run(0.5);
  crate.set_active(true);
  run(0.5);
  EXPECT_EQ(log_of(crate).collisions, (Strings{"Ground", "Ground"}));
  EXPECT_EQ(log_of(floor).collisions, (Strings{"Crate", "Crate"}));
  EXPECT_EQ(log_of(zone).triggers, (Strings{"Crate", "Crate"}));

  // A collider switched off alone ends its pairs too.
  zone.get_component<BoxCollider>()->set_enabled(false);
  run(0.5);
  zone.get_component<BoxCollider>()->set_enabled(true);
  run(0.5);
  EXPECT_EQ(log_of(zone).triggers, (Strings{"Crate", "Crate", "Crate"}));
  // Switching the zone's collider affects only the zone's pairs. The crate stays on the ground and
  // hears no new collision.
  EXPECT_EQ(log_of(crate).collisions.size(), 2u);
}

TEST_F(PhysicsContacts, HookThatSwitchesOffTheOtherDropsBeginsStillAimedAtIt) {
  // Both traps join before the ball, so their sides of the begins come first.
  GameObject& trap = box("Trap", {0, 0, 0}, {2, 2, 2}, 0, true);
  GameObject& second = box("Second", {0, 0, 0}, {2, 2, 2}, 0, true);
  GameObject& b = ball("Ball", {0, 3, 0});
  // Runs while the begins of that step are still being handed out, so the ball is switched off
  // before the other trap's turn.
  log_of(trap).on_trigger = [](GameObject& other) { other.set_active(false); };
  ContactLog& second_log = log_of(second);
  ContactLog& ball_log = log_of(b);
  run(1.5);
  EXPECT_EQ(log_of(trap).triggers, Strings{"Ball"});
  // The ball had entered both traps, but a begin whose other side is now switched off is dropped,
  // as are those meant for the ball itself.
  EXPECT_TRUE(second_log.triggers.empty());
  EXPECT_TRUE(ball_log.triggers.empty());
  EXPECT_FALSE(b.active_self());
}

TEST_F(PhysicsContacts, ScriptedBeginReachesBothSidesAndTheBodyCarriers) {
  GameObject& car = object("Car", {0, 0, 0});
  car.add_component<RigidBody>();
  GameObject& bumper = object("Bumper", {0, 0, 2}, &car);
  bumper.add_component<BoxCollider>();
  // Placed far from the car, so no real contact adds to the lists.
  GameObject& gate = box("Gate", {0, 0, 10}, {1, 1, 1});
  // Raised before the first frame, this one reaches no hook. That is why the lists below hold one
  // name after two calls.
  PhysicsWorld::raise_begin(ContactKind::Trigger, bumper, gate);
  run(0.1);  // hooks run once the behaviours have started
  PhysicsWorld::raise_begin(ContactKind::Trigger, bumper, gate);
  EXPECT_EQ(log_of(bumper).triggers, Strings{"Gate"});
  EXPECT_EQ(log_of(car).triggers, Strings{"Gate"});
  // A scripted begin names the object that was passed in, here the bumper, while the car above it
  // hears the begin as well.
  EXPECT_EQ(log_of(gate).triggers, Strings{"Bumper"});
}

using PhysicsBodies = PhysicsScene;

TEST_F(PhysicsBodies, TimeScaleZeroRunsNoStep) {
  GameObject& b = ball("Ball", {0, 5, 0});
  engine.clock().set_time_scale(0);
  run(1);
  // Exact equality, since with no step run nothing may write to the position.
  EXPECT_EQ(b.transform().position(), Vec3(0, 5, 0));
  engine.clock().set_time_scale(1);
  run(1);
  // Falls 0.5 * 9.81 = 4.905 in one second, to about 0.1. The tolerance takes up the error of
  // moving in steps. The stopped second must not be made up for.
  EXPECT_NEAR(b.transform().position().y, 5 - 0.5f * 9.81f, 0.2f);
}

TEST_F(PhysicsBodies, SwitchingKinematicAndBackKeepsThePose) {
  GameObject& b = ball("Ball", {0, 10, 0});
  RigidBody& body = *b.get_component<RigidBody>();
  run(0.5);
  const Vec3 at = b.transform().position();
  ASSERT_LT(at.y, 9.5f);
  body.set_kinematic(true);
  EXPECT_EQ(b.transform().position(), at);
  run(1);
  EXPECT_NEAR(glm::length(b.transform().position() - at), 0, 1e-5f);
  body.set_kinematic(false);
  // The speed from before the switch, about 4.9 downwards, must not come back with the dynamic
  // body.
  EXPECT_NEAR(glm::length(body.velocity()), 0, 1e-5f);
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  // Two steps from rest fall about 0.008, while the old speed would have covered about 0.16, so
  // this limit tells the two apart.
  EXPECT_NEAR(b.transform().position().y, at.y, 0.01f);  // starts falling from there, at rest
  run(0.5);
  EXPECT_LT(b.transform().position().y, at.y - 0.5f);
}

TEST_F(PhysicsBodies, CodeMovesTeleportDynamicBodiesAndTeleportStopsThem) {
  GameObject& b = ball("Ball", {0, 10, 0});
  RigidBody& body = *b.get_component<RigidBody>();
  run(0.5);
  const float falling = body.velocity().y;
  ASSERT_LT(falling, -3);

  b.transform().set_position({5, 20, 0});  // by code: the body goes there, still falling
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  EXPECT_NEAR(b.transform().position().x, 5, 1e-4f);
  // At about 5 per second, two frames cover about 0.17, so the limit of 0.2 leaves room for a body
  // that kept its speed.
  EXPECT_NEAR(b.transform().position().y, 20, 0.2f);
  EXPECT_LT(body.velocity().y, falling);

  teleport(b, {-5, 30, 0});  // at rest there
  EXPECT_EQ(body.velocity(), Vec3(0));
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  // Ten times tighter than after the plain move: a body set down at rest falls only about 0.008 in
  // two frames.
  EXPECT_NEAR(b.transform().position().y, 30, 0.02f);
  EXPECT_NEAR(b.transform().position().x, -5, 1e-4f);
}

TEST_F(PhysicsBodies, SameSceneSameOutcome) {
  auto pile = [this] {
    // Starts from an empty engine, so the second pile also shows whether anything left over from
    // the first one matters.
    engine.clear();
    ground();
    // Each crate is shifted from the one below, so the pile slides and topples. Small differences
    // in the order of solving would grow into different places.
    for (int i = 0; i < 6; ++i) box("Crate" + std::to_string(i), {0.3f * i, 1.0f + 1.1f * i, 0.1f * i}, {1, 1, 1}, 1);
    run(3);
    std::vector<Vec3> out;
    for (int i = 0; i < 6; ++i) out.push_back(engine.find("Crate" + std::to_string(i))->transform().position());
    return out;
  };
  const auto first = pile();
  // No tolerance: the two runs have to agree to the last bit.
  EXPECT_EQ(pile(), first);
}

using PhysicsRays = PhysicsScene;

TEST_F(PhysicsRays, FindsTheFirstSolidColliderWithinReach) {
  box("Target", {0, 0, 5}, {1, 1, 0.01f});
  // Lies nearer than the target, but as a trigger it must not stop a ray.
  box("Mist", {0, 0, 2}, {3, 3, 1}, 0, true);
  // The direction has length 2, yet reach and distance come out in world units: the hit is at 5,
  // not 2.5.
  auto hit = world.raycast({0, 0, 0}, {0, 0, 2}, 6);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Target");
  EXPECT_NEAR(hit->distance, 5, 0.01f);
  EXPECT_NEAR(hit->point.z, 5, 0.01f);
  // The normal faces back towards the start of the ray.
  EXPECT_NEAR(hit->normal.z, -1, 1e-4f);
  EXPECT_EQ(hit->body, nullptr);
  // The target's front face is at 4.995, just beyond this reach.
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 4.9f));
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 1, 0}, 100));

  engine.find("Target")->transform().set_position({0, 0, 7});
  // No frame runs before the rays below, so the world must know the new place as soon as
  // teleport() returns.
  teleport(*engine.find("Target"), {0, 0, 7});
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 6));
  EXPECT_NEAR(world.raycast({0, 0, 0}, {0, 0, 1}, 8)->distance, 7, 0.01f);
}

TEST(PhysicsWithoutWorld, ComponentsDoNothingAndScriptedBeginsGoStraightToTheEngine) {
  const std::unique_ptr<Engine> ready = make_engine({.physics = false});
  Engine& engine = *ready;
  GameObject& a = engine.create_object("A");
  ASSERT_EQ(PhysicsWorld::of(a), nullptr);
  auto* body = a.add_component<RigidBody>();
  a.add_component<BoxCollider>();
  GameObject& b = engine.create_object("B");
  auto* log_a = a.add_component<ContactLog>();
  auto* log_b = b.add_component<ContactLog>();
  // Starts the behaviours, so that the hooks can hear the begin raised below.
  engine.frame(1.0 / 60);
  EXPECT_EQ(body->bullet_body(), nullptr);
  PhysicsWorld::raise_begin(ContactKind::Collision, a, b);
  EXPECT_EQ(log_a->collisions, Strings{"B"});
  EXPECT_EQ(log_b->collisions, Strings{"A"});
  for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);
  EXPECT_EQ(a.transform().position(), Vec3(0));

  // A world made now takes in what is already switched on.
  PhysicsWorld& world = engine.add_system<PhysicsWorld>();
  EXPECT_EQ(PhysicsWorld::of(a), &world);
  EXPECT_NE(body->bullet_body(), nullptr);
  for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);
  EXPECT_LT(a.transform().position().y, -0.5f);
}

TEST(PhysicsOwnership, EachEngineStepsItsOwnWorldAndItsComponentsJoinOnlyThat) {
  const std::unique_ptr<Engine> first = make_engine();
  const std::unique_ptr<Engine> second = make_engine();  // made last: the process's current engine
  auto add_box = [](Engine& engine, const char* name, float y, float mass) -> GameObject& {
    GameObject& o = engine.create_object(name);
    o.transform().set_position({0, y, 0});
    // Mass 0 means no body is added, which leaves a fixed collider.
    if (mass > 0) o.add_component<RigidBody>()->mass = mass;
    o.add_component<BoxCollider>();
    return o;
  };
  GameObject& falling = add_box(*first, "Falling", 5, 1);
  GameObject& wall = add_box(*second, "Wall", 0, 0);
  PhysicsWorld& first_world = *first->system<PhysicsWorld>();
  PhysicsWorld& second_world = *second->system<PhysicsWorld>();
  EXPECT_EQ(PhysicsWorld::of(falling), &first_world);
  EXPECT_EQ(PhysicsWorld::of(wall), &second_world);
  EXPECT_EQ(&first->add_system<PhysicsWorld>(), &first_world) << "one world per engine";

  // Only the first engine runs, although the second is the current one. A world tied to the
  // current engine would leave the box hanging.
  for (int i = 0; i < 30; ++i) first->frame(1.0 / 60);
  EXPECT_LT(falling.transform().position().y, 4.5f) << "the first engine steps its world";
  // Both boxes stand on the same vertical line, so a component that had joined the wrong world
  // would show up in the wrong ray.
  const auto down = [](const PhysicsWorld& w) { return w.raycast({0, 10, 0}, {0, -1, 0}, 20); };
  ASSERT_TRUE(down(first_world));
  EXPECT_EQ(down(first_world)->object, &falling);
  ASSERT_TRUE(down(second_world));
  EXPECT_EQ(down(second_world)->object, &wall);
}

TEST(PhysicsRegistry, ScenesReachTheComponentsByName) {
  Registry registry;
  register_physics(registry);
  const ClassInfo& box_class = registry.get("BoxCollider");
  ASSERT_TRUE(box_class.create);
  auto made = box_class.create();
  box_class.field("size").set(made.get(), Value{Scalar(Vec3(1, 2, 3)), {}});
  box_class.field("isTrigger").set(made.get(), Value{Scalar(true), {}});
  auto* box = dynamic_cast<BoxCollider*>(made.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size, Vec3(1, 2, 3));
  EXPECT_TRUE(box->is_trigger);
  EXPECT_TRUE(box_class.derives_from(registry.get("Collider")));
  for (const char* name : {"RigidBody", "SphereCollider", "CapsuleCollider", "MeshCollider"})
    EXPECT_TRUE(registry.get(name).create) << name;
  // The base class is registered so that others can derive from it, but it cannot be created by
  // name.
  EXPECT_FALSE(registry.get("Collider").create);
  EXPECT_NO_THROW(registry.get("RigidBody").field("freezeRotationY"));
}

TEST_F(PhysicsScene, BadShapeIsLoggedWithItsObjectAndLeftOut) {
  log::clear_memory();
  GameObject& o = object("Statue", {0, 0, 3});
  o.add_component<MeshCollider>()->mesh = "pyramid";
  // The bad name is judged when the shape is built, so it has to be set first. Adding the collider
  // must not log by itself, or the count of 1 would be exceeded.
  o.get_component<MeshCollider>()->refresh();
  GameObject& p = object("Pole", {0, 0, 6});
  p.add_component<CapsuleCollider>()->direction = 3;
  p.get_component<CapsuleCollider>()->refresh();
  EXPECT_EQ(log::count_containing("Statue"), 1u);
  EXPECT_EQ(log::count_containing("'pyramid'"), 1u);
  EXPECT_EQ(log::count_containing("direction 3"), 1u);
  // The ray runs through both places, at 3 and 6, and meets nothing: a bad shape is left out, not
  // replaced by a default one.
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 10));
}

}  // namespace
}  // namespace lp::test
