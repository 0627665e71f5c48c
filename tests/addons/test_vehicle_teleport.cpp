// A car put somewhere by hand (a teleport with a heading) or held by its body's constraints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "addons_test_world.hpp"

namespace lp {
namespace {

// A car on flat ground.
class VehicleTeleport : public ::testing::Test {
 protected:
  testing::TestWorld w;
  GameObject& floor = w.ground();
  VehicleController& car = w.car_on_ground();
  GameObject& o = car.game_object();
  RigidBody& body = *o.get_component<RigidBody>();
};

TEST_F(VehicleTeleport, ACarTeleportedMidTurnStandsStillFacingItsNewHeading) {
  w.run(1);
  car.throttle = 1;
  car.steering = 1;
  w.run(3);  // turning hard, wheels locked over and rolling
  ASSERT_GT(std::abs(car.model()->wheels()[0].steer_angle), 0.3f);
  ASSERT_GT(std::abs(car.model()->wheels()[2].spin_rate), 3);
  car.throttle = 0;
  car.steering = 0;

  teleport(o, {20, 0.7f, 30}, 90.0f);
  EXPECT_EQ(body.velocity(), Vec3(0));
  EXPECT_EQ(body.angular_velocity(), Vec3(0));
  EXPECT_NEAR(testing::heading_degrees(o), 90, 1e-3f);
  w.engine.frame(testing::k_frame);
  w.engine.frame(testing::k_frame);
  // The first step after it starts from straight, still wheels.
  for (const WheelState& wheel : car.model()->wheels()) {
    EXPECT_EQ(wheel.steer_angle, 0);
    EXPECT_NEAR(wheel.spin_rate, 0, 0.05f);
    EXPECT_EQ(wheel.slip, 0);
    EXPECT_TRUE(wheel.contact);
  }
  float highest = o.transform().position().y;
  for (int frame = 0; frame < 60; ++frame) {
    w.engine.frame(testing::k_frame);
    highest = std::max(highest, o.transform().position().y);
  }
  EXPECT_LT(highest, 0.75f);  // no jump
  EXPECT_NEAR(testing::heading_degrees(o), 90, 0.5f);
  EXPECT_LT(glm::length(Vec3(o.transform().position().x - 20, 0, o.transform().position().z - 30)), 0.05f);
}

TEST_F(VehicleTeleport, ACarFrozenOnEveryAxisStaysStillEvenWhenDriven) {
  w.run(2);  // settled and pinned at rest
  ASSERT_TRUE(car.model()->at_rest());
  const Vec3 at = o.transform().position();
  body.freeze();
  for (float throttle : {0.0f, 1.0f}) {
    SCOPED_TRACE(throttle);
    car.throttle = throttle;
    car.steering = throttle;
    w.run(2);
    EXPECT_LT(glm::length(o.transform().position() - at), 1e-4f);
    EXPECT_EQ(body.velocity(), Vec3(0));
    EXPECT_EQ(body.angular_velocity(), Vec3(0));
  }
}

}  // namespace
}  // namespace lp
