// The vehicle model in a real physics world, driven frame by frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "addons_test_world.hpp"

namespace lp {
namespace {

using testing::TestWorld;

float horizontal_distance(const Vec3& a, const Vec3& b) { return glm::length(Vec3(a.x - b.x, 0, a.z - b.z)); }

TEST(Vehicle, FullThrottleReachesParkingSpeedsAndNeverPassesTheTopSpeed) {
  struct Case {
    float top;
    float seconds;
  };
  for (const Case c : {Case{8, 8}, Case{20, 8}}) {
    SCOPED_TRACE(c.top);
    TestWorld w;
    w.ground({0, 0, 0}, {0, 0, 0}, {50, 1, 600});
    VehicleController& car = w.car_on_ground();
    car.max_speed_forward = c.top;
    w.run(1);
    car.throttle = 1;
    float fastest = 0;
    float time_to_7 = -1;
    for (int frame = 1; frame <= static_cast<int>(c.seconds * 60); ++frame) {
      w.engine.frame(testing::k_frame);
      fastest = std::max(fastest, car.speed());
      if (time_to_7 < 0 && car.speed() >= 7) time_to_7 = static_cast<float>(frame) / 60;
    }
    EXPECT_LE(fastest, c.top + 0.05f);
    EXPECT_GT(time_to_7, 0.5f);  // a car, not a rocket
    EXPECT_LT(time_to_7, 4.0f);
    // Straight ahead, on one long ground box (whose size once made the suspension rays noisy).
    EXPECT_NEAR(car.transform().position().x, 0, 0.05f);
    EXPECT_GT(car.transform().up().y, 0.99f);
  }
}

TEST(Vehicle, NoJumpToSpeedFromAStandstill) {
  TestWorld w;
  w.ground();
  VehicleController& car = w.car_on_ground();
  car.max_speed_forward = 100;  // the game's tuning: no speed limit, no spin limit
  car.max_drive_slip = 0;
  w.run(2);
  ASSERT_NEAR(car.speed(), 0, 0.01f);
  car.throttle = 1;
  float previous = car.speed();
  for (int frame = 0; frame < 30; ++frame) {
    w.engine.frame(testing::k_frame);
    // At most one physics step's worth of the drive per frame (two steps in a long frame).
    EXPECT_LT(car.speed() - previous, 2 * 4 * 0.02f + 0.01f) << "frame " << frame;
    previous = car.speed();
  }
  EXPECT_GT(car.speed(), 1.0f);  // and it does drive
}

TEST(Vehicle, SteeringTurnsItTheWayItIsTold) {
  for (const float steer : {1.0f, -1.0f}) {
    SCOPED_TRACE(steer);
    TestWorld w;
    w.ground();
    VehicleController& car = w.car_on_ground();
    w.run(1);
    car.throttle = 0.5f;
    car.steering = steer;
    w.run(3);
    const Vec3 f = car.transform().forward();
    const float turned = glm::degrees(std::atan2(f.x, f.z));  // + to the right
    EXPECT_GT(turned * steer, 45) << "turned " << turned;
    EXPECT_GT(car.transform().up().y, 0.98f);
  }
}

TEST(Vehicle, BrakeStopsItAndHolds) {
  TestWorld w;
  w.ground();
  VehicleController& car = w.car_on_ground();
  w.run(1);
  car.throttle = 1;
  w.run(2.5);
  ASSERT_GT(car.speed(), 8);
  car.throttle = 0;
  car.brake = 1;
  w.run(2);
  EXPECT_NEAR(car.speed(), 0, 0.02f);
  const Vec3 stopped = car.transform().position();
  w.run(2);
  EXPECT_LT(glm::length(car.transform().position() - stopped), 0.005f);
}

TEST(Vehicle, ReverseThrottleBrakesThenDrivesBackward) {
  TestWorld w;
  w.ground();
  VehicleController& car = w.car_on_ground();
  w.run(1);
  car.throttle = 1;
  w.run(2);
  car.throttle = -1;
  w.run(4);
  EXPECT_LT(car.speed(), -2);
  EXPECT_GE(car.speed(), -car.max_speed_reverse - 0.05f);
}

TEST(Vehicle, AtRestItNeitherCreepsNorShakes) {
  TestWorld w;
  w.ground();
  VehicleController& car = w.car_on_ground();
  w.run(2);
  const Vec3 start = car.transform().position();
  const Quat start_rotation = car.transform().rotation();
  float wander = 0;
  for (int frame = 0; frame < 300; ++frame) {
    w.engine.frame(testing::k_frame);
    wander = std::max(wander, glm::length(car.transform().position() - start));
  }
  EXPECT_LT(wander, 0.003f);
  EXPECT_GT(std::abs(glm::dot(car.transform().rotation(), start_rotation)), 0.99999f);
}

TEST(Vehicle, StaysPutOnASlopeWithNoInput) {
  // Facing up, down and across a 10 degree slope.
  for (const float yaw : {0.0f, 180.0f, 90.0f}) {
    SCOPED_TRACE(yaw);
    TestWorld w;
    w.ground({0, 0, 0}, {-10, 0, 0});  // rises toward +Z
    VehicleController& car = w.car({0, 0.75f, 0}, yaw);
    car.transform().set_rotation(euler_to_quat({-10, 0, 0}) * euler_to_quat({0, yaw, 0}));
    w.run(2);
    const Vec3 start = car.transform().position();
    w.run(5);
    EXPECT_LT(glm::length(car.transform().position() - start), 0.005f);
  }
}

TEST(Vehicle, ResetPutsItUprightWhereItStands) {
  TestWorld w;
  w.ground();
  VehicleController& car = w.car({3, 1.5f, 4}, 30);
  car.transform().set_rotation(euler_to_quat({0, 30, 180}));  // on its roof
  w.run(2);
  ASSERT_LT(car.transform().up().y, -0.9f);
  const Vec3 where = car.transform().position();
  car.reset();
  w.run(2);
  EXPECT_GT(car.transform().up().y, 0.999f);
  EXPECT_LT(horizontal_distance(car.transform().position(), where), 0.1f);
  EXPECT_NEAR(car.speed(), 0, 0.01f);
  ASSERT_TRUE(car.model());
  for (const WheelState& s : car.model()->wheels()) EXPECT_TRUE(s.contact);
}

TEST(Vehicle, OutOfControlItIgnoresInputsAndBrakes) {
  TestWorld w;
  w.ground();
  VehicleController& car = w.car_on_ground();
  w.run(1);
  car.throttle = 1;
  w.run(2);
  car.set_in_control(false);
  w.run(2.5);
  EXPECT_NEAR(car.speed(), 0, 0.02f);  // throttle still written, but ignored
  car.set_in_control(true);
  w.run(1);
  EXPECT_GT(car.speed(), 1);
}

TEST(Vehicle, CarriedAlongByAMovingDeck) {
  TestWorld w;
  w.ground({0, -2, 0});
  GameObject& deck = w.engine.create_object("Deck");
  deck.transform().set_position({0, -0.25f, 0});
  lp::testing::box(deck, {6, 0.5f, 8});
  RigidBody& deck_body = *deck.add_component<RigidBody>();
  deck_body.is_kinematic = true;
  VehicleController& car = w.car_on_ground();
  w.run(2);
  const Vec3 start = car.transform().position();
  // The deck slides 3 m sideways over 3 s, one physics step at a time.
  for (int step = 1; step <= 150; ++step) {
    deck.transform().set_position({0.02f * static_cast<float>(step), -0.25f, 0});
    w.engine.frame(0.02);
  }
  w.run(0.5);
  const Vec3 moved = car.transform().position() - start;
  EXPECT_NEAR(moved.x, 3, 0.1f);
  EXPECT_NEAR(moved.z, 0, 0.1f);
}

TEST(Vehicle, WheelsFollowTheSuspensionAndSpin) {
  TestWorld w;
  w.ground();
  VehicleController& car = w.car_on_ground();
  GameObject& wheel = *car.game_object().find_child("WheelRL");
  const Vec3 rest_local = wheel.transform().local_position();
  w.run(2);
  // Loaded, the wheel sits higher in the car than where the scene put it (full extension).
  EXPECT_GT(wheel.transform().local_position().y, rest_local.y + 0.02f);
  car.throttle = 1;
  w.run(1);
  ASSERT_TRUE(car.model());
  EXPECT_GT(car.model()->wheels()[2].spin_rate, 0);
  EXPECT_NEAR(car.model()->wheels()[2].spin_rate * car.wheel_radius, car.speed(), 0.3f);
}

// The same drive in a fresh world, twice: every frame's chassis pose the same to the last bit, so replays,
// recorded runs and scenario checks see one outcome.
TEST(Vehicle, SameDriveSamePosesToTheLastBit) {
  struct Phase {
    float seconds, throttle, steering, brake, handbrake;
  };
  const Phase script[] = {
      {1.0f, 0, 0, 0, 0},        // settles on its springs
      {2.0f, 1, 0, 0, 0},        // off straight ahead
      {1.5f, 0.6f, 1, 0, 0},     // a right turn
      {1.0f, 0, 0, 1, 0},        // brakes
      {2.0f, -1, -0.5f, 0, 0},   // brakes with the reverse, then backs away turning
      {1.0f, 0.8f, 0.7f, 0, 1},  // handbrake turn
      {1.5f, 0, 0, 0, 0},        // comes to rest
  };
  struct Outcome {
    std::vector<std::uint32_t> bits;  // position and rotation of every frame, as stored
    Vec3 end{0};
  };
  auto drive = [&] {
    TestWorld w;
    w.ground();
    VehicleController& car = w.car_on_ground();
    Outcome out;
    int frame = 0;
    for (const Phase& p : script) {
      car.throttle = p.throttle;
      car.steering = p.steering;
      car.brake = p.brake;
      car.handbrake = p.handbrake;
      for (int i = 0; i < static_cast<int>(std::lround(p.seconds * 60)); ++i, ++frame) {
        // Now and then a long frame, which may take two physics steps.
        w.engine.frame(frame % 17 == 5 ? 2 * testing::k_frame : testing::k_frame);
        const Vec3 at = car.transform().position();
        const Quat q = car.transform().rotation();
        for (const float f : {at.x, at.y, at.z, q.w, q.x, q.y, q.z})
          out.bits.push_back(std::bit_cast<std::uint32_t>(f));
      }
    }
    out.end = car.transform().position();
    return out;
  };
  const Outcome first = drive();
  const Outcome second = drive();
  EXPECT_GT(horizontal_distance(first.end, Vec3(0)), 5);  // it did drive somewhere
  ASSERT_EQ(first.bits.size(), second.bits.size());
  const auto same = static_cast<std::size_t>(
      std::mismatch(first.bits.begin(), first.bits.end(), second.bits.begin()).first - first.bits.begin());
  EXPECT_EQ(same, first.bits.size()) << "the second drive differs from frame " << same / 7 + 1;
}

}  // namespace
}  // namespace lp
