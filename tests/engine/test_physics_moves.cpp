// The physics world when code changes what it built from: colliders moved or rescaled by their transforms,
// trigger flags switched, parts moved within their bodies; and the begins of cars made of several colliders.

#include <algorithm>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "test_physics_support.hpp"

namespace lp::test {
namespace {

using Strings = std::vector<std::string>;

Strings sorted(Strings s) {
  std::sort(s.begin(), s.end());
  return s;
}

class PhysicsMoves : public PhysicsScene {
 protected:
  BoxCollider& add_box(GameObject& o, const Vec3& size, bool trigger = false, const Vec3& center = Vec3(0)) {
    auto* c = o.add_component<BoxCollider>();
    c->size = size;
    c->center = center;
    c->is_trigger = trigger;
    c->refresh();
    return *c;
  }

  /** A car as the levels build it: a solid chassis and a slightly larger trigger on the body's object, and
   *  solid "BasePP" and "ShowTire" children, all with their bottoms level with the body's origin. */
  GameObject& car(const Vec3& position) {
    GameObject& car = object("Car", position);
    RigidBody& body = *car.add_component<RigidBody>();
    body.mass = 1000;
    add_box(car, {2, 1, 4}, false, {0, 0.5f, 0});
    add_box(car, {2.2f, 1.1f, 4.2f}, true, {0, 0.55f, 0});
    add_box(object("BasePP", position + Vec3(0, 0, 1), &car), {1, 0.5f, 1}, false, {0, 0.25f, 0});
    add_box(object("ShowTire", position + Vec3(0, 0, -1.5f), &car), {1, 0.5f, 1}, false, {0, 0.25f, 0});
    return car;
  }
};

// ---- several colliders of one car, one zone ----

TEST_F(PhysicsMoves, EveryColliderOfACarEnteringAZoneInOneStepIsHeardOncePerObject) {
  GameObject& zone = box("Zone", {0, 20, 0}, {6, 4, 8}, 0, true);
  GameObject& c = car({30, 0.5f, 0});
  c.get_component<RigidBody>()->use_gravity = false;
  teleport(c, {0, 19, 0});  // all four colliders are inside at the next step
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  // Each collider's object is told once, and the car's own object once for its two colliders.
  EXPECT_EQ(sorted(log_of(zone).triggers), (Strings{"BasePP", "Car", "ShowTire"}));
  EXPECT_EQ(log_of(c).triggers, Strings{"Zone"});  // its colliders' and its body's begins, one for the zone
  EXPECT_EQ(log_of(*c.find_child("BasePP")).triggers, Strings{"Zone"});
  EXPECT_EQ(log_of(*c.find_child("ShowTire")).triggers, Strings{"Zone"});
  // Staying inside raises nothing more.
  run(1);
  EXPECT_EQ(log_of(zone).triggers.size(), 3u);
  EXPECT_EQ(log_of(c).triggers.size(), 1u);
  EXPECT_TRUE(log_of(zone).collisions.empty());
}

TEST_F(PhysicsMoves, ASolidSpotOfTwoCollidersHearsALandingCarOnceAndKeepsItWhileItSleeps) {
  ground();
  // The pad and its kerb are two colliders of one object, their tops level, both under the whole car.
  GameObject& spot = object("Spot", {0, 0, 0});
  add_box(spot, {6, 0.2f, 4}, false, {0, 0.1f, -2});
  add_box(spot, {6, 0.2f, 4}, false, {0, 0.1f, 2});
  GameObject& c = car({0, 1.5f, 0});
  run(4);
  RigidBody& body = *c.get_component<RigidBody>();
  EXPECT_NEAR(c.transform().position().y, 0.2f, 0.05f);
  EXPECT_TRUE(body.sleeping());
  EXPECT_EQ(log_of(spot).collisions, Strings{"Car"});
  EXPECT_EQ(log_of(spot).triggers, Strings{"Car"});  // the car's larger trigger, on the car's object
  EXPECT_EQ(log_of(c).collisions, Strings{"Spot"});
  EXPECT_EQ(log_of(c).triggers, Strings{"Spot"});
  EXPECT_EQ(log_of(*c.find_child("BasePP")).collisions, Strings{"Spot"});
  run(3);  // asleep all along: the pairs stay begun
  EXPECT_TRUE(body.sleeping());
  EXPECT_EQ(log_of(spot).collisions.size(), 1u);
  EXPECT_EQ(log_of(c).collisions.size(), 1u);
}

TEST_F(PhysicsMoves, TwoBodiesOfTwoPartsEachLandingOnEachOtherBeginOnce) {
  ground();
  auto sled = [&](const char* name, float y) -> GameObject& {
    GameObject& s = object(name, {0, y, 0});
    s.add_component<RigidBody>()->mass = 50;
    add_box(object(std::string(name) + "L", {-1, y, 0}, &s), {1, 0.5f, 3});
    add_box(object(std::string(name) + "R", {1, y, 0}, &s), {1, 0.5f, 3});
    return s;
  };
  GameObject& lower = sled("Lower", 0.25f);
  GameObject& upper = sled("Upper", 2);
  run(4);
  EXPECT_NEAR(upper.transform().position().y, 0.75f, 0.05f);
  EXPECT_EQ(log_of(upper).collisions, Strings{"Lower"});
  EXPECT_EQ(log_of(lower).collisions, (Strings{"Ground", "Upper"}));
  for (const char* part : {"UpperL", "UpperR"}) EXPECT_EQ(log_of(*upper.find_child(part)).collisions, Strings{"Lower"});
}

TEST_F(PhysicsMoves, AZoneThatSwitchesItsColliderOffHearsOnlyTheFirstOfItsSameStepBegins) {
  GameObject& zone = box("Zone", {0, 20, 0}, {6, 4, 8}, 0, true);
  log_of(zone).on_trigger = [&zone](GameObject&) { zone.get_component<BoxCollider>()->set_enabled(false); };
  GameObject& c = car({30, 0.5f, 0});
  c.get_component<RigidBody>()->use_gravity = false;
  teleport(c, {0, 19, 0});
  run(0.5);
  // The zone, first to join, is told first; its switching off drops the rest, the car's sides included.
  EXPECT_EQ(log_of(zone).triggers.size(), 1u);
  EXPECT_TRUE(log_of(c).triggers.empty());
  EXPECT_TRUE(log_of(*c.find_child("BasePP")).triggers.empty());
  EXPECT_TRUE(log_of(*c.find_child("ShowTire")).triggers.empty());
}

// ---- static colliders moved by their objects ----

struct StaticMove {
  const char* name;
  // Moves the zone (at (10, 0.5, 0), under a parent at (5, 0, 0)) so that it covers the crate at the origin.
  std::function<void(GameObject& zone, GameObject& parent)> move;
};

void PrintTo(const StaticMove& m, std::ostream* os) { *os << m.name; }

class PhysicsStaticMoves : public PhysicsMoves, public ::testing::WithParamInterface<StaticMove> {};

TEST_P(PhysicsStaticMoves, ATriggerMovedOntoASleepingBodyIsHeardAtTheNextStep) {
  ground();
  GameObject& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
  GameObject& parent = engine.create_object("Parent");
  parent.transform().set_position({5, 0, 0});
  GameObject& zone = object("Zone", {10, 0.5f, 0}, &parent);
  add_box(zone, {2, 2, 2}, true);
  run(3);
  ASSERT_TRUE(crate.get_component<RigidBody>()->sleeping());
  ASSERT_TRUE(log_of(zone).triggers.empty());
  GetParam().move(zone, parent);
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  EXPECT_EQ(log_of(zone).triggers, Strings{"Crate"});
  EXPECT_EQ(log_of(crate).triggers, Strings{"Zone"});
  run(1);
  EXPECT_EQ(log_of(zone).triggers.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(ByCode, PhysicsStaticMoves,
                         ::testing::Values(StaticMove{"its_own_position",
                                                      [](GameObject& z, GameObject&) {
                                                        z.transform().set_position({0, 0.5f, 0});
                                                      }},
                                           StaticMove{"its_parent",
                                                      [](GameObject&, GameObject& p) {
                                                        p.transform().set_position({-5, 0, 0});
                                                      }},
                                           StaticMove{"its_parent_turned",
                                                      [](GameObject&, GameObject& p) {
                                                        p.transform().set_euler_angles({0, 180, 0});
                                                      }},
                                           StaticMove{"its_scale_grown",
                                                      [](GameObject& z, GameObject&) {
                                                        z.transform().set_position({2.5f, 0.5f, 0});
                                                        z.transform().set_local_scale({2, 1, 1});
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsMoves, AFloorMovedAwayByCodeLetsTheSleepingBodyOnItFall) {
  ground();
  GameObject& shelf = box("Shelf", {0, 3, 0}, {2, 0.2f, 2});
  GameObject& crate = box("Crate", {0, 3.6f, 0}, {1, 1, 1}, 1);
  run(3);
  ASSERT_TRUE(crate.get_component<RigidBody>()->sleeping());
  shelf.transform().set_position({10, 3, 0});
  run(1.5);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
  // Rays meet the shelf where it is now.
  auto hit = world.raycast({10, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &shelf);
  EXPECT_NEAR(hit->point.y, 3.1f, 0.01f);
}

// A truck ramp raised a little every frame: the crate resting on it rises with it.
class Riser : public Behaviour {
 public:
  float speed = 0.5f;
  void on_update() override {
    transform().translate({0, speed * static_cast<float>(Engine::current().clock().delta()), 0}, Space::World);
  }
};

TEST_F(PhysicsMoves, ColliderOfAnObjectAnimatedEveryFrameCarriesWhatRestsOnIt) {
  GameObject& ramp = box("Ramp", {0, 0, 0}, {4, 0.2f, 4});
  GameObject& crate = box("Crate", {0, 0.6f, 0}, {1, 1, 1}, 1);
  run(1);
  ASSERT_NEAR(crate.transform().position().y, 0.6f, 0.02f);
  ramp.add_component<Riser>();
  run(2);
  EXPECT_NEAR(ramp.transform().position().y, 1, 0.02f);
  EXPECT_NEAR(crate.transform().position().y, 1.6f, 0.05f);
}

// ---- trigger flag switched at run time ----

TEST_F(PhysicsMoves, ACapsuleSwitchedFromTriggerToSolidStartsPushing) {
  ground();
  GameObject& post = object("Post", {0, 1, 0});
  auto* capsule = post.add_component<CapsuleCollider>();
  capsule->is_trigger = true;
  capsule->refresh();
  GameObject& crate = box("Crate", {0.3f, 4, 0}, {1, 1, 1}, 1);
  run(2);  // falls through the trigger onto the ground
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(log_of(post).triggers, Strings{"Crate"});
  EXPECT_TRUE(log_of(crate).collisions == Strings{"Ground"});

  capsule->is_trigger = false;  // no refresh: the next step takes it
  run(1);
  EXPECT_GT(std::abs(crate.transform().position().x), 0.95f);  // pushed out of the post
  EXPECT_EQ(log_of(post).collisions, Strings{"Crate"});
  EXPECT_EQ(log_of(crate).collisions, (Strings{"Ground", "Post"}));
  // And a ray now stops at it.
  auto hit = world.raycast({-3, 1, 0}, {1, 0, 0}, 6);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &post);
}

// ---- parts moved within their body ----

TEST_F(PhysicsMoves, ALiftColumnMovedDownWithinItsBodyRaisesTheBody) {
  ground();
  GameObject& c = object("Car", {0, 0.5f, 0});
  c.add_component<RigidBody>()->mass = 1000;
  add_box(c, {2, 1, 4});
  GameObject* columns[2] = {&object("ColumnF", {0, 0.5f, 1.5f}, &c), &object("ColumnR", {0, 0.5f, -1.5f}, &c)};
  for (GameObject* col : columns) {
    auto* k = col->add_component<CapsuleCollider>();
    k->radius = 0.2f;
    k->height = 0.8f;
    k->refresh();
  }
  run(2);
  ASSERT_NEAR(c.transform().position().y, 0.5f, 0.05f);
  // Lowered by code 1 m over 50 frames, as the lift's mover does.
  for (int frame = 0; frame < 50; ++frame) {
    for (GameObject* col : columns)
      col->transform().set_local_position(col->transform().local_position() - Vec3(0, 0.02f, 0));
    engine.frame(1.0 / 60);
  }
  run(2);
  // The columns' bottoms were 0.1 above the car's; now they stand on the ground 0.9 below it.
  EXPECT_NEAR(c.transform().position().y, 1.4f, 0.05f);
  EXPECT_NEAR(std::abs(glm::dot(c.transform().rotation(), Quat(1, 0, 0, 0))), 1, 1e-3f);
}

TEST_F(PhysicsMoves, ATriggerPartMovedWithinItsBodyMeetsAStaticZone) {
  GameObject& zone = box("Zone", {0, 0, 5}, {2, 2, 2}, 0, true);
  GameObject& c = object("Car", {0, 0, 0});
  c.add_component<RigidBody>()->use_gravity = false;
  add_box(c, {1, 1, 1});
  GameObject& probe = object("Probe", {0, 0, 0}, &c);
  add_box(probe, {0.5f, 0.5f, 0.5f}, true);
  run(0.5);
  ASSERT_TRUE(log_of(zone).triggers.empty());
  probe.transform().set_local_position({0, 0, 5});
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  EXPECT_EQ(log_of(zone).triggers, Strings{"Probe"});
  EXPECT_EQ(log_of(c).triggers, Strings{"Zone"});
  EXPECT_NEAR(glm::length(c.transform().position()), 0, 1e-4f);  // a trigger pushes nothing
}

// ---- teleports ----

TEST_F(PhysicsMoves, ATeleportWithAYawTurnsTheBodyUprightAndLeavesItAtRest) {
  struct Case {
    std::optional<float> yaw;
    Vec3 forward;  // where the body faces after it (none: where it faced before)
  };
  GameObject& b = box("Crate", {0, 10, 0}, {1, 1, 1}, 1);
  RigidBody& body = *b.get_component<RigidBody>();
  body.use_gravity = false;
  b.transform().set_euler_angles({20, 30, 0});
  for (const Case& c : {Case{90.0f, {1, 0, 0}}, Case{-180.0f, {0, 0, -1}}, Case{std::nullopt, {0, 0, 0}}}) {
    SCOPED_TRACE(c.yaw.value_or(-1));
    body.set_velocity({3, 1, 0});
    body.set_angular_velocity({0, 2, 1});
    run(0.1);
    const std::uint64_t count = body.teleports();
    const Vec3 facing = c.yaw ? c.forward : b.transform().forward();
    teleport(b, {4, 5, 6}, c.yaw);
    EXPECT_EQ(body.teleports(), count + 1);
    EXPECT_EQ(body.velocity(), Vec3(0));
    EXPECT_EQ(body.angular_velocity(), Vec3(0));
    run(0.5);
    EXPECT_NEAR(glm::length(b.transform().position() - Vec3(4, 5, 6)), 0, 1e-4f);
    EXPECT_NEAR(glm::length(b.transform().forward() - facing), 0, 1e-4f);
    if (c.yaw) {
      EXPECT_NEAR(b.transform().up().y, 1, 1e-4f);
    }
  }
}

TEST_F(PhysicsMoves, AFrozenBodyTeleportedStaysWhereItWasPut) {
  ground();
  GameObject& b = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
  RigidBody& body = *b.get_component<RigidBody>();
  body.freeze();
  teleport(b, {3, 4, 0}, 45.0f);
  run(1);
  EXPECT_EQ(b.transform().position(), Vec3(3, 4, 0));
  EXPECT_EQ(body.velocity(), Vec3(0));
  EXPECT_EQ(body.angular_velocity(), Vec3(0));
}

// ---- queries for content checks ----

TEST_F(PhysicsMoves, ABoxQueryListsTheCollidersItMeets) {
  GameObject& wall = box("Wall", {0, 1, 5}, {10, 2, 0.2f});
  GameObject& zone = box("Zone", {0, 1, 0}, {2, 2, 2}, 0, true);
  GameObject& sled = object("Sled", {5, 1, 0});
  sled.add_component<RigidBody>()->use_gravity = false;
  GameObject& left = object("Left", {4, 1, 0}, &sled);
  add_box(left, {0.5f, 0.5f, 0.5f});
  add_box(object("Right", {6, 1, 0}, &sled), {0.5f, 0.5f, 0.5f});
  run(0.1);
  struct Case {
    const char* name;
    Vec3 center, half;
    Quat rotation;
    bool solid_only;
    std::vector<GameObject*> met;
  };
  const Quat turned = glm::angleAxis(glm::radians(90.0f), k_up);
  const Case cases[] = {
      {"nothing there", {0, 1, -5}, {1, 1, 1}, Quat(1, 0, 0, 0), false, {}},
      {"the zone and one part of the sled", {2.4f, 1, 0}, {1.5f, 0.5f, 0.5f}, Quat(1, 0, 0, 0), false, {&zone, &left}},
      {"solid only", {2.4f, 1, 0}, {1.5f, 0.5f, 0.5f}, Quat(1, 0, 0, 0), true, {&left}},
      // Long along Z: reaches the wall from the zone; turned, it is long along X and reaches the sled instead.
      {"long along z", {0, 1, 2}, {0.2f, 0.2f, 3}, Quat(1, 0, 0, 0), false, {&wall, &zone}},
      {"turned", {2, 1, 0}, {0.2f, 0.2f, 2.1f}, turned, false, {&zone, &left}},
      {"touching a face", {0, 1, 5.6f}, {1, 1, 0.5f}, Quat(1, 0, 0, 0), false, {&wall}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GameObject*> met;
    for (const OverlapHit& h : world.overlap_box(c.center, c.half, c.rotation, c.solid_only)) {
      met.push_back(h.object);
      EXPECT_EQ(h.body, h.object == &left ? sled.get_component<RigidBody>() : nullptr);
      EXPECT_EQ(&h.collider->game_object(), h.object);
    }
    EXPECT_EQ(met, c.met);
  }
}

TEST_F(PhysicsMoves, ABoxSweptAlongARouteStopsAtTheFirstSolidColliderFacingEachLeg) {
  box("Mist", {0, 1, -5}, {4, 4, 1}, 0, true);  // triggers are passed through
  GameObject& wall = box("Wall", {5, 1, 0}, {0.2f, 2, 4});
  const std::vector<Vec3> route = {{0, 1, -10}, {0, 1, 0}, {10, 1, 0}};
  run(0.1);
  // Half a metre wide and one long: on the second leg it faces +X, so its front is 1 ahead of its centre.
  auto hit = world.sweep_box(route, {0.5f, 0.5f, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &wall);
  EXPECT_NEAR(hit->distance, 10 + 3.9f, 0.02f);
  EXPECT_NEAR(hit->point.x, 4.9f, 0.02f);
  EXPECT_NEAR(hit->normal.x, -1, 1e-3f);
  // A route that stops short, or goes round, meets nothing.
  EXPECT_FALSE(world.sweep_box({{0, 1, -10}, {0, 1, 0}, {3, 1, 0}}, {0.5f, 0.5f, 1}));
  EXPECT_FALSE(world.sweep_box({{0, 1, -10}, {0, 1, 10}, {10, 1, 10}}, {0.5f, 0.5f, 1}));
  EXPECT_FALSE(world.sweep_box({{0, 1, 0}}, {0.5f, 0.5f, 1}));
}

}  // namespace
}  // namespace lp::test
