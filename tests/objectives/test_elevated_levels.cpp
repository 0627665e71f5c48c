// Every Elevated setup of the gameplay scene can be won through the real physics inside its 40 s countdown
// with GAS alone, held from the start: each car of a two-car level runs into its spot's kerb and the next one
// takes over, the chain's checkpoint shows its first spot, the truck stops at its bay's wall with the whole
// truck in the zone and the ship at its berth. No parked car is touched on the way.

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_controller.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/button.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/autopilot/route.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "game/objectives/checkpoints.hpp"
#include "game/objectives/finish.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "game/objectives/parking.hpp"
#include "game/register.hpp"
#include "tests/objectives/gameplay_scene.hpp"

namespace liftpark::test {
namespace {

constexpr double k_frame = 1.0 / 60.0;
constexpr double k_countdown = 40;
constexpr double k_shortest_wait = 3;  // the completion zone's

/** The gameplay scene in Elevated mode at one stored level, its mission started. */
class ElevatedLevel : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { start_gameplay(m_engine, m_files, true, GetParam()); }
  void TearDown() override { rest_class_wide_play(); }

  lp::GameObject& object(const std::string& path) const {
    lp::GameObject* o = lp::find_path(m_engine.roots(), path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  lp::Button& button(const std::string& path) const {
    auto* b = object(path).get_component<lp::Button>();
    if (!b) throw std::runtime_error("no button on " + path);
    return *b;
  }
  bool active(const std::string& path) const { return object(path).active_in_hierarchy(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) m_engine.frame(k_frame);
  }
  /** Runs frames until `done` holds, at most `seconds` of play; the seconds it took, or -1. */
  double run_until(const std::function<bool()>& done, double seconds) {
    for (int n = 0; n <= static_cast<int>(seconds / k_frame); ++n) {
      if (done()) return n * k_frame;
      m_engine.frame(k_frame);
    }
    return -1;
  }

  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  lp::Engine& m_engine = *m_ready;
  lp::Audio m_audio{LP_CONTENT_DIR, lp::AudioMode::Silent};
  lp::SceneFiles m_files{LP_CONTENT_DIR, lp::Registry::global()};
};

/** The setups won by driving straight up to the goal (the others have turns and reverses: see below). */
class StraightDriveLevel : public ElevatedLevel {};

TEST_P(StraightDriveLevel, GasAloneWinsInsideTheCountdown) {
  button("Canvas/gamecontrols/Gas").press();
  const auto outcome = [&] { return active("Canvas/success") || active("Canvas/failed") || active("Canvas/timesup"); };
  const double took = run_until(outcome, k_countdown);
  EXPECT_TRUE(active("Canvas/success")) << "no win within " << k_countdown << " s";
  EXPECT_FALSE(active("Canvas/failed"));
  EXPECT_FALSE(active("Canvas/timesup"));
  // Every goal waits 3 s or more after it is met, and none is met where the vehicles start.
  EXPECT_GT(took, k_shortest_wait + 1) << "won " << took << " s after the start";
  EXPECT_LT(took, k_countdown);
  RecordProperty("seconds_to_win", std::to_string(took));
  EXPECT_EQ(HitParkingCar_ZR61::counter, 0) << "a parked car was hit on the way";
}

/** The layouts shared by a two-car chain and the lone ambulance: each is driven along its route, the player's
 *  car steered with the on-screen buttons as a finger would. */
class RoutedLevel : public ElevatedLevel {
 protected:
  /** The route of the car being driven, from the shown group's `Routes`, or null. */
  lp::GameObject* route_of(const lp::GameObject& car) const {
    const auto& level = *object("Main Camera").get_component<missionstart_ZR61>();
    const char* name = &car == level.car1.get()   ? "car1"
                       : &car == level.car2.get() ? "car2"
                       : &car == level.ambu.get() ? "ambu"
                                                  : nullptr;
    if (!name) return nullptr;
    for (const char* group : {"PPL1", "PPL6", "PPL5N", "PPL7N"}) {
      const std::string at = std::string("Elevated_Game_Contents/Levels/") + group;
      if (active(at)) return lp::find_path(m_engine.roots(), at + "/Routes/" + name);
    }
    return nullptr;
  }
  void hold(const char* name, bool on) {
    lp::Button& b = button(std::string("Canvas/gamecontrols/") + name);
    if (b.pressed() != on) on ? (void)b.press() : (void)b.release();
  }
  /** One frame of driving: steer toward the current step, hold forward or back to keep a walking pace. */
  void drive_step() {
    auto* manager = VehicleManager_ZR61::find("test");
    lp::GameObject* car = manager ? manager->current_object() : nullptr;
    lp::GameObject* route = car ? route_of(*car) : nullptr;
    if (route != m_route) m_route = route, m_step = 0;
    if (!route || m_step >= route->children().size()) return;
    const lp::GameObject& step = *route->children()[m_step];
    const auto* what = step.get_component<RouteStep>();
    const StepAction kind = what ? what->kind() : StepAction::Drive;
    const bool back = kind == StepAction::Reverse, push = kind == StepAction::Push;
    lp::Vec3 to = step.transform().position() - car->transform().position();
    to.y = 0;
    if (!push && glm::length(to) < (what ? what->radius : RouteStep::k_default_radius)) {
      ++m_step;
      return;
    }
    const float speed = car->get_component<lp::VehicleController>()->speed();
    const lp::Vec3 lead = back ? -car->transform().forward() : car->transform().forward();
    const float off = std::atan2(lead.z * to.x - lead.x * to.z, lead.x * to.x + lead.z * to.z);
    // Backing up, the wheels turn the rear the other way; while still rolling the wrong way, straight.
    const bool rolling_right_way = back ? speed < 0.3f : speed > -0.3f;
    const float turn = !rolling_right_way ? 0.0f : back ? -off : off;
    hold("Right", turn > k_dead_band);
    hold("Left", turn < -k_dead_band);
    hold("Gas", !back && speed < k_cruise);
    hold("Brake", back && speed > -k_back);
  }

  static constexpr float k_dead_band = 0.05f, k_cruise = 6, k_back = 3;
  lp::GameObject* m_route = nullptr;
  std::size_t m_step = 0;
};

TEST_P(RoutedLevel, DrivenAlongItsRouteWinsWithTenSecondsLeft) {
  auto& countdown = *object("Main Camera").get_component<TimeManager_ZR61>();
  double left_at_win = -1;
  const auto outcome = [&] {
    if (left_at_win < 0 && !countdown.enabled()) left_at_win = countdown.timeToCompleteLevel;
    return active("Canvas/success") || active("Canvas/failed") || active("Canvas/timesup");
  };
  for (int n = 0; n <= static_cast<int>((k_countdown + 12) / k_frame) && !outcome(); ++n) {
    drive_step();
    m_engine.frame(k_frame);
  }
  EXPECT_TRUE(active("Canvas/success")) << "no win; the route stood at step " << m_step;
  EXPECT_FALSE(active("Canvas/failed"));
  EXPECT_FALSE(active("Canvas/timesup"));
  EXPECT_GE(left_at_win, 10) << "the goal was met with " << left_at_win << " s left";
  RecordProperty("seconds_left", std::to_string(left_at_win));
  EXPECT_EQ(HitParkingCar_ZR61::counter, 0) << "a parked car was hit on the way";
}

// Set 1 positions 0, 2, 4, 6, the ambulance set and the helicopter and tank sets.
INSTANTIATE_TEST_SUITE_P(ChainAndAmbulanceLayouts, RoutedLevel,
                         ::testing::Values(0, 2, 4, 6, 14, 16, 18, 20, 21, 23, 25, 27, 28, 30, 32, 34));
INSTANTIATE_TEST_SUITE_P(Straight, StraightDriveLevel,
                         ::testing::Values(1, 3, 5, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 22, 24, 26, 29, 31, 33));

// Where a level puts its vehicles, each stands clear of every goal, zone, checkpoint and parked car: a box a
// little larger than its chassis, at its pose after the start, meets none of them.
TEST_P(ElevatedLevel, EveryVehicleStartsClearOfGoalsZonesAndParkedCars) {
  const auto* world = m_engine.system<lp::PhysicsWorld>();
  ASSERT_NE(world, nullptr);
  const auto& level = *object("Main Camera").get_component<missionstart_ZR61>();
  int placed = 0;
  for (const lp::GameObject* vehicle : {level.car1.get(), level.car2.get(), level.car3.get(), level.car4.get(),
                                        level.ambu.get(), level.LoadedTruck.get(), level.Shipp.get()}) {
    // Hidden ones too: a second car waits out of sight where it is placed until it is handed over.
    if (!vehicle) continue;
    ++placed;
    const auto* chassis = vehicle->get_component<lp::BoxCollider>();
    ASSERT_NE(chassis, nullptr) << vehicle->path();
    const lp::Transform& at = vehicle->transform();
    const lp::Vec3 center = at.position() + at.rotation() * chassis->center;
    for (const lp::OverlapHit& hit : world->overlap_box(center, chassis->size * 0.5f + 0.2f, at.rotation())) {
      const lp::GameObject& o = *hit.object;
      const bool in_the_way = o.compare_tag("parkingCar") || o.compare_tag("MissionFailed") ||
                              o.get_component<Parking_ZR61>() || o.get_component<Parkingtwoo_ZR61>() ||
                              o.get_component<MissionComplete_ZR61>() || o.get_component<Finish_ZR61>() ||
                              o.get_component<Checkpointt_ZR61>();
      EXPECT_FALSE(in_the_way) << vehicle->path() << " starts against " << o.path();
    }
  }
  EXPECT_GE(placed, 1);
}

// The 35 setups (levels 35 to 69 are set up as 0 to 34).
INSTANTIATE_TEST_SUITE_P(EverySetup, ElevatedLevel, ::testing::Range(0, 35));

}  // namespace
}  // namespace liftpark::test
