// The touch controls' way into a car: the throttle/brake rule, the inputs a car receives, the reset key.

#include <gtest/gtest.h>

#include "driving_test_support.hpp"
#include "engine/core/registry.hpp"

namespace liftpark::test {
namespace {

// The order of the checks is part of the rule. A drive value of 0.05 gives throttle 0.05 at speed
// 0.5 but nothing at speed 0, so rolling forward has to be checked before the dead band.
TEST(PedalRule, EveryRowFirstMatchWins) {
  struct Case {
    bool continuous;
    float f, s;  // drive value, forward speed
    float throttle, brake;
    const char* why;
  };
  // Rows on either side of a limit pin it down: drive -0.11 reaches the throttle while -0.1 gives
  // nothing, and speed -0.1 still takes 0.5 as throttle while -0.11 sends the drive value to the
  // brake.
  const Case cases[] = {
      {true, -0.5f, 3, -0.5f, 0, "back while rolling forward: throttle -f, no brake"},
      {true, -0.5f, -3, -0.5f, 0, "back while rolling backward"},
      {true, -0.11f, 0, -0.11f, 0, "just past -0.1"},
      {true, 0.5f, 0.5f, 0.5f, 0, "forward while rolling forward"},
      {true, 0.05f, 0.5f, 0.05f, 0, "rolling forward wins over the dead band"},
      {true, 0.05f, 0, 0, 0, "dead band at standstill"},
      {true, -0.1f, 0, 0, 0, "-0.1 is inside the dead band"},
      {true, 0.1f, -2, 0, 0, "0.1 is inside the dead band, even rolling backward"},
      {true, 0, 0, 0, 0, "nothing held"},
      {true, 0.5f, 0, 0.5f, 0, "forward from standstill"},
      {true, 0.5f, -0.1f, 0.5f, 0, "-0.1 counts as standing"},
      {true, 0.5f, -2, 0, 0.5f, "forward while rolling backward brakes"},
      {true, 1.1f, -0.11f, 0, 1.1f, "overshoot passes through to the brake"},
      {false, 0.5f, -2, 0.5f, 0, "not continuous: always throttle"},
      {false, 0.05f, 0, 0.05f, 0, "not continuous: no dead band"},
      {false, -0.5f, 3, -0.5f, 0, "not continuous: back"},
  };
  for (const Case& c : cases) {
    const Pedals p = Vechiclemmobileinputs::pedals(c.continuous, c.f, c.s);
    EXPECT_FLOAT_EQ(p.throttle, c.throttle) << c.why;
    EXPECT_FLOAT_EQ(p.brake, c.brake) << c.why;
  }
}

using MobileInput = DrivingTest;

TEST_F(MobileInput, FeedsItsOwnCarEachPhysicsStep) {
  ground();
  lp::VehicleController& v = car("Car");
  Vechiclemmobileinputs& input = *v.game_object().get_component<Vechiclemmobileinputs>();
  // As in touch mode: the package's keyboard input would write the car while Space is held.
  v.game_object().get_component<lp::VehicleKeyboardInput>()->set_enabled(false);
  frames(1);
  EXPECT_EQ(input.target.get(), &v) << "an empty target takes the car on its own object";

  // These values are static, so assigning them stands in for holding the on-screen controls, and
  // they stay in force until something writes them again.
  Controlshorizontal::SteeringEular = 1.0000001f;
  Controlsvertical::SteeringEular = 0.5f;
  m_engine.input().queue_key(lp::Key::Space, true);
  frames(2);
  EXPECT_FLOAT_EQ(v.steering, 1.0000001f) << "steering is passed on unchanged";
  EXPECT_FLOAT_EQ(v.throttle, 0.5f);
  EXPECT_FLOAT_EQ(v.brake, 0);
  EXPECT_FLOAT_EQ(v.handbrake, 1);
  // The handbrake must follow the key back to 0, so a step writes it on release as well as on
  // press.
  m_engine.input().queue_key(lp::Key::Space, false);
  frames(2);
  EXPECT_FLOAT_EQ(v.handbrake, 0);

  // At time scale 0 no physics step runs, so nothing is written.
  m_engine.clock().set_time_scale(0);
  // Differs from the 0.5 written last: a physics step would turn it into throttle -1, so an
  // unchanged 0.5 shows that none ran.
  Controlsvertical::SteeringEular = -1;
  frames(3);
  EXPECT_FLOAT_EQ(v.throttle, 0.5f);
}

TEST_F(MobileInput, ForwardWhileReversingBrakes) {
  ground();
  lp::VehicleController& v = car("Car");
  frames(1);
  Controlsvertical::SteeringEular = -1;
  run(3);
  // The speed has to be well below -0.1, so that the car is still rolling backward one frame after
  // the drive value changes.
  ASSERT_LT(v.speed(), -2) << "the car reverses under a drive value of -1";
  EXPECT_FLOAT_EQ(v.throttle, -1);

  Controlsvertical::SteeringEular = 0.5f;
  frames(1);
  EXPECT_FLOAT_EQ(v.throttle, 0);
  EXPECT_FLOAT_EQ(v.brake, 0.5f);
  // The drive value stays at 0.5 throughout. Once the speed has risen to -0.1, the pedal rule
  // moves that same value from the brake to the throttle.
  run(3);
  EXPECT_GT(v.speed(), -0.1f) << "the brake stops the car, then it drives forward";
  EXPECT_FLOAT_EQ(v.throttle, 0.5f);
  EXPECT_FLOAT_EQ(v.brake, 0);
}

TEST_F(MobileInput, KeyboardAddsToTheButtons) {
  ground();
  lp::VehicleController& v = car("Car");
  // As in touch mode: only the touch input writes the car.
  v.game_object().get_component<lp::VehicleKeyboardInput>()->set_enabled(false);
  frames(1);
  struct Case {
    lp::Key key;
    float steer_button, drive_button;  // the drive controls' class-wide values
    float steering, throttle;          // what the standing car receives
    const char* why;
  };
  // A drive key adds 1 or -1 to the button's value and the sum is held to -1..1: A with -0.5 gives
  // -1.5, held at -1, and D with -0.5 gives 0.5. The throttle column is what the pedal rule makes
  // of the drive sum.
  const Case cases[] = {
      {lp::Key::W, 0, 0, 0, 1, "W drives forward"},
      {lp::Key::UpArrow, 0.3f, 0, 0.3f, 1, "Up drives forward, the steering button kept"},
      {lp::Key::S, 0, 0, 0, -1, "S drives back"},
      {lp::Key::DownArrow, 0, 0, 0, -1, "Down drives back"},
      {lp::Key::A, -0.5f, 0, -1, 0, "A adds left steering, held at full lock"},
      {lp::Key::D, -0.5f, 0, 0.5f, 0, "D adds right steering to the steer-left button"},
      {lp::Key::D, 1.0000001f, 0, 1, 0, "the sum stays within full lock"},
      {lp::Key::UpArrow, 0, -1, 0, 0, "Up against the back button: nothing"},
      {lp::Key::RightArrow, 0, 0, 0, 0, "the side arrows act only through the drive controls"},
      {lp::Key::Space, 1.0000001f, 0.5f, 1.0000001f, 0.5f, "Space adds only the handbrake"},
  };
  // One car serves every row and keeps its speed between them. Holding keys for longer could leave
  // it rolling backward faster than 0.1, and a forward row would then brake instead of giving
  // throttle.
  for (const Case& c : cases) {
    Controlshorizontal::SteeringEular = c.steer_button;
    Controlsvertical::SteeringEular = c.drive_button;
    m_engine.input().queue_key(c.key, true);
    frames(1);
    EXPECT_FLOAT_EQ(v.steering, c.steering) << c.why;
    EXPECT_FLOAT_EQ(v.throttle, c.throttle) << c.why;
    EXPECT_FLOAT_EQ(v.handbrake, c.key == lp::Key::Space ? 1.0f : 0.0f) << c.why;
    // Released and stepped before the next row, or this key would still add to that row's sum.
    m_engine.input().queue_key(c.key, false);
    frames(1);
  }
  // The static values outlive this test's car, so they are cleared here instead of leaking into
  // whatever runs next.
  Controlshorizontal::SteeringEular = Controlsvertical::SteeringEular = 0;
}

TEST_F(MobileInput, ResetKeyStandsTheCarUpAtTheNextPhysicsStep) {
  ground();
  // Rolled 90 degrees about z, the car's up axis is horizontal, so its y is near 0; the run lets
  // it drop and settle first.
  lp::VehicleController& v = car("Car", {0, 1.5f, 0}, {0, 0, 90});
  Vechiclemmobileinputs& input = *v.game_object().get_component<Vechiclemmobileinputs>();
  run(2);
  ASSERT_LT(v.transform().up().y, 0.2f) << "the car lies on its side";

  m_engine.input().queue_key(lp::Key::Return, true);
  frames(1);
  // The key press only raises this flag; the physics step in the following frame acts on it and
  // clears it. The key is already released by then, so the flag alone carries the request.
  EXPECT_TRUE(input.m_doReset);
  EXPECT_LT(v.transform().up().y, 0.2f) << "the reset waits for a physics step";
  m_engine.input().queue_key(lp::Key::Return, false);
  frames(1);
  EXPECT_FALSE(input.m_doReset);
  EXPECT_GT(v.transform().up().y, 0.99f);
  run(1);
  EXPECT_GT(v.transform().up().y, 0.99f);

  // Another key asks for nothing; a scene may pick the key by name, and a wrong name is refused by name.
  m_engine.input().queue_key(lp::Key::Escape, true);
  frames(1);
  EXPECT_FALSE(input.m_doReset);
  // Setting the field through the registry takes the key as text and converts it, so "R" arrives
  // as Key::R.
  const lp::FieldInfo& key = lp::Registry::global().get("Vechiclemmobileinputs").field("resetVehicleKey");
  key.set(&input, lp::Value{lp::Scalar(std::string("R")), {}});
  EXPECT_EQ(input.reset_key(), lp::Key::R);
  try {
    key.set(&input, lp::Value{lp::Scalar(std::string("Enterr")), {}});
    ADD_FAILURE() << "an unknown key name is accepted";
  } catch (const lp::RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find("Enterr"), std::string::npos) << e.what();
  }
  // A refused name must leave the earlier key in place, so the conversion has to fail before the
  // field is written.
  EXPECT_EQ(input.reset_key(), lp::Key::R);
}

}  // namespace
}  // namespace liftpark::test
