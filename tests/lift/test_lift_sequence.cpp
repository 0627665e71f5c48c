// The lift's timing on the game clock: raising and lowering at several frame rates, a pause in the middle of
// the raising, and the buttons that keep a sequence from starting twice.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "lift_car.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

// Drives the lift with one fixed frame length per run and checks its poses at set moments of game
// time. The fixture builds a car, lets the lift start, and records the wheel and body positions
// that later checks measure from. Presses are sent by method name, and waiting is done by stepping
// frames, so a check can land up to one frame late and the tolerances scale with the frame length.
struct Rate {
  // Used as the test's name suffix, so it has to be unique in the suite and made of characters
  // gtest accepts.
  const char* name;
  double dt;
};

class LiftSequence : public GameTest, public ::testing::WithParamInterface<Rate> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    car = std::make_unique<LiftCar>(m_engine);
    // This frame has to come before the positions below are read, so that they describe the lift
    // after its own start.
    step();  // the lift starts
    for (auto* o : car->right) right_start.push_back(o->transform().local_position().x);
    for (auto* o : car->left) left_start.push_back(o->transform().local_position().x);
    body_start = car->body->transform().local_position().y;
  }

  double dt() const { return GetParam().dt; }
  void step() { m_engine.frame(dt()); }
  // Game time stands still while the time scale is 0, so run_until would never return during a
  // pause.
  double now() const { return m_engine.clock().time(); }
  /** Runs frames until `seconds` of game time have passed since `from`, and a little more so that the
   *  lift's waits due at that moment have surely fired. */
  void run_until(double from, double seconds) {
    while (now() - from < seconds + 1e-6) step();
  }
  float body_rise() const { return car->body->transform().local_position().y - body_start; }
  // The two sides mirror each other: a positive distance is +x for the right wheels and -x for the
  // left ones. The loop indexes both lists by the right side's size, so they must be equally long.
  void expect_wheels_moved(float distance, double tolerance) const {
    for (std::size_t i = 0; i < car->right.size(); ++i) {
      EXPECT_NEAR(car->right[i]->transform().local_position().x - right_start[i], distance, tolerance)
          << car->right[i]->name();
      EXPECT_NEAR(car->left[i]->transform().local_position().x - left_start[i], -distance, tolerance)
          << car->left[i]->name();
    }
  }

  std::unique_ptr<LiftCar> car;
  std::vector<float> right_start, left_start;
  float body_start = 0;
};

TEST_P(LiftSequence, RaisedUnderAPauseThenLoweredBackToTheStartPose) {
  // One frame of body travel is the tolerance, because a mover can stop only on a frame boundary.
  const double frame_step = LiftCar::k_body_speed * dt();
  ASSERT_TRUE(car->columns_hidden());
  ASSERT_TRUE(call(*car->lift, "ElevatorScript_ZR61", "bodyUp"));
  EXPECT_FALSE(car->stand_up->active_self());
  EXPECT_TRUE(car->columns_shown());
  const double pressed = now();

  // Half of the 1.4 s rise, so the pause catches the body in motion.
  run_until(pressed, 0.7);
  m_engine.clock().set_time_scale(0);
  const float at_pause = body_rise();
  // A fixed frame count stands in for run_until here. At 1/60 it comes to about 300 frames, 5 s of
  // unscaled time, which is longer than the whole 3.0 s sequence; a wait that ignored the time
  // scale would show up.
  for (int i = 0; i < static_cast<int>(5 / dt()); ++i) step();
  EXPECT_EQ(body_rise(), at_pause) << "the body moved while the game was paused";
  EXPECT_TRUE(car->columns_trigger(true)) << "the columns turned solid during the pause";
  m_engine.clock().set_time_scale(1);

  run_until(pressed, 1.4);
  EXPECT_NEAR(body_rise(), 1.4, frame_step);
  EXPECT_TRUE(car->columns_shown());
  EXPECT_TRUE(car->columns_trigger(false)) << "the columns are solid once the body is up";
  EXPECT_FALSE(car->sit_down->active_self());

  // Times count from the press and not from the last check, so this runs about 1.6 s more.
  run_until(pressed, 3.0);
  EXPECT_TRUE(car->sit_down->active_self());
  EXPECT_FALSE(car->stand_up->active_self());
  EXPECT_NEAR(body_rise(), 1.4, frame_step) << "the body moved after 1.4 s";
  // Wheels travel for 0.55 s at their own speed, give or take one frame.
  expect_wheels_moved(LiftCar::k_wheel_speed * 0.55f, LiftCar::k_wheel_speed * dt());

  ASSERT_TRUE(call(*car->lift, "ElevatorScript_ZR61", "sitDown"));
  EXPECT_FALSE(car->sit_down->active_self());
  EXPECT_TRUE(car->columns_trigger(true));
  const double lowered = now();
  run_until(lowered, 1.95);
  EXPECT_TRUE(car->columns_hidden());
  EXPECT_FALSE(car->stand_up->active_self()) << "UP came back before 3.0 s";
  run_until(lowered, 3.0);
  EXPECT_TRUE(car->stand_up->active_self());
  EXPECT_TRUE(car->columns_trigger(true));
  // Raising and lowering can each be off by a frame, hence twice the tolerance.
  EXPECT_NEAR(body_rise(), 0, 2 * frame_step);
  expect_wheels_moved(0, 2 * LiftCar::k_wheel_speed * dt());
}

TEST_P(LiftSequence, NoMoverRunsOnceASequenceHasEnded) {
  ASSERT_TRUE(call(*car->lift, "ElevatorScript_ZR61", "bodyUp"));
  // The start time is read once, when the call is made, so this waits a full 3.0 s from the press.
  run_until(now(), 3.0);
  const float risen = body_rise();
  const float wheel = car->right[1]->transform().local_position().x;
  run_until(now(), 4.0);
  // Exact equality is meant: a mover left on would add a step in each of the frames since.
  EXPECT_EQ(body_rise(), risen);
  EXPECT_EQ(car->right[1]->transform().local_position().x, wheel);
  for (auto* o : car->right) {
    EXPECT_FALSE(o->get_component<RightTyreScript_ZR61>()->enabled()) << o->name();
    EXPECT_FALSE(o->get_component<SitDownRightTyres_ZR61>()->enabled()) << o->name();
  }
  EXPECT_FALSE(car->body->get_component<LerpTwo_ZR61>()->enabled());
}

// The rates differ in how the waits fall between frames: 0.55 s is 33 frames at 1/60, but 12.65 at
// 1/23 and 79.2 at 1/144.
INSTANTIATE_TEST_SUITE_P(FrameRates, LiftSequence,
                         ::testing::Values(Rate{"Sixty", 1.0 / 60}, Rate{"TwentyThree", 1.0 / 23},
                                           Rate{"HundredFortyFour", 1.0 / 144}),
                         [](const auto& info) { return std::string(info.param.name); });

// The lift starts by switching off what the scene left on, except the body's lower mover.
TEST_F(GameTest, LiftStartSwitchesOffTheRaiseAndWheelMovers) {
  LiftCar car(m_engine);
  auto* lower = car.body->get_component<SitDownLerp_ZR61>();
  // The movers and columns are switched on before the first frame, because that frame runs the
  // lift's start, which is what has to switch them off.
  lower->set_enabled(true);
  car.body->get_component<LerpTwo_ZR61>()->set_enabled(true);
  for (auto* o : car.right) {
    o->get_component<RightTyreScript_ZR61>()->set_enabled(true);
    o->get_component<SitDownRightTyres_ZR61>()->set_enabled(true);
  }
  for (auto* o : car.left) {
    o->get_component<LeftTyreScript_ZR61>()->set_enabled(true);
    o->get_component<SitDownleftTyres_ZR61>()->set_enabled(true);
  }
  for (auto* c : car.columns) c->set_active(true);
  m_engine.frame(1.0 / 60);
  EXPECT_TRUE(car.columns_hidden());
  EXPECT_FALSE(car.body->get_component<LerpTwo_ZR61>()->enabled());
  EXPECT_TRUE(lower->enabled());
  for (auto* o : car.right) {
    EXPECT_FALSE(o->get_component<RightTyreScript_ZR61>()->enabled()) << o->name();
    EXPECT_FALSE(o->get_component<SitDownRightTyres_ZR61>()->enabled()) << o->name();
  }
  for (auto* o : car.left) {
    EXPECT_FALSE(o->get_component<LeftTyreScript_ZR61>()->enabled()) << o->name();
    EXPECT_FALSE(o->get_component<SitDownleftTyres_ZR61>()->enabled()) << o->name();
  }
}

// A mover moves along its own axis: a body turned a quarter about z goes up its own y, which is the parent's
// -x, and LerpBody_ZR61 runs whenever it is on.
TEST_F(GameTest, MoversStepAlongTheirObjectsOwnAxes) {
  lp::GameObject& o = m_engine.create_object("turned");
  o.transform().set_local_rotation(glm::angleAxis(glm::radians(90.0f), lp::Vec3(0, 0, 1)));
  o.add_component<LerpBody_ZR61>()->speed = 3;
  // 30 frames of 1/60 s at speed 3 give 1.5 units along the object's own y.
  for (int i = 0; i < 30; ++i) m_engine.frame(1.0 / 60);
  EXPECT_NEAR(o.transform().local_position().x, -1.5f, 1e-4f);
  EXPECT_NEAR(o.transform().local_position().y, 0, 1e-4f);
}

}  // namespace
}  // namespace liftpark::test
