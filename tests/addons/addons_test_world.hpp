#pragma once
// A small physics level for the add-on tests: flat or sloped ground and cars built like the game's.

#include <cmath>
#include <memory>

#include "addons/register.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/setup/engine_setup.hpp"
#include "tests/support/test_car.hpp"

namespace lp::testing {

constexpr double k_frame = 1.0 / 60.0;

struct TestWorld {
  std::unique_ptr<Engine> ready = make_engine({.classes = {register_addons}});
  Engine& engine = *ready;
  PhysicsWorld& physics = *engine.system<PhysicsWorld>();

  void run(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds / k_frame));
    for (int i = 0; i < frames; ++i) engine.frame(k_frame);
  }

  /** A static box with its top face centred on `top`, tilted by `euler` degrees. */
  GameObject& ground(const Vec3& top = {0, 0, 0}, const Vec3& euler = {0, 0, 0}, const Vec3& size = {200, 1, 200}) {
    GameObject& g = engine.create_object("Ground");
    const Quat q = euler_to_quat(euler);
    g.transform().set_position_and_rotation(top - q * Vec3(0, size.y / 2, 0), q);
    box(g, size);
    return g;
  }

  /** A 1200 kg car with its chassis centre at `position`, heading `yaw` degrees. */
  VehicleController& car(const Vec3& position, float yaw = 0, const char* name = "Car") {
    return make_test_car(engine, name, position, euler_to_quat({0, yaw, 0}));
  }

  /** A car just above flat ground at (x, z), its wheels touching at full extension. */
  VehicleController& car_on_ground(float x = 0, float z = 0, float yaw = 0, const char* name = "Car") {
    return car({x, 0.7f, z}, yaw, name);
  }
};

inline float heading_degrees(const GameObject& o) { return o.transform().euler_angles().y; }

}  // namespace lp::testing
