// Every one of the 30 Ramp courses of the gameplay scene, through the real physics and the on-screen buttons:
// driven by the autopilot along the route in its course, the level's car climbs, jumps, crosses and turns its
// way to the finish block within a minute of play, with no failure zone touched, is held there and wins 4 s
// later; turned off the side of the raised deck it lands in a failure zone and the level fails 1.5 s later.

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_camera.hpp"
#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_manager.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/button.hpp"
#include "game/autopilot/autopilot.hpp"
#include "tests/autopilot/autopilot_scene.hpp"

namespace liftpark::test {
namespace {

constexpr double k_ramp_bound = 60;
constexpr int k_ramp_levels = 30;

/** A Ramp level of the gameplay scene, its mission started and the autopilot at the wheel. */
class RampCourse : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    m_play.start(false, GetParam());
    auto* manager = m_play.engine().find_component<lp::VehicleManager>("VManager");
    ASSERT_NE(manager, nullptr);
    car = manager->current_object();
    ASSERT_NE(car, nullptr);
    controller = car->get_component<lp::VehicleController>();
    ASSERT_NE(controller, nullptr);
    view = m_play.engine().find_component<lp::VehicleCamera>("Main Camera");
    ASSERT_NE(view, nullptr);
    finish = object("MegaRamp_Game_Contents/MREndPoint/FinishBlock");
    const std::string level = "MegaRamp_Game_Contents/Ramp/Level" + std::to_string(GetParam());
    end_marker = object(level + "/End");
    start_marker = object(level + "/Start");
  }

  lp::GameObject* object(const std::string& path) const {
    lp::GameObject* o = m_play.find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return o;
  }
  lp::Button& button(const std::string& path) const {
    auto* b = object(path)->get_component<lp::Button>();
    if (!b) throw std::runtime_error("no button on " + path);
    return *b;
  }
  /** Runs frames until `done` holds, at most `seconds` of play; whether it came to hold. */
  bool run_until(const std::function<bool()>& done, double seconds) {
    for (int n = 0; n < static_cast<int>(seconds / AutopilotPlay::k_frame); ++n) {
      if (done()) return true;
      m_play.frame();
    }
    return done();
  }
  bool active(const std::string& path) const { return m_play.shown(path); }
  lp::Vec3 car_at() const { return car->transform().position(); }
  // Unscaled: an outcome dialog stops the scaled clock.
  double time() { return m_play.engine().clock().unscaled_time(); }

  AutopilotPlay m_play;
  lp::GameObject* car = nullptr;
  lp::VehicleController* controller = nullptr;
  lp::VehicleCamera* view = nullptr;
  lp::GameObject* finish = nullptr;
  lp::GameObject* end_marker = nullptr;
  lp::GameObject* start_marker = nullptr;
};

TEST_P(RampCourse, DrivenAlongItsRouteTheCarWinsAtTheFinishBlock) {
  EXPECT_NEAR(controller->max_speed_forward, 100 / 3.6f, 1e-3);
  EXPECT_EQ(controller->max_drive_slip, 0);
  EXPECT_GT(start_marker->transform().position().y, 1.5f) << "the course starts on a raised pad";

  const double began = time();
  float highest = car_at().y;
  const bool met = run_until(
      [&] {
        highest = std::max(highest, car_at().y);
        return m_play.ending() != Ending::None || lp::sound_count(*finish) > 0;
      },
      k_ramp_bound);
  ASSERT_TRUE(met) << m_play.where() << ": no finish after " << k_ramp_bound << " s";
  ASSERT_GT(lp::sound_count(*finish), 0) << m_play.where() << ": ended in " << ending_name(m_play.ending());
  const double contact = time();
  EXPECT_LT(contact - began, k_ramp_bound);
  EXPECT_EQ(lp::sound_last(*finish), "finish");
  EXPECT_GT(highest, start_marker->transform().position().y + 1) << "the course never climbed";
  EXPECT_LT(glm::distance(car_at(), end_marker->transform().position()), 2.5f);
  EXPECT_TRUE(view->enabled()) << "the car touched a failure zone on its way";

  const lp::Vec3 held = car_at();
  ASSERT_TRUE(run_until([&] { return time() >= contact + 3.9; }, 5));
  EXPECT_FALSE(active("Canvas/success"));
  EXPECT_LT(glm::distance(car_at(), held), 0.01f) << "the finish block did not hold the car";
  ASSERT_TRUE(run_until([&] { return time() >= contact + 4.05; }, 1));
  EXPECT_TRUE(active("Canvas/success"));
  EXPECT_FALSE(active("Canvas/failed"));
  RecordProperty("seconds_to_finish", fmt::format("{:.1f}", contact - began));
}

TEST_P(RampCourse, TurnedOffTheSideOfTheDeckTheLevelFails) {
  // Along the route past its second step, up on the first deck after the climb, then hard left by hand.
  ASSERT_TRUE(run_until([&] { return m_play.pilot().step_index() >= 2; }, 20)) << m_play.where();
  const float deck_top = car_at().y;
  Autopilot::detach(m_play.engine());
  m_play.frame();
  ASSERT_TRUE(button("Canvas/gamecontrols/Gas").press());
  ASSERT_TRUE(button("Canvas/gamecontrols/Left").press());
  ASSERT_TRUE(run_until([&] { return !view->enabled(); }, 8)) << "the car left the deck and met no failure zone";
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
