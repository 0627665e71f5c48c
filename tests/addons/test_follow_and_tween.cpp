// The follow camera and position tweens, on the game clock.

#include <gtest/gtest.h>

#include "addons/camera/follow_camera.hpp"
#include "addons/register.hpp"
#include "addons/tween/position_tween.hpp"
#include "addons_test_world.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"

namespace lp {
namespace {

using testing::k_frame;
using testing::TestWorld;

// The camera's goal is the target's position plus `distance` behind and `height` above: (5 + 8, 1
// + 3, 5) = (13, 4, 5). A short run shows the damping, a long one the settled pose.
TEST(FollowCamera, ConvergesBehindTheTargetAndFacesIt) {
  TestWorld w;
  GameObject& target = w.engine.create_object("Car");
  target.transform().set_position_and_rotation({5, 1, 5}, euler_to_quat({0, 270, 0}));  // facing -X
  GameObject& cam = w.engine.create_object("Camera");
  cam.transform().set_position({5, 20, 30});  // far off, in front and above
  FollowCamera& f = *cam.add_component<FollowCamera>();
  f.target = &target;
  f.distance = 8;
  f.height = 3;

  // Six frames. The camera starts at height 20 with its goal at 4, so staying above 15 means it
  // has covered less than 5 of the 16 units.
  w.run(0.1);
  const float first_height = cam.transform().position().y;
  EXPECT_GT(first_height, 15);  // damped: it does not jump

  w.run(8);
  const Vec3 p = cam.transform().position();
  EXPECT_NEAR(p.x, 13, 0.05f);  // behind a car facing -X is +X
  EXPECT_NEAR(p.y, 4, 0.05f);
  EXPECT_NEAR(p.z, 5, 0.05f);
  const Vec3 to_target = glm::normalize(target.transform().position() - p);
  // Both vectors have unit length, so the dot product is the cosine of the angle between them;
  // 0.9999 allows about 0.8 degrees.
  EXPECT_GT(glm::dot(cam.transform().forward(), to_target), 0.9999f);

  f.target = nullptr;  // no target: left where it is
  w.run(0.5);
  EXPECT_EQ(cam.transform().position(), p);
}

// From 350 to 10 the short way is +20, so halfway is 360, not 180; back from 10 it is -20, which
// gives 0. The result is not wrapped into one turn: 360 stays 360.
TEST(FollowCamera, AngleLerpTakesTheShortWay) {
  EXPECT_FLOAT_EQ(lerp_angle_degrees(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(lerp_angle_degrees(10, 350, 0.5f), 0);
  EXPECT_FLOAT_EQ(lerp_angle_degrees(0, 90, 2), 90);  // clamped
}

TEST(PositionTween, ReachesTheEndAtItsDurationAlongTheWaypoints) {
  TestWorld w;
  GameObject& lift = w.engine.create_object("Lift");
  PositionTween& t = *lift.add_component<PositionTween>();
  // Switched off while the fields are filled in, since enabling is what starts the play; the
  // waypoints and duration must be in place by then.
  t.set_enabled(false);
  t.waypoints = {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}};
  t.duration = 2;
  t.set_enabled(true);  // switching it on plays it
  EXPECT_EQ(lift.transform().position(), Vec3(0, 0, 0));
  // Two legs of 4 units make a path of 8, so after 1 of the 2 seconds the lift has gone 4 units
  // and stands at (0, 4, 0).
  w.run(1);  // half the time, half the length: the corner
  EXPECT_NEAR(lift.transform().position().y, 4, 1e-3f);
  EXPECT_NEAR(lift.transform().position().x, 0, 1e-3f);
  w.run(1);
  EXPECT_EQ(lift.transform().position(), Vec3(4, 4, 0));
  EXPECT_FALSE(t.playing());
  // A further second past the end must neither restart the tween nor move the lift off its last
  // waypoint.
  w.run(1);
  EXPECT_EQ(lift.transform().position(), Vec3(4, 4, 0));
}

TEST(PositionTween, LoopsEasesAndStandsStillAtTimeScaleZero) {
  struct Case {
    const char* loop;
    const char* ease;
    double seconds;
    float x;
  };
  // Each row moves from 0 to 10 in 1 s. At 1.5 s "none" holds 10, "loop" is halfway through its
  // second pass, and "pingpong" is halfway back, reaching 0 at 2 s. At half time easeInQuad gives
  // 10 * 0.5 * 0.5 = 2.5 and easeOutQuad 10 * (1 - 0.25) = 7.5.
  const Case cases[] = {
      {"none", "linear", 1.5, 10},      {"loop", "linear", 1.5, 5},     {"pingpong", "linear", 1.5, 5},
      {"pingpong", "linear", 2.0, 0},   {"none", "easeInQuad", 0.5, 2.5}, {"none", "easeOutQuad", 0.5, 7.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.loop) + " " + c.ease);
    // A fresh world for each row, so no object or clock time carries over from the row before.
    TestWorld w;
    GameObject& o = w.engine.create_object("Platform");
    PositionTween& t = *o.add_component<PositionTween>();
    t.set_enabled(false);
    t.from = {0, 0, 0};
    t.to = {10, 0, 0};
    t.duration = 1;
    t.loop = c.loop;
    t.ease = c.ease;
    t.set_enabled(true);
    w.run(c.seconds);
    EXPECT_NEAR(o.transform().position().x, c.x, 1e-3f);
  }

  TestWorld w;
  GameObject& o = w.engine.create_object("Platform");
  PositionTween& t = *o.add_component<PositionTween>();
  t.set_enabled(false);
  t.to = {10, 0, 0};
  t.set_enabled(true);
  w.run(0.25);
  const Vec3 at = o.transform().position();
  // Frames still run at scale 0 but game time stands still, so the position must match exactly,
  // without a tolerance.
  w.engine.clock().set_time_scale(0);
  w.run(1);
  EXPECT_EQ(o.transform().position(), at);
  w.engine.clock().set_time_scale(1);
  // The pause must not use up or cancel the tween: it picks up where it stopped and finishes. No
  // duration is set here, so the default has to fit in the 0.25 s and 1 s of play.
  w.run(1);
  EXPECT_EQ(o.transform().position(), Vec3(10, 0, 0));
}

TEST(PositionTween, UnknownNamesAreReportedAndFallBack) {
  TestWorld w;
  // Cleared after the world is built, so the counts below cover only what this tween logs.
  log::clear_memory();
  GameObject& o = w.engine.create_object("Door");
  PositionTween& t = *o.add_component<PositionTween>();
  t.set_enabled(false);
  t.to = {0, 2, 0};
  t.ease = "wobbly";
  t.loop = "forever";
  // The names are checked on enabling: both messages are expected before a single frame has run,
  // and exactly once each.
  t.set_enabled(true);
  EXPECT_EQ(log::count_containing("Door: PositionTween: unknown ease 'wobbly'"), 1u);
  EXPECT_EQ(log::count_containing("unknown loop 'forever'"), 1u);
  w.run(1);
  EXPECT_EQ(o.transform().position(), Vec3(0, 2, 0));  // linear, once
}

// Guards the names as text: a class or field renamed in the registration makes its row fail here.
TEST(Addons, RegisteredUnderTheSceneNamesWithSettableFields) {
  Registry registry;
  register_addons(registry);
  // The type of each value matters as much as the value: 2 is stored as an int, 4.0f as a float,
  // and the empty `Ref` as a reference.
  const struct {
    const char* cls;
    const char* field;
    Scalar value;
  } fields[] = {
      {"VehicleController", "maxSpeedForward", 100.0f}, {"VehicleController", "maxDriveSlip", 0.0f},
      {"VehicleController", "steering", 1.1f},          {"VehicleManager", "defaultVehicle", 2},
      {"VehicleManager", "inputMode", std::string("touch")}, {"VehicleCamera", "mode", 0},
      {"VehicleCamera", "followHeight", 4.0f},          {"FollowCamera", "rotationDamping", 3.0f},
      {"PositionTween", "loop", std::string("pingpong")}, {"VehicleKeyboardInput", "vehicle", Ref<Behaviour>()},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(std::string(f.cls) + "." + f.field);
    const ClassInfo& info = registry.get(f.cls);
    // Built from the registry alone, with no engine or game object, so setting and getting a field
    // has to work on a detached component.
    std::unique_ptr<Behaviour> b = registry.create(info);
    Value v;
    v.one = f.value;
    info.field(f.field).set(b.get(), v);
    // Compares which alternative the `Scalar` holds, not the value in it, so this proves the
    // field's type survives the round trip and nothing about the number.
    EXPECT_EQ(info.field(f.field).get(b.get()).one.index(), f.value.index());
  }
  const ClassInfo& manager = registry.get("VehicleManager");
  // These two fields hold lists, whereas the table above sets single values through `v.one`.
  EXPECT_TRUE(manager.find_field("vehicles")->array);
  EXPECT_TRUE(manager.find_field("vehicleObjects")->array);
  EXPECT_NE(manager.find_method("select"), nullptr);
  EXPECT_NE(registry.get("VehicleController").find_method("reset"), nullptr);
}

}  // namespace
}  // namespace lp
