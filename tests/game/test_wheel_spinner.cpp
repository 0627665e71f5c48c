// The wheel spinner: its speed, its keep-alive routines, and what a long pause does to them.

#include <glm/gtc/quaternion.hpp>

#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

class WheelSpinner : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    m_wheel = &m_engine.create_object("Wheel");
    m_spinner = m_wheel->add_component<MoveTires_ZR61>();
  }

  /** Degrees turned about the wheel's own x axis (positive way round), from its start pose. */
  float turned_degrees() const {
    const lp::Quat q = m_wheel->transform().local_rotation();
    return glm::degrees(2.0f * std::atan2(q.x, q.w));
  }

  lp::GameObject* m_wheel = nullptr;
  MoveTires_ZR61* m_spinner = nullptr;
};

TEST_F(WheelSpinner, Turns350DegreesPerSecondOfScaledTimeAboutItsOwnX) {
  frames(30);
  EXPECT_NEAR(turned_degrees(), 175, 0.01);
  const lp::Vec3 axis = glm::axis(m_wheel->transform().local_rotation());
  EXPECT_NEAR(axis.x, 1, 1e-5);

  m_engine.clock().set_time_scale(0);
  frames(60);
  EXPECT_NEAR(turned_degrees(), 175, 0.01) << "no turning while the game is paused";
}

TEST_F(WheelSpinner, ASpinnerSwitchedOffComesBackWithinOneFrame) {
  frames(90);
  m_spinner->set_enabled(false);
  frames(1);
  EXPECT_TRUE(m_spinner->enabled());
}

TEST_F(WheelSpinner, PausedFramesStartNoRoutinesThatCouldNeverFinish) {
  frames(120);
  const std::size_t running = m_spinner->routine_count();
  EXPECT_GE(running, 59u);
  EXPECT_LE(running, 61u);

  m_engine.clock().set_time_scale(0);
  frames(10'000);
  EXPECT_LE(m_spinner->routine_count(), running);

  m_engine.clock().set_time_scale(1);
  frames(120);
  EXPECT_LE(m_spinner->routine_count(), 61u);
  EXPECT_TRUE(m_spinner->enabled());
}

}  // namespace
}  // namespace liftpark::test
