// The Elevated setups whose goals lie straight ahead can be won through the real physics inside their 40 s
// countdown with GAS alone, held from the start: each car of a two-car level runs into its spot's kerb and
// the next one takes over, the chain's checkpoint shows its first spot, the truck stops at its bay's wall
// with the whole truck in the zone and the ship at its berth. No parked car is touched on the way.

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/button.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/gameplay/mission_start.hpp"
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

/** The setups won by driving straight up to the goal. */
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

// The layouts shared by a two-car chain and the lone ambulance (levels 0, 2, 4, 6, 14, 16, 18, 20, 21, 23, 25,
// 27, 28, 30, 32 and 34) have turns and a reverse: the autopilot suite drives them along their routes.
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
