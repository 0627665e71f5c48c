// The lift's wheel movers on a real car: the vehicle places its wheels in their parents' frames, so a mover
// on a wheel, or on the group holding it, slides the wheel drawn there while the suspension keeps working.

#include <memory>

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_controller.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/lift/movers.hpp"
#include "game/register.hpp"
#include "tests/support/test_car.hpp"

namespace liftpark::test {
namespace {

struct Case {
  const char* name;
  bool in_group;  // WheelFL sits in a "lefttyre" group and the mover is on the group
};

class LiftWheels : public ::testing::TestWithParam<Case> {
 protected:
  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  lp::Engine& m_engine = *m_ready;
};

TEST_P(LiftWheels, AMoverSlidesTheWheelAsideOnAStandingCar) {
  lp::testing::flat_ground(m_engine, 100);

  lp::GameObject& car = m_engine.create_object("car");
  car.transform().set_position({0, 0.7f, 0});
  lp::GameObject* holder = &car;
  if (GetParam().in_group) holder = &m_engine.create_object("lefttyre", &car);
  lp::GameObject& moved = m_engine.create_object("WheelFL", holder);
  moved.transform().set_local_position({-0.8f, -0.35f, 1.3f});
  lp::GameObject& still = m_engine.create_object("WheelFR", &car);
  still.transform().set_local_position({0.8f, -0.35f, 1.3f});
  for (const char* name : {"WheelRL", "WheelRR"})
    m_engine.create_object(name, &car).transform().set_local_position({name[6] == 'L' ? -0.8f : 0.8f, -0.35f, -1.3f});
  lp::testing::box(car, {1.8f, 0.7f, 4.0f});
  car.add_component<lp::RigidBody>()->mass = 1200;
  car.add_component<lp::VehicleController>();

  // Let the car settle on its springs, then slide the left front wheel out for half a second.
  for (int i = 0; i < 60; ++i) m_engine.frame(1.0 / 60);
  const lp::Vec3 settled = moved.transform().position();
  const lp::Vec3 other = still.transform().position();
  auto* mover = (GetParam().in_group ? holder : &moved)->add_component<LeftTyreScript_ZR61>();
  mover->speed = -2;
  for (int i = 0; i < 30; ++i) m_engine.frame(1.0 / 60);
  mover->set_enabled(false);
  for (int i = 0; i < 30; ++i) m_engine.frame(1.0 / 60);

  const lp::Vec3 now = moved.transform().position();
  EXPECT_NEAR(now.x - settled.x, -1.0f, 0.05f) << "the wheel did not slide out by speed x time";
  EXPECT_NEAR(now.y, settled.y, 0.02f) << "the wheel left the ground";
  EXPECT_NEAR(now.z, settled.z, 0.02f);
  EXPECT_NEAR(glm::length(still.transform().position() - other), 0, 0.02f) << "the other wheel moved";
}

INSTANTIATE_TEST_SUITE_P(Holders, LiftWheels,
                         ::testing::Values(Case{"MoverOnTheWheel", false}, Case{"MoverOnItsGroup", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace liftpark::test
