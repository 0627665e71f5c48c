#pragma once
// A small physics level for the driving tests: the engine with every class registered, a physics world,
// flat ground, cars built like the game's (keyboard and touch input on each) and the class-wide drive values
// at rest.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/mobile_input.hpp"
#include "game/register.hpp"
#include "tests/support/test_car.hpp"

namespace liftpark::test {

constexpr double k_frame = 1.0 / 60.0;

class DrivingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lp::log::clear_memory();
    Controlshorizontal::SteeringEular = 0;
    Controlsvertical::SteeringEular = 0;
  }
  void TearDown() override {
    Controlshorizontal::SteeringEular = 0;
    Controlsvertical::SteeringEular = 0;
  }

  void frames(int n, double dt = k_frame) {
    for (int i = 0; i < n; ++i) m_engine.frame(dt);
  }
  void run(double seconds) { frames(static_cast<int>(std::lround(seconds / k_frame))); }

  static lp::BoxCollider& box(lp::GameObject& o, const lp::Vec3& size) { return lp::testing::box(o, size); }

  lp::GameObject& ground() { return lp::testing::flat_ground(m_engine); }

  /** A 1200 kg car standing on flat ground, with the package's keyboard input and the game's touch input. */
  lp::VehicleController& car(const std::string& name, const lp::Vec3& at = {0, 0.7f, 0},
                             const lp::Vec3& euler = {0, 0, 0}) {
    lp::VehicleController& v = lp::testing::make_test_car(m_engine, name, at, lp::euler_to_quat(euler));
    lp::GameObject& c = v.game_object();
    c.add_component<lp::VehicleKeyboardInput>();
    c.add_component<Vechiclemmobileinputs>();
    return v;
  }

  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  lp::Engine& m_engine = *m_ready;
};

inline lp::Vec3 position_of(const lp::Behaviour& b) { return b.game_object().transform().position(); }

}  // namespace liftpark::test
