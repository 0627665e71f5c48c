// Transforms: world and local places through parents, moves and turns in own or world axes, look_at, and
// Euler angles as the scene files and the editor give them.

#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/math.hpp"
#include "tests/engine/core_test_support.hpp"

namespace lp::test {
namespace {

constexpr float k_tolerance = 1e-4f;

void expect_near(const Vec3& actual, const Vec3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, k_tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, k_tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, k_tolerance) << what;
}

// Two rotations are the same when their quaternions agree up to sign.
bool same_rotation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

// The gap between two angles in degrees, all the way round.
float angle_gap(float a, float b) {
  const float d = std::fmod(std::abs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, WorldPlaceGoesThroughParentsWithTheirTurnAndScale) {
  GameObject& lift = m_engine.create_object("Lift");
  lift.transform().set_local_position({10, 0, 0});
  lift.transform().set_local_euler_angles({0, 90, 0});
  lift.transform().set_local_scale({2, 2, 2});
  GameObject& platform = m_engine.create_object("Platform", &lift);
  platform.transform().set_local_position({0, 1, 1});
  GameObject& car = m_engine.create_object("Car", &platform);
  car.transform().set_local_position({1, 0, 0});

  // Turned 90 degrees about up, forward (+Z) becomes +X and right (+X) becomes -Z.
  expect_near(platform.transform().position(), {12, 2, 0}, "platform");
  expect_near(car.transform().position(), {12, 2, -2}, "car");
  expect_near(car.transform().forward(), {1, 0, 0}, "forward");
  expect_near(car.transform().right(), {0, 0, -1}, "right");

  car.transform().set_position({0, 0, 0});
  expect_near(car.transform().position(), {0, 0, 0}, "world position written");
  expect_near(car.transform().local_position(), {0, -1, -6}, "local position behind it");
  car.transform().set_rotation(euler_to_quat({0, 0, 0}));
  EXPECT_TRUE(same_rotation(car.transform().local_rotation(), euler_to_quat({0, -90, 0})));

  const Vec3 p = car.transform().transform_point({0, 0, 1});
  expect_near(car.transform().inverse_transform_point(p), {0, 0, 1}, "point round trip");
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlaceUnlessToldNot) {
  GameObject& a = m_engine.create_object("A");
  a.transform().set_local_position({5, 0, 0});
  a.transform().set_local_euler_angles({0, 180, 0});
  GameObject& b = m_engine.create_object("B");
  b.transform().set_local_position({1, 2, 3});

  b.set_parent(&a);
  expect_near(b.transform().position(), {1, 2, 3}, "kept");
  expect_near(b.transform().local_position(), {4, 2, -3}, "seen from the turned parent");
  b.set_parent(nullptr, false);
  expect_near(b.transform().position(), {4, 2, -3}, "local kept, world moved");
  EXPECT_EQ(m_engine.roots().back().get(), &b);

  // A detached root is owned by whoever built it: it joins a parent through add_child, not set_parent.
  auto detached = std::make_unique<GameObject>("Loose");
  GameObject other_detached("Other");
  EXPECT_THROW(detached->set_parent(&a), std::invalid_argument);
  EXPECT_THROW(detached->set_parent(&other_detached), std::invalid_argument);
  b.set_parent(&a);
  EXPECT_THROW(a.set_parent(&b), std::invalid_argument);
}

TEST_F(TransformTest, TranslateAndRotateInOwnOrWorldAxes) {
  GameObject& parent = m_engine.create_object("Ramp");
  parent.transform().set_local_euler_angles({0, 90, 0});
  GameObject& car = m_engine.create_object("Car", &parent);

  car.transform().translate({0, 0, 1});  // Self: along its own forward, which points +X in the world
  expect_near(car.transform().position(), {1, 0, 0}, "self");
  car.transform().translate({0, 0, 1}, Space::World);
  expect_near(car.transform().position(), {1, 0, 1}, "world");

  // Pitch down then turn: about own axes, the turn happens about the tilted up axis; about the world's,
  // about the world up.
  GameObject& own = m_engine.create_object("Own");
  own.transform().set_euler_angles({30, 0, 0});
  own.transform().rotate({0, 90, 0}, Space::Self);
  GameObject& world = m_engine.create_object("World");
  world.transform().set_euler_angles({30, 0, 0});
  world.transform().rotate({0, 90, 0}, Space::World);
  EXPECT_TRUE(same_rotation(own.transform().rotation(), euler_to_quat({30, 0, 0}) * euler_to_quat({0, 90, 0})));
  EXPECT_TRUE(same_rotation(world.transform().rotation(), euler_to_quat({0, 90, 0}) * euler_to_quat({30, 0, 0})));
  EXPECT_NEAR(world.transform().euler_angles().y, 90, 1e-3) << "a world turn about up only changes the heading";
  EXPECT_NEAR(world.transform().euler_angles().x, 30, 1e-3);
  EXPECT_FALSE(same_rotation(own.transform().rotation(), world.transform().rotation()));

  // World rotation under a turned parent.
  GameObject& child = m_engine.create_object("Child", &parent);
  child.transform().rotate({0, 90, 0}, Space::World);
  EXPECT_NEAR(child.transform().euler_angles().y, 180, 1e-3);
  expect_near(child.transform().local_euler_angles(), {0, 90, 0}, "local part of it");
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTargetKeepingWorldUp) {
  GameObject& camera = m_engine.create_object("Camera");
  camera.transform().set_position({0, 5, -10});
  const std::vector<Vec3> targets{{0, 0, 0}, {10, 5, -10}, {-3, 1, 4}, {0, 5, -20}, {0, 20, -10}, {0, -20, -10}};
  for (const Vec3& target : targets) {
    camera.transform().look_at(target);
    const Transform& t = camera.transform();
    const Vec3 want = glm::normalize(target - t.position());
    expect_near(t.forward(), want, "forward");
    EXPECT_NEAR(glm::dot(t.right(), k_up), 0, k_tolerance) << "no roll: right stays level";
    if (std::abs(want.y) < 0.999f) {
      EXPECT_GT(t.up().y, 0) << "up stays up";
    }
  }
  const Quat before = camera.transform().rotation();
  camera.transform().look_at(camera.transform().position());
  EXPECT_TRUE(same_rotation(camera.transform().rotation(), before)) << "looking at its own place changes nothing";
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
  // x in -90..90, y in 0..360, z in -180..180: the form quat_to_euler gives back.
  const std::vector<Vec3> angles{
      {0, 0, 0},     {30, 0, 0},     {0, 45, 0},      {0, 0, 60},     {10, 20, 30},  {-45, 135, -30},
      {80, 270, 170}, {-80, 359, -170}, {0, 180, 0},  {45, 90, 90},   {-30, 0, 0},   {0, 0, -90},
      {89, 10, 20},  {12.5f, 300, 45}, {0, 1, 0},     {60, 0, 179},
  };
  for (const Vec3& a : angles) {
    const Quat q = euler_to_quat(a);
    const Vec3 back = quat_to_euler(q);
    EXPECT_LT(angle_gap(back.x, a.x), 1e-2) << a.x << " " << a.y << " " << a.z << " -> " << back.x;
    EXPECT_LT(angle_gap(back.y, a.y), 1e-2) << a.x << " " << a.y << " " << a.z << " -> " << back.y;
    EXPECT_LT(angle_gap(back.z, a.z), 1e-2) << a.x << " " << a.y << " " << a.z << " -> " << back.z;
    EXPECT_GE(back.y, 0);
    EXPECT_LT(back.y, 360);
    EXPECT_TRUE(same_rotation(euler_to_quat(back), q));
  }
  // Headings the editor shows as whole numbers stay whole: no 359.99998 for a level car facing north.
  for (const Vec3& a : std::vector<Vec3>{{30, 0, 0}, {0, 0, 45}, {-60, 0, 0}, {0, 0, 0}})
    EXPECT_LT(quat_to_euler(euler_to_quat(a)).y, 1e-3) << a.x << " " << a.z;
  // Straight up or down: the pair of angles about the same axis is not unique, the rotation is.
  for (const Vec3& a : std::vector<Vec3>{{90, 30, 0}, {-90, 0, 45}, {90, 120, -60}}) {
    const Quat q = euler_to_quat(a);
    EXPECT_TRUE(same_rotation(euler_to_quat(quat_to_euler(q)), q)) << a.x << " " << a.y << " " << a.z;
  }
  // The axis order: z first, then x, then y.
  EXPECT_TRUE(same_rotation(euler_to_quat({10, 20, 30}),
                            euler_to_quat({0, 20, 0}) * euler_to_quat({10, 0, 0}) * euler_to_quat({0, 0, 30})));
}

// Times and counts a scene or a script set to anything: cut toward zero like a cast, held to int's range.
TEST(ClampToInt, CutsTowardZeroAndHoldsToTheIntRange) {
  constexpr int lowest = std::numeric_limits<int>::min();
  constexpr int highest = std::numeric_limits<int>::max();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, int> cases[] = {
      {0, 0},
      {2.9, 2},
      {-2.9, -2},
      {39.99f, 39},
      {2147483646.5, 2147483646},
      {-2147483647.5, -2147483647},
      {2147483647.0, highest},
      {2147483647.5, highest},
      {2147483648.0, highest},
      {-2147483648.0, lowest},
      {-2147483648.9, lowest},
      {-2147483649.0, lowest},
      {1e30, highest},
      {-1e30, lowest},
      {inf, highest},
      {-inf, lowest},
      {std::nan(""), 0},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(clamp_to_int(v), want) << v;
}

}  // namespace
}  // namespace lp::test
