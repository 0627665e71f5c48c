// The path follower: a closed loop of waypoints, the look-ahead ray that makes it wait, an empty path.

#include <vector>

#include <gtest/gtest.h>

#include "driving_test_support.hpp"
#include "game/objectives/path_follower.hpp"

namespace liftpark::test {
namespace {

class PathFollower : public DrivingTest {
 protected:
  /** A 2 x 1 x 4 vehicle with its own collider (the look-ahead ray starts inside it) at the origin. */
  CharterScript_ZR61& follower(const std::vector<lp::Vec3>& waypoints, float speed = 6) {
    lp::GameObject& path = m_engine.create_object("Path");
    for (std::size_t i = 0; i < waypoints.size(); ++i)
      m_engine.create_object("P" + std::to_string(i), &path).transform().set_position(waypoints[i]);
    lp::GameObject& v = m_engine.create_object("Police");
    box(v, {2, 1, 4});
    CharterScript_ZR61& f = *v.add_component<CharterScript_ZR61>();
    f.pathsGiven = &path;
    f.speed = speed;
    // The scene's list is replaced by the path's children.
    f.Targets = {lp::Ref<lp::GameObject>(&v)};
    return f;
  }

  lp::GameObject& wall(const char* name, float z) {
    lp::GameObject& w = m_engine.create_object(name);
    w.transform().set_position({0, 0, z});
    box(w, {4, 2, 1});
    return w;
  }
};

TEST_F(PathFollower, DrivesTheLoopAndPausesOneFrameOnTheLast) {
  CharterScript_ZR61& f = follower({{0, 0, 4}, {4, 0, 4}, {4, 0, 0}});
  frames(1);
  ASSERT_EQ(f.Targets.size(), 3u);
  EXPECT_EQ(f.Targets[0].get()->name(), "P0");

  std::vector<int> order{f.counter_index()};
  int complete_frames = 0;
  for (int i = 0; i < 60 * 10; ++i) {
    frames(1);
    if (f.counter_index() != order.back()) order.push_back(f.counter_index());
    if (f.complete()) {
      ++complete_frames;
      EXPECT_LT(glm::length(f.transform().position() - lp::Vec3(4, 0, 0)), CharterScript_ZR61::k_arrived);
      frames(1);
      EXPECT_FALSE(f.complete()) << "complete for exactly one frame";
      EXPECT_EQ(f.counter_index(), 0);
      order.push_back(0);
    }
  }
  ASSERT_GE(order.size(), 7u);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i % 3)) << "step " << i;
  EXPECT_GE(complete_frames, 2);
}

TEST_F(PathFollower, FacesTheWaypointAtItsOwnHeight) {
  CharterScript_ZR61& f = follower({{10, 5, 0}}, 1);
  frames(2);
  const lp::Vec3 fwd = f.transform().forward();
  EXPECT_NEAR(fwd.x, 1, 1e-5f);
  EXPECT_NEAR(fwd.y, 0, 1e-5f);
  EXPECT_GT(f.transform().position().y, 0) << "the step itself goes straight at the waypoint";
}

TEST_F(PathFollower, WaitsForTheBlockerWithinSixUnits) {
  struct Case {
    const char* name;
    float z;  // centre of a 1-unit-deep wall; its near face is half a unit closer
    bool waits;
  };
  const Case cases[] = {
      {"pasted__polySurface1", 5, true},
      {"pasted__polySurface1", 7, false},
      {"Barrier", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.z));
    m_engine.clear();
    wall(c.name, c.z);
    CharterScript_ZR61& f = follower({{0, 0, 30}}, 3);
    frames(1);
    const lp::Vec3 start = f.transform().position();
    frames(6);
    const float moved = glm::length(f.transform().position() - start);
    if (c.waits) {
      EXPECT_EQ(moved, 0);
      ASSERT_NE(f.last_hit(), nullptr);
      EXPECT_EQ(f.last_hit()->name(), c.name) << "the vehicle's own collider is not what it sees";
    } else {
      EXPECT_NEAR(moved, 6 * 3.0f / 60, 1e-4f);
    }
  }
}

TEST_F(PathFollower, WaitsFromTheFrameTheBlockerComesInRange) {
  wall("pasted__polySurface1", 7);
  CharterScript_ZR61& f = follower({{0, 0, 30}}, 3);
  run(2);
  // It drove until the wall's near face (6.5) was 6 ahead of it, and waits there.
  EXPECT_NEAR(f.transform().position().z, 0.5f, 0.06f);
  f.isCollideWithPoliceCar = true;
  const lp::Vec3 at = f.transform().position();
  run(1);
  EXPECT_EQ(f.transform().position(), at);
}

TEST_F(PathFollower, EmptyPathOrPausedClockStandsStill) {
  {
    CharterScript_ZR61& f = follower({});
    run(1);
    EXPECT_TRUE(f.Targets.empty());
    EXPECT_EQ(f.transform().position(), lp::Vec3(0));
  }
  m_engine.clear();
  {
    CharterScript_ZR61& f = follower({{0, 0, 10}});
    f.pathsGiven = nullptr;
    run(1);
    EXPECT_EQ(f.transform().position(), lp::Vec3(0));
    EXPECT_EQ(lp::log::count_containing("CharterScript_ZR61: pathsGiven is empty"), 1u);
  }
  m_engine.clear();
  {
    CharterScript_ZR61& f = follower({{0, 0, 10}});
    frames(1);
    m_engine.clock().set_time_scale(0);
    const lp::Vec3 at = f.transform().position();
    run(1);
    EXPECT_EQ(f.transform().position(), at) << "the step uses the scaled frame time";
  }
}

}  // namespace
}  // namespace liftpark::test
