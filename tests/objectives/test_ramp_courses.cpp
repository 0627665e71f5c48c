// Every one of the 30 Ramp courses of the gameplay scene, through the real physics and the on-screen buttons:
// with the Ramp tuning the level's car climbs onto the deck under GAS alone, meets the finish block and wins
// 4 s later; turned off the side of the deck it lands in a failure zone and the level fails 1.5 s later.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_camera.hpp"
#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_manager.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/button.hpp"
#include "engine/platform/log.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "game/register.hpp"
#include "tests/objectives/gameplay_scene.hpp"

namespace liftpark::test {
namespace {

constexpr double k_frame = 1.0 / 60.0;
constexpr int k_ramp_levels = 30;

/** The gameplay scene in Ramp mode at one stored level, its mission started. */
class RampCourse : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    start_gameplay(m_engine, m_files, false, GetParam());
    auto* manager = m_engine.find_component<lp::VehicleManager>("VManager");
    ASSERT_NE(manager, nullptr);
    car = manager->current_object();
    ASSERT_NE(car, nullptr);
    view = m_engine.find_component<lp::VehicleCamera>("Main Camera");
    ASSERT_NE(view, nullptr);
    finish = object("MegaRamp_Game_Contents/MREndPoint/FinishBlock");
    end_marker = object("MegaRamp_Game_Contents/Ramp/Level" + std::to_string(GetParam()) + "/End");
    lp::GameObject* deck = object("MegaRamp_Game_Contents/Ramp/Level" + std::to_string(GetParam()) + "/Course/Deck");
    deck_top = deck->transform().position().y + deck->transform().local_scale().y / 2;
    deck_half_length = deck->transform().local_scale().z / 2;
    deck_z = deck->transform().position().z;
  }
  void TearDown() override {
    HitParkingCar_ZR61::reset_hits();
    Controlshorizontal::SteeringEular = 0;
    Controlsvertical::SteeringEular = 0;
    missionstart_ZR61::IsElevated_Game = true;
  }

  lp::GameObject* object(const std::string& path) const {
    lp::GameObject* o = lp::find_path(m_engine.roots(), path);
    if (!o) throw std::runtime_error("no object " + path);
    return o;
  }
  lp::Button& button(const std::string& path) const {
    auto* b = object(path)->get_component<lp::Button>();
    if (!b) throw std::runtime_error("no button on " + path);
    return *b;
  }
  void click(const std::string& path) const { button(path).click(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) m_engine.frame(k_frame);
  }
  void run(double seconds) { frames(static_cast<int>(std::lround(seconds / k_frame))); }
  /** Runs frames until `done` holds, at most `seconds` of play; whether it came to hold. */
  bool run_until(const std::function<bool()>& done, double seconds) {
    for (int n = 0; n < static_cast<int>(seconds / k_frame); ++n) {
      if (done()) return true;
      m_engine.frame(k_frame);
    }
    return done();
  }
  bool active(const std::string& path) const { return object(path)->active_in_hierarchy(); }
  lp::Vec3 car_at() const { return car->transform().position(); }
  // Unscaled: an outcome dialog stops the scaled clock.
  double time() const { return m_engine.clock().unscaled_time(); }

  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  lp::Engine& m_engine = *m_ready;
  lp::Audio m_audio{LP_CONTENT_DIR, lp::AudioMode::Silent};
  lp::SceneFiles m_files{LP_CONTENT_DIR, lp::Registry::global()};
  lp::GameObject* car = nullptr;
  lp::VehicleCamera* view = nullptr;
  lp::GameObject* finish = nullptr;
  lp::GameObject* end_marker = nullptr;
  float deck_top = 0;
  float deck_half_length = 0;
  float deck_z = 0;
};

TEST_P(RampCourse, GasAloneClimbsOntoTheDeckAndWinsAtTheFinishBlock) {
  auto* controller = car->get_component<lp::VehicleController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_NEAR(controller->max_speed_forward, 100 / 3.6f, 1e-3);
  EXPECT_EQ(controller->max_drive_slip, 0);

  ASSERT_TRUE(button("Canvas/gamecontrols/Gas").press());
  float highest = car_at().y;
  const bool met = run_until(
      [&] {
        highest = std::max(highest, car_at().y);
        return lp::sound_count(*finish) > 0;
      },
      20);
  ASSERT_TRUE(met) << "the car never met the finish block; it stands at z " << car_at().z;
  const double contact = time();
  EXPECT_EQ(lp::sound_last(*finish), "finish");
  // On the deck the car's origin sits at its wheels' bottom, a little below the deck's top.
  EXPECT_GT(highest, deck_top - 0.3f) << "the car never climbed onto the deck, " << deck_top << " m up";
  EXPECT_LT(glm::distance(car_at(), end_marker->transform().position()), 2.5f);
  EXPECT_TRUE(view->enabled()) << "the car touched a failure zone on its way";

  const lp::Vec3 held = car_at();
  ASSERT_TRUE(run_until([&] { return time() >= contact + 3.9; }, 5));
  EXPECT_FALSE(active("Canvas/success"));
  EXPECT_LT(glm::distance(car_at(), held), 0.01f) << "the finish block did not hold the car";
  ASSERT_TRUE(run_until([&] { return time() >= contact + 4.05; }, 1));
  EXPECT_TRUE(active("Canvas/success"));
  EXPECT_FALSE(active("Canvas/failed"));
}

TEST_P(RampCourse, TurnedOffTheSideOfTheDeckTheLevelFails) {
  ASSERT_TRUE(button("Canvas/gamecontrols/Gas").press());
  const bool on_deck = run_until(
      [&] { return car_at().y > deck_top - 0.3f && std::abs(car_at().z - deck_z) < deck_half_length - 3; }, 15);
  ASSERT_TRUE(on_deck) << "the car never came onto the deck";
  ASSERT_TRUE(button("Canvas/gamecontrols/Left").press());
  ASSERT_TRUE(run_until([&] { return !view->enabled(); }, 5)) << "the car left the deck and met no failure zone";
  const double entered = time();
  ASSERT_TRUE(run_until([&] { return time() >= entered + 1.4; }, 2));
  EXPECT_FALSE(active("Canvas/failed"));
  ASSERT_TRUE(run_until([&] { return time() >= entered + 1.55; }, 1));
  EXPECT_TRUE(active("Canvas/failed"));
  EXPECT_FALSE(active("Canvas/success"));
  EXPECT_LT(car_at().y, deck_top - 1) << "the level failed with the car still up on the deck";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, RampCourse, ::testing::Range(0, k_ramp_levels),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace liftpark::test
