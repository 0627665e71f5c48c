// A minute of a parking level, headless: three cars driving about among ~300 static colliders, physics at
// 50 Hz and frames at 60 Hz, on one core.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "addons/register.hpp"
#include "addons/vehicle/vehicle_controller.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/setup/engine_setup.hpp"
#include "tests/support/test_car.hpp"

namespace {

using lp::testing::box;

lp::VehicleController& make_car(lp::Engine& engine, const lp::Vec3& at, int index) {
  return lp::testing::make_test_car(engine, "Car" + std::to_string(index), at);
}

void BM_VehicleLevelMinute(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::unique_ptr<lp::Engine> ready = lp::make_engine({.classes = {lp::register_addons}});
    lp::Engine& engine = *ready;
    // The deck, split in tiles like the levels' floors, then kerbs, pillars and parked-car blocks.
    int colliders = 0;
    for (int x = -5; x < 5; ++x)
      for (int z = -5; z < 5; ++z, ++colliders) {
        lp::GameObject& tile = engine.create_object("Floor");
        tile.transform().set_position({20.0f * static_cast<float>(x) + 10, -0.5f, 20.0f * static_cast<float>(z) + 10});
        box(tile, {20, 1, 20});
      }
    for (int i = 0; colliders < 300; ++i, ++colliders) {
      lp::GameObject& block = engine.create_object("Block");
      const float a = static_cast<float>(i) * 0.61f;
      const float r = 30 + static_cast<float>(i % 40);
      block.transform().set_position({r * std::cos(a), 0.5f, r * std::sin(a)});
      box(block, {1 + static_cast<float>(i % 3), 1, 1 + static_cast<float>(i % 4)});
    }
    lp::VehicleController* cars[3];
    for (int i = 0; i < 3; ++i) cars[i] = &make_car(engine, {6.0f * static_cast<float>(i) - 6, 0.7f, 0}, i);
    state.ResumeTiming();

    // 60 s: drive round in circles, brake, reverse, stand still.
    for (int frame = 0; frame < 3600; ++frame) {
      const int phase = (frame / 300) % 4;
      for (int i = 0; i < 3; ++i) {
        cars[i]->throttle = phase == 0 ? 1.0f : phase == 2 ? -0.5f : 0.0f;
        cars[i]->brake = phase == 1 ? 1.0f : 0.0f;
        cars[i]->steering = i == 0 ? 0.6f : i == 1 ? -0.3f : 0.0f;
      }
      engine.frame(1.0 / 60.0);
    }
    benchmark::DoNotOptimize(cars[0]->speed());

    state.PauseTiming();
    state.ResumeTiming();
  }
  state.SetLabel("60 s of game time per iteration");
}
BENCHMARK(BM_VehicleLevelMinute)->Unit(benchmark::kMillisecond);

}  // namespace
