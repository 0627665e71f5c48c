// The autopilot's driving on flat ground, through on-screen buttons bound to the game's steering and drive
// controls exactly as the gameplay scene binds them: it reaches a point to its left and one to its right,
// stops within a stop step's radius, backs up to a point behind, lets go while the controls are hidden and
// takes the route of the car the vehicle manager hands over.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/media/button.hpp"
#include "engine/platform/log.hpp"
#include "game/autopilot/autopilot.hpp"
#include "game/autopilot/route.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/mobile_input.hpp"
#include "game/register.hpp"
#include "tests/support/test_car.hpp"

namespace liftpark::test {
namespace {

constexpr double k_frame = 1.0 / 60.0;

class AutopilotDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    lp::log::clear_memory();
    Controlshorizontal::SteeringEular = 0;
    Controlsvertical::SteeringEular = 0;
    // No row of the level table: the level controller only names the vehicles.
    m_engine.settings().set_int("level_number", -1);
    lp::testing::flat_ground(m_engine);
    m_car1 = &car("Car blue_1", {0, 0.7f, 0});
    m_car2 = &car("Car blue_2", {12, 0.7f, 0});

    lp::GameObject& camera = m_engine.create_object("Main Camera");
    camera.set_tag("MainCamera");
    auto* level = camera.add_component<missionstart_ZR61>();
    level->car1 = &m_car1->game_object();
    level->car2 = &m_car2->game_object();

    lp::GameObject& m = m_engine.create_object("VManager");
    m.set_tag("VManager");
    m_manager = m.add_component<VehicleManager_ZR61>();
    m.add_component<lp::VehicleKeyboardInput>();
    m.add_component<Vechiclemmobileinputs>();
    m.add_component<Controlshorizontal>();
    m.add_component<Controlsvertical>();
    m_manager->input_mode = "touch";
    m_manager->hand_over(0, m_car1->game_object());
    m_manager->hand_over(1, m_car2->game_object());

    lp::GameObject& canvas = m_engine.create_object("Canvas");
    m_controls = &m_engine.create_object("gamecontrols", &canvas);
    button("Left", m, "Controlshorizontal", "OnBtnLeftPress", "OnBtnLeftRelease");
    button("Right", m, "Controlshorizontal", "OnBtnRightPress", "OnBtnRightRelease");
    button("Brake", m, "Controlsvertical", "OnBtnLeftPress", "OnBtnLeftRelease");
    button("Gas", m, "Controlsvertical", "OnBtnRightPress", "OnBtnRightRelease");
    lp::GameObject& lift = m_engine.create_object("ElevateButtons", &canvas);
    m_lift_up = m_engine.create_object("Up", &lift).add_component<lp::Button>();
    frames(30);  // the manager starts and the cars settle on their wheels
  }
  void TearDown() override {
    Controlshorizontal::SteeringEular = 0;
    Controlsvertical::SteeringEular = 0;
  }

  lp::VehicleController& car(const std::string& name, const lp::Vec3& at) {
    lp::VehicleController& v = lp::testing::make_test_car(m_engine, name, at);
    v.game_object().add_component<lp::VehicleKeyboardInput>();
    v.game_object().add_component<Vechiclemmobileinputs>();
    return v;
  }
  /** A button under the controls whose press and release call the control's handlers on `target`. */
  void button(const char* name, lp::GameObject& target, const char* cls, const char* press, const char* release) {
    lp::GameObject& o = m_engine.create_object(name, m_controls);
    auto* b = o.add_component<lp::Button>();
    const lp::ClassInfo& info = lp::Registry::global().get(cls);
    b->on_press.bindings.push_back({&target, &info, &info.method(press), ""});
    b->on_release.bindings.push_back({&target, &info, &info.method(release), ""});
  }
  bool pressed(const char* name) const { return m_controls->find_child(name)->get_component<lp::Button>()->pressed(); }

  struct Step {
    StepAction action;
    lp::Vec3 at;
    float radius = RouteStep::k_default_radius;
    float seconds = 0;
  };
  /** A route for `vehicle` at the end of the world's objects. */
  void route(const std::string& vehicle, const std::vector<Step>& steps, float cruise = 5) {
    lp::GameObject& r = m_engine.create_object("Route " + vehicle);
    auto* info = r.add_component<AutopilotRoute>();
    info->vehicle = vehicle;
    info->cruise = cruise;
    int n = 0;
    for (const Step& s : steps) {
      lp::GameObject& o = m_engine.create_object("Step" + std::to_string(n++), &r);
      o.transform().set_position(s.at);
      auto* step = o.add_component<RouteStep>();
      step->action = step_action_name(s.action);
      step->radius = s.radius;
      step->seconds = s.seconds;
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) m_engine.frame(k_frame);
  }
  /** Frames until `done` holds, at most `seconds`; whether it came to hold. `each` runs after every frame. */
  bool run_until(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
    for (int n = 0; n < static_cast<int>(seconds / k_frame); ++n) {
      if (done()) return true;
      m_engine.frame(k_frame);
      if (each) each();
    }
    return done();
  }
  static lp::Vec3 at(const lp::VehicleController& c) { return c.game_object().transform().position(); }
  static float flat_distance(const lp::Vec3& a, const lp::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  lp::Engine& m_engine = *m_ready;
  lp::VehicleController* m_car1 = nullptr;
  lp::VehicleController* m_car2 = nullptr;
  VehicleManager_ZR61* m_manager = nullptr;
  lp::GameObject* m_controls = nullptr;
  lp::Button* m_lift_up = nullptr;
};

// A point ahead to one side, or behind: the driver steers to that side (slowing for a turn round), straightens
// out without weaving and gets within the step's radius.
TEST_F(AutopilotDriver, ReachesAPointToEitherSide) {
  const struct {
    const char* side;
    lp::Vec3 target;
    const char* steers;
    const char* never;
  } cases[] = {{"left", {-14, 0, 24}, "Left", "Right"},
               {"right", {14, 0, 24}, "Right", "Left"},
               {"behind, turning round to the left", {-10, 0, -12}, "Left", "Right"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    if (&c != &cases[0]) {
      m_engine.clear();
      SetUp();
    }
    route("car1", {{StepAction::Drive, c.target}});
    Autopilot& pilot = Autopilot::attach(m_engine);
    int steered = 0, wrong = 0;
    float nearest = 1e9f;
    const bool done = run_until([&] { return pilot.step_index() < 0 && pilot.vehicle(); }, 20,
                                [&] {
                                  steered += pressed(c.steers);
                                  wrong += pressed(c.never);
                                  nearest = std::min(nearest, flat_distance(at(*m_car1), c.target));
                                });
    ASSERT_TRUE(done) << "car1 at " << at(*m_car1).x << ", " << at(*m_car1).z << " on step " << pilot.step_index();
    EXPECT_LE(nearest, RouteStep::k_default_radius + 0.1f);
    EXPECT_GT(steered, 0);
    // At most a touch the other way as the car straightens out: no weaving.
    EXPECT_LE(wrong, 10) << c.never << " was held for " << wrong << " frames";
    EXPECT_GT(at(*m_car1).x * c.target.x, 0) << "it ended on the other side";
  }
}

TEST_F(AutopilotDriver, StopsWithinAStopStepsRadius) {
  const lp::Vec3 target{0, 0, 22};
  route("car1", {{StepAction::Stop, target, 1.5f}, {StepAction::Wait, target, 1.5f, 2}});
  Autopilot& pilot = Autopilot::attach(m_engine);
  ASSERT_TRUE(run_until([&] { return pilot.step_index() == 1; }, 20)) << "still on step " << pilot.step_index();
  EXPECT_LE(std::abs(m_car1->speed()), Autopilot::k_standstill);
  EXPECT_LE(flat_distance(at(*m_car1), target), 1.5f);
  // The wait holds nothing, and the car stays where it stopped.
  frames(60);
  EXPECT_EQ(pilot.step_index(), 1);
  for (const char* b : {"Left", "Right", "Brake", "Gas"}) EXPECT_FALSE(pressed(b)) << b;
  EXPECT_LE(flat_distance(at(*m_car1), target), 1.6f);
  frames(90);
  EXPECT_EQ(pilot.step_index(), -1) << "the two seconds are up";
}

TEST_F(AutopilotDriver, BacksUpToAPointBehindRearFirst) {
  const lp::Vec3 target{4, 0, -16};
  route("car1", {{StepAction::Reverse, target}});
  Autopilot& pilot = Autopilot::attach(m_engine);
  int gas = 0;
  ASSERT_TRUE(run_until([&] { return pilot.step_index() < 0 && pilot.vehicle(); }, 20, [&] { gas += pressed("Gas"); }))
      << "car1 at " << at(*m_car1).x << ", " << at(*m_car1).z;
  EXPECT_LE(flat_distance(at(*m_car1), target), RouteStep::k_default_radius + 0.1f);
  // Backed up, not turned round: it still faces the way it started.
  EXPECT_GT(m_car1->game_object().transform().forward().z, 0.7f);
  EXPECT_EQ(gas, 0) << "a reverse at a walking pace never needs the gas to slow it";
}

TEST_F(AutopilotDriver, TakesTheRouteOfTheCarHandedOverAndWaitsWhileTheControlsAreHidden) {
  route("car1", {{StepAction::Drive, {0, 0, 200}}});
  route("car2", {{StepAction::Drive, {12, 0, 20}}, {StepAction::Stop, {12, 0, 30}}});
  Autopilot& pilot = Autopilot::attach(m_engine);
  frames(60);
  EXPECT_EQ(pilot.route_path(), "Route car1");
  EXPECT_EQ(pilot.vehicle_name(), "car1");
  EXPECT_TRUE(pressed("Gas"));

  // Hidden controls: every button let go, the drive values at rest.
  m_controls->set_active(false);
  frames(2);
  m_controls->set_active(true);
  EXPECT_EQ(Controlsvertical::SteeringEular, 0);
  EXPECT_EQ(Controlshorizontal::SteeringEular, 0);

  // The parking spot's way of handing over the next car.
  m_engine.settings().set_int("PreviousPlayer", 0);
  m_engine.settings().set_int("SelectedPlayer", 1);
  ASSERT_TRUE(run_until([&] { return pilot.vehicle_name() == "car2"; }, 1));
  EXPECT_EQ(pilot.route_path(), "Route car2");
  EXPECT_EQ(pilot.step_index(), 0);
  ASSERT_TRUE(run_until([&] { return pilot.step_index() < 0; }, 20)) << "car2 at " << at(*m_car2).z;
  EXPECT_LE(flat_distance(at(*m_car2), {12, 0, 30}), RouteStep::k_default_radius);
  EXPECT_EQ(lp::log::count_containing("autopilot: no route"), 0u);
}

// A lift step holds the lift's button for its seconds (its click, the lift's handler, comes as it is let
// go), with the car's own buttons let go.
TEST_F(AutopilotDriver, HoldsTheLiftButtonForItsSeconds) {
  route("car1", {{StepAction::Drive, {0, 0, 6}}, {StepAction::LiftUp, {0, 0, 6}, 1.5f, 1}});
  Autopilot& pilot = Autopilot::attach(m_engine);
  ASSERT_TRUE(run_until([&] { return pilot.step_index() == 1; }, 10));
  int held = 0;
  ASSERT_TRUE(run_until([&] { return pilot.step_index() < 0; }, 3,
                        [&] {
                          held += m_lift_up->pressed();
                          for (const char* b : {"Left", "Right", "Brake", "Gas"}) EXPECT_FALSE(pressed(b)) << b;
                        }));
  EXPECT_NEAR(held, 60, 2) << "frames the lift button was held for a step of 1 s";
  EXPECT_FALSE(m_lift_up->pressed());
}

TEST_F(AutopilotDriver, SaysOnceThatTheLevelHasNoRouteForTheCar) {
  route("car2", {{StepAction::Drive, {12, 0, 20}}});
  Autopilot& pilot = Autopilot::attach(m_engine);
  frames(30);
  EXPECT_EQ(lp::log::count_containing("autopilot: no route for 'car1' in the active level"), 1u);
  EXPECT_EQ(pilot.step_index(), -1);
  for (const char* b : {"Left", "Right", "Brake", "Gas"}) EXPECT_FALSE(pressed(b)) << b;
  // Off, it is gone and holds nothing.
  Autopilot::detach(m_engine);
  frames(1);
  EXPECT_EQ(Autopilot::find(m_engine), nullptr);
}

}  // namespace
}  // namespace liftpark::test
