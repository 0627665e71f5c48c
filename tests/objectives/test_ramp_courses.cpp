// Every one of the 30 Ramp courses of the gameplay scene, through the real physics and the on-screen buttons:
// driven along the route in its course (Left, Right, Gas and Brake held and let go as a finger would), the
// level's car climbs, jumps, crosses and turns its way to the finish block and wins 4 s later, within a minute
// of play and with no failure zone touched; turned off the side of the raised deck it lands in a failure zone
// and the level fails 1.5 s later.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_camera.hpp"
#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_manager.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/button.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/register.hpp"
#include "tests/objectives/gameplay_scene.hpp"

namespace liftpark::test {
namespace {

constexpr double k_frame = 1.0 / 60.0;
constexpr int k_ramp_levels = 30;
const char* const k_vehicle[] = {"car1", "ambu", "car3"};

/** One step of a course's route: where to, how, how fast. */
struct Step {
  std::string action;
  lp::Vec3 at{0};
  float speed = 0;
  float radius = 1.5f;
};

/** The gameplay scene in Ramp mode at one stored level, its mission started. */
class RampCourse : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    start_gameplay(m_engine, m_files, false, GetParam());
    auto* manager = m_engine.find_component<lp::VehicleManager>("VManager");
    ASSERT_NE(manager, nullptr);
    car = manager->current_object();
    ASSERT_NE(car, nullptr);
    controller = car->get_component<lp::VehicleController>();
    ASSERT_NE(controller, nullptr);
    view = m_engine.find_component<lp::VehicleCamera>("Main Camera");
    ASSERT_NE(view, nullptr);
    finish = object("MegaRamp_Game_Contents/MREndPoint/FinishBlock");
    const std::string level = "MegaRamp_Game_Contents/Ramp/Level" + std::to_string(GetParam());
    end_marker = object(level + "/End");
    start_marker = object(level + "/Start");
    read_route(*object(level + "/Routes/" + k_vehicle[(GetParam() / 5) % 3]));
  }
  void TearDown() override {
    rest_class_wide_play();
    missionstart_ZR61::IsElevated_Game = true;
  }

  /** A step's action, speed and radius, as its name carries them: "Step03 drive 22 3". */
  void read_route(const lp::GameObject& route) {
    for (const auto& child : route.children()) {
      std::istringstream words(child->name());
      std::string label;
      Step step;
      words >> label >> step.action >> step.speed >> step.radius;
      ASSERT_FALSE(step.action.empty()) << "route step " << child->name() << " says no action";
      step.at = child->transform().position();
      steps.push_back(step);
    }
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().action, "push") << "the route's last step drives into the finish block";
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
  /** Holds or lets go of an on-screen button, touching it only when that changes. */
  void hold(const std::string& name, bool down) {
    lp::Button& b = button("Canvas/gamecontrols/" + name);
    if (down && !b.pressed()) b.press();
    if (!down && b.pressed()) b.release();
  }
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
  bool ended() const { return active("Canvas/success") || active("Canvas/failed"); }

  /** One frame of driving toward step `next`: steer at it, hold its speed; moves on once it is reached. */
  void drive_frame() {
    const Step& step = steps[std::min(next, steps.size() - 1)];
    const lp::Vec3 forward = car->transform().forward();
    const glm::vec2 heading = glm::normalize(glm::vec2(forward.x, forward.z));
    const glm::vec2 to = glm::vec2(step.at.x, step.at.z) - glm::vec2(car_at().x, car_at().z);
    const float distance = glm::length(to);
    const float ahead = glm::dot(heading, to);
    if (step.action != "push" && (distance < step.radius || (ahead < 0 && distance < 3 * step.radius))) {
      ++next;
      return;
    }
    const float across = heading.y * to.x - heading.x * to.y;  // + when the step lies to the right
    const float angle = std::atan2(across, ahead);
    hold("Right", angle > 0.03f);
    hold("Left", angle < -0.03f);
    const float goal = step.speed > 0 ? step.speed : 12.0f;
    const float speed = controller->speed();
    hold("Gas", speed < goal - 0.2f);
    hold("Brake", speed > goal + 1.0f);
  }

  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  lp::Engine& m_engine = *m_ready;
  lp::Audio m_audio{LP_CONTENT_DIR, lp::AudioMode::Silent};
  lp::SceneFiles m_files{LP_CONTENT_DIR, lp::Registry::global()};
  lp::GameObject* car = nullptr;
  lp::VehicleController* controller = nullptr;
  lp::VehicleCamera* view = nullptr;
  lp::GameObject* finish = nullptr;
  lp::GameObject* end_marker = nullptr;
  lp::GameObject* start_marker = nullptr;
  std::vector<Step> steps;
  std::size_t next = 0;
};

TEST_P(RampCourse, DrivenAlongItsRouteTheCarWinsAtTheFinishBlock) {
  EXPECT_NEAR(controller->max_speed_forward, 100 / 3.6f, 1e-3);
  EXPECT_EQ(controller->max_drive_slip, 0);
  EXPECT_GT(start_marker->transform().position().y, 1.5f) << "the course starts on a raised pad";

  const double began = time();
  float highest = car_at().y;
  const bool met = run_until(
      [&] {
        if (ended() || lp::sound_count(*finish) > 0) return true;
        drive_frame();
        highest = std::max(highest, car_at().y);
        return false;
      },
      60);
  ASSERT_TRUE(met) << "after a minute the car stands at " << car_at().x << " " << car_at().y << " " << car_at().z
                   << ", heading for step " << next;
  ASSERT_GT(lp::sound_count(*finish), 0) << "the level ended before the finish, the car at " << car_at().x << " "
                                         << car_at().y << " " << car_at().z << ", heading for step " << next;
  const double contact = time();
  EXPECT_LT(contact - began, 60);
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
}

TEST_P(RampCourse, TurnedOffTheSideOfTheDeckTheLevelFails) {
  // Along the route to its second step, up on the first deck past the climb, then hard left.
  const float deck_top = steps[1].at.y;
  ASSERT_TRUE(run_until(
      [&] {
        drive_frame();
        return next >= 2;
      },
      20))
      << "the car never came onto the deck";
  hold("Right", false);
  hold("Left", true);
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
