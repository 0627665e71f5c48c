// Every Elevated setup of the gameplay scene starts its vehicles clear of goals, zones and parked cars. The
// truck and ship levels are won through the real physics inside their 40 s countdown with a timed drive on
// the on-screen buttons, as a player would steer them: the truck turns into its dock, backs into its bay,
// threads the container yard or climbs the hill road and stops at its bay's wall with the whole truck in the
// zone; the ship takes the channel's bend between the banks to its berth. No parked car is touched on the
// way, and at least 10 s of the countdown are left.

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// The car, ambulance and chain layouts (every setup but the truck and ship ones) have turns, gates and
// reverses: the autopilot suite drives them along their routes. The truck and ship levels steer (below).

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

/** One button of Canvas/gamecontrols pressed or released at a time of the drive (seconds after the start). */
struct Touch {
  double at;
  const char* button;
  bool press;
};
/** A truck or ship layout, the levels that play it and the drive that wins it. */
struct HaulDrive {
  const char* layout;
  std::vector<int> levels;
  std::vector<Touch> touches;
};
const std::vector<HaulDrive>& haul_drives() {
  static const std::vector<HaulDrive> drives{
      // North out of the yard, a long left turn, straight into the dock between two parked lorries.
      {"PPL5", {1, 15, 22, 29}, {{0, "Gas", true}, {2.0, "Left", true}, {5.0, "Left", false}}},
      // Out of the depot gate, left and right onto the apron, then backed into the middle bay.
      {"PPL6N",
       {5, 19, 26, 33},
       {{0, "Gas", true},
        {2.6, "Left", true},
        {4.4, "Left", false},
        {4.8, "Right", true},
        {6.6, "Right", false},
        {8.0, "Gas", false},
        {8.0, "Brake", true}}},
      // Up the lane between the container stacks, through the chicane and into the bay past the lorries.
      {"PPL9N",
       {8},
       {{0, "Gas", true}, {5.6, "Left", true}, {6.4, "Left", false}, {7.4, "Right", true}, {8.2, "Right", false}}},
      // Up the slope onto the terrace, then left along its edge into the bay at the top.
      {"PPL12N", {12}, {{0, "Gas", true}, {5.6, "Left", true}, {8.0, "Left", false}}},
      // The channel's bend to the left and back, between the banks' failure zones, to the berth.
      {"L4Data",
       {3, 10, 17, 24, 31},
       {{0, "Gas", true}, {2.0, "Left", true}, {3.4, "Left", false}, {3.9, "Right", true}, {5.4, "Right", false}}},
  };
  return drives;
}
const HaulDrive* haul_drive(int level) {
  for (const HaulDrive& d : haul_drives())
    for (int l : d.levels)
      if (l == level) return &d;
  return nullptr;
}
std::vector<int> haul_levels() {
  std::vector<int> out;
  for (int level = 0; level < 35; ++level)
    if (haul_drive(level) != nullptr) out.push_back(level);
  return out;
}

using HaulLevel = ElevatedLevel;

TEST_P(HaulLevel, SteeredDriveWinsWithTenSecondsLeft) {
  const HaulDrive& drive = *haul_drive(GetParam());
  SCOPED_TRACE(drive.layout);
  frames(5);  // the drive's clock starts a tenth of a second after the mission dialog's start
  const auto outcome = [&] { return active("Canvas/success") || active("Canvas/failed") || active("Canvas/timesup"); };
  double t = 0;
  std::size_t next = 0;
  while (!outcome() && t < k_countdown) {
    for (; next < drive.touches.size() && drive.touches[next].at <= t + 1e-9; ++next) {
      const Touch& touch = drive.touches[next];
      lp::Button& b = button(std::string("Canvas/gamecontrols/") + touch.button);
      touch.press ? b.press() : b.release();
    }
    m_engine.frame(k_frame);
    t += k_frame;
  }
  EXPECT_TRUE(active("Canvas/success")) << "no win within " << k_countdown << " s";
  EXPECT_FALSE(active("Canvas/failed"));
  EXPECT_FALSE(active("Canvas/timesup"));
  // The goal is met 3 s (bay) or 4 s (berth) before the dialog, and stops the countdown there.
  EXPECT_LT(t, k_countdown - 10 + k_shortest_wait) << "won " << t << " s after the start";
  EXPECT_GT(t, k_shortest_wait + 1);
  RecordProperty("seconds_to_win", std::to_string(t));
  EXPECT_EQ(HitParkingCar_ZR61::counter, 0) << "a parked car was hit on the way";
}

// The 35 setups (levels 35 to 69 are set up as 0 to 34).
INSTANTIATE_TEST_SUITE_P(EverySetup, ElevatedLevel, ::testing::Range(0, 35));
INSTANTIATE_TEST_SUITE_P(TruckAndShip, HaulLevel, ::testing::ValuesIn(haul_levels()));

}  // namespace
}  // namespace liftpark::test
