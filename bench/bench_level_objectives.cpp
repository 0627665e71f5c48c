// One frame of a started Elevated level of the gameplay scene, headless, with a busy level around the driven
// car: 40 parked cars (static, tagged "parkingCar") lining a lane, a route of 10 checkpoint gates across it
// that the car passes run after run, and 6 zones (3 "MissionFailed" triggers and 3 completion zones) beside
// it. The car drives the lane with GAS held, far from the level's own goals, which cannot end the level.
// Target: under 1 ms a frame.

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

#include "addons/vehicle/vehicle_manager.hpp"
#include "bench/gameplay_game.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/objectives/checkpoints.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/finish.hpp"

namespace {

using lp_bench::k_frame;
constexpr int k_parked_cars = 40;
constexpr int k_checkpoints = 10;
constexpr int k_failure_zones = 3;
constexpr int k_completion_zones = 3;
// A straight lane on the shared ground, far from every level group: the car drives it from end to end and is
// put back at its start, keeping its speed.
constexpr float k_lane_x = 120;
constexpr float k_lane_start = -180;
constexpr float k_lane_end = -95;

/** A switched-off object at `position`, turned `yaw` degrees, for its components to be set before it joins. */
lp::GameObject& placed(lp::Engine& engine, const std::string& name, const std::string& tag, lp::Vec3 position,
                       float yaw) {
  lp::GameObject& o = engine.create_object(name);
  o.set_active(false);
  o.set_tag(tag);
  o.transform().set_position(position);
  o.transform().set_euler_angles({0, yaw, 0});
  return o;
}

lp::BoxCollider& box(lp::GameObject& o, lp::Vec3 center, lp::Vec3 size, bool trigger) {
  auto* collider = o.add_component<lp::BoxCollider>();
  collider->center = center;
  collider->size = size;
  collider->is_trigger = trigger;
  return *collider;
}

/** The level's content along the lane; returns the route's controller. */
liftpark::CheckpointController_ZR61* build_level(lp::Engine& engine) {
  // Parked cars in a row on each side of the lane, nose to tail, clear of the car's hit trigger.
  for (int n = 0; n < k_parked_cars; ++n) {
    const float side = n % 2 == 0 ? -5.0f : 5.0f;
    const lp::Vec3 at{k_lane_x + side, 0.1f, k_lane_start + 5 + 4.0f * static_cast<float>(n / 2)};
    lp::GameObject& car = placed(engine, "Parked car " + std::to_string(n + 1), "parkingCar", at, 0);
    box(car, {0, 0.8f, 0}, {1.8f, 1.2f, 4.2f}, false);
    car.set_active(true);
  }

  // The route: gates across the lane, one shown at a time, passed by the car's "BasePP".
  lp::GameObject& route = placed(engine, "Route", "Untagged", {k_lane_x, 0, k_lane_start}, 0);
  route.add_component<lp::AudioSource>()->play_on_awake = false;
  auto* controller = route.add_component<liftpark::CheckpointController_ZR61>();
  controller->checkpointsound = "checkpoint";
  for (int n = 0; n < k_checkpoints; ++n) {
    const lp::Vec3 at{k_lane_x, 0, k_lane_start + 10 + 7.0f * static_cast<float>(n)};
    lp::GameObject& gate = placed(engine, "Checkpoint " + std::to_string(n + 1), "Untagged", at, 0);
    box(gate, {0, 1, 0}, {6, 2, 1}, true);
    gate.add_component<liftpark::Checkpointt_ZR61>()->ChckpointHandler = &route;
    controller->checkpoints.emplace_back(&gate);
    gate.set_active(n == 0);
  }
  route.set_active(true);

  // Zones out past the parked cars, where the car never goes.
  lp::GameObject* main_camera = engine.find("Main Camera");
  for (int n = 0; n < k_failure_zones + k_completion_zones; ++n) {
    const bool failure = n < k_failure_zones;
    const lp::Vec3 at{k_lane_x + (failure ? -14.0f : 14.0f), 0, k_lane_start + 15 + 25.0f * static_cast<float>(n % 3)};
    lp::GameObject& zone =
        placed(engine, "Zone " + std::to_string(n + 1), failure ? "MissionFailed" : "Untagged", at, 0);
    box(zone, {0, 0.5f, 0}, {6, 1, 6}, true);
    if (!failure) zone.add_component<liftpark::MissionComplete_ZR61>()->MainCamera = main_camera;
    zone.set_active(true);
  }
  return controller;
}

void BM_BusyLevelFrame(benchmark::State& state) {
  lp_bench::Game game;
  game.load_and_start();
  lp::Engine& engine = game.engine();
  auto* countdown = engine.find_component<liftpark::TimeManager_ZR61>("Main Camera");
  auto* drive = engine.find_component<liftpark::Controlsvertical>("VManager");
  auto* manager = engine.find_component<lp::VehicleManager>("VManager");
  lp::GameObject* car = manager ? manager->current_object() : nullptr;
  if (!countdown || !drive || !car) {
    state.SkipWithError("GamePlay_ZR61 lacks the countdown, the drive controls or a driven car");
    return;
  }

  auto* route = build_level(engine);
  const lp::Vec3 lane_start{k_lane_x, 0.1f, k_lane_start};
  car->transform().set_position_and_rotation(lane_start, lp::Quat{1, 0, 0, 0});
  drive->OnBtnRightPress();
  // The route starts, and the car gets up to speed through the first gate.
  int& counted = liftpark::CheckpointController_ZR61::currentcheckpoint;
  for (int n = 0; n < 600 && counted == 0; ++n) engine.frame(k_frame);
  if (counted == 0) {
    state.SkipWithError("the car passed no checkpoint: the route is not on its lane");
    return;
  }

  int passed = 0;
  for (auto _ : state) {
    // Keeps the countdown from running out, which would stop the clock and make frames cheap.
    countdown->timeToCompleteLevel = 40;
    const int before = counted;
    engine.frame(k_frame);
    passed += std::max(0, counted - before);
    // Past the lane's end the car starts it again, and a finished route starts over with it.
    if (car->transform().position().z > k_lane_end) {
      car->transform().set_position_and_rotation(lane_start, lp::Quat{1, 0, 0, 0});
      if (counted == k_checkpoints) route->Start2();
    }
  }
  if (engine.clock().time_scale() != 1) state.SkipWithError("the level ended while it was measured");
  state.counters["checkpoints_passed"] = passed;
}
BENCHMARK(BM_BusyLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
