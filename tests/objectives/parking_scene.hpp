#pragma once
// A small physics level for the winning-route tests: a scene of a chosen build index (the spots show
// different extras by it), flat ground, the main camera with its dialog controller, countdown, level
// controller, driving view and chase camera, the vehicle manager with the drive controls, and cars built like
// the game's. The tests put a car into a spot by teleport and step the game clock frame by frame.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/camera/follow_camera.hpp"
#include "addons/vehicle/vehicle_camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/settings.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/ui.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "game/register.hpp"
#include "tests/game/game_test_support.hpp"
#include "tests/support/test_car.hpp"

namespace liftpark::test {

constexpr double k_frame = 1.0 / 60.0;

/** Builds every scene empty: the tests fill the world after the load, so only the build index counts. */
class EmptyScenes final : public lp::SceneSource {
 public:
  void build(std::string_view, std::vector<std::unique_ptr<lp::GameObject>>&, std::vector<std::string>&) override {}
};

class ParkingScene : public ::testing::Test {
 public:
  /** Build index 4 is the scene whose intermediate parking shows P2_L1. */
  static constexpr int k_gameplay_index = 4;

  // Public, so that tables of cases can build with them.
  void SetUp() override { level(k_gameplay_index); }
  void TearDown() override {
    HitParkingCar_ZR61::reset_hits();
    Controlshorizontal::SteeringEular = 0;
    Controlsvertical::SteeringEular = 0;
    m_engine.scenes().set_source(nullptr);
  }

  /** The level in a fresh scene of build index `index`: everything but the spots and the cars. */
  void level(int index) {
    lp::log::clear_memory();
    TimeManager_ZR61::isGamePaused = false;
    TimeManager_ZR61::isTimeOver = false;
    HitParkingCar_ZR61::reset_hits();
    Controlshorizontal::SteeringEular = 0;
    Controlsvertical::SteeringEular = 0;
    m_engine.clear();
    m_engine.scenes().set_build_list(
        {"Start", "Menu", "Mission", "Levels", "GamePlay", "Five", "Six", "Seven", "Eight"});
    m_engine.scenes().set_source(&m_scenes);
    m_engine.scenes().load(index);
    m_engine.frame(k_frame);
    m_engine.settings().set_int("SelectedPlayer", 0);
    m_engine.settings().set_int("PreviousPlayer", 0);

    lp::testing::flat_ground(m_engine);

    camera = &m_engine.create_object("Main Camera");
    camera->set_tag("MainCamera");
    camera->add_component<lp::AudioSource>()->play_on_awake = false;
    view = camera->add_component<lp::VehicleCamera>();
    view->follow_damping = 0;
    chase = camera->add_component<lp::FollowCamera>();
    chase->set_enabled(false);
    panels = add_dialogs(m_engine, *camera);
    victory = &m_engine.create_object("Victoryanimation_panel");
    victory->set_active(false);
    panels.dialogs->Victoryanimation_panel = victory;
    countdown = camera->add_component<TimeManager_ZR61>();
    countdown->timeTM = m_engine.create_object("timeTM").add_component<lp::Text>();
    countdown->timeToCompleteLevel = 40;
    level_controller = camera->add_component<missionstart_ZR61>();
    level_controller->gamecontrols = panels.controls;
    panels.controls->set_active(true);
    parkingbar = &m_engine.create_object("parkingbar");
    parkingbar->set_active(false);
    level_controller->parkingbar = parkingbar;

    counter_text = m_engine.create_object("counterBack").add_component<lp::Text>();
    counter_text->text = "3";

    manager_object = &m_engine.create_object("VManager");
    manager_object->set_tag("VManager");
    manager = manager_object->add_component<VehicleManager_ZR61>();
    forward = manager_object->add_component<Controlsvertical>();
    steering = manager_object->add_component<Controlshorizontal>();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) m_engine.frame(k_frame);
  }
  void run(double seconds) { frames(static_cast<int>(std::lround(seconds / k_frame))); }

  /** A car named `name` in vehicle-manager slot `slot`, standing on the ground at `at`. */
  lp::GameObject& car(const std::string& name, int slot, const lp::Vec3& at) {
    lp::GameObject& c = lp::testing::make_test_car(m_engine, name, at).game_object();
    manager->hand_over(slot, c);
    return c;
  }

  /** A static kerb that a chassis meets, 3 m wide and 1.2 m high, at `at`. */
  lp::GameObject& kerb(const std::string& name, const lp::Vec3& at, bool trigger = false) {
    lp::GameObject& o = m_engine.create_object(name);
    o.transform().set_position(at);
    trigger_box(o, {3, 1.2f, 1}, trigger);
    return o;
  }

  /** A box collider of `size` on `o`, a trigger when told so (the flag is read when the shape is built). */
  static lp::BoxCollider& trigger_box(lp::GameObject& o, const lp::Vec3& size, bool trigger = true) {
    lp::BoxCollider& b = lp::testing::box(o, size);
    b.is_trigger = trigger;
    b.refresh();
    return b;
  }

  lp::GameObject& object(const std::string& name, bool active = true) {
    lp::GameObject& o = m_engine.create_object(name);
    o.set_active(active);
    return o;
  }

  /** Puts `o` at `at` at rest; the next physics step sees it there. */
  void put(lp::GameObject& o, const lp::Vec3& at) { lp::teleport(o, at); }

  /** Runs frames until `done` holds, at most `limit` seconds; false when it never did. */
  template <class F>
  bool run_until(F done, double limit = 2) {
    for (int i = 0; i < static_cast<int>(limit / k_frame); ++i) {
      m_engine.frame(k_frame);
      if (done()) return true;
    }
    return false;
  }

  int stored(const char* key) { return m_engine.settings().get_int(key, -99); }
  static lp::RigidBody& body(const lp::GameObject& o) { return *o.get_component<lp::RigidBody>(); }
  static bool all_axes_frozen(const lp::RigidBody& b) {
    return b.freeze_position_x && b.freeze_position_y && b.freeze_position_z && b.freeze_rotation_x &&
           b.freeze_rotation_y && b.freeze_rotation_z;
  }
  double time() const { return m_engine.clock().time(); }

  EmptyScenes m_scenes;
  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  lp::Engine& m_engine = *m_ready;
  lp::Audio m_audio{LP_CONTENT_DIR, lp::AudioMode::Silent};
  lp::GameObject* camera = nullptr;
  lp::VehicleCamera* view = nullptr;
  lp::FollowCamera* chase = nullptr;
  DialogPanels panels;
  lp::GameObject* victory = nullptr;
  TimeManager_ZR61* countdown = nullptr;
  missionstart_ZR61* level_controller = nullptr;
  lp::GameObject* parkingbar = nullptr;
  lp::Text* counter_text = nullptr;
  lp::GameObject* manager_object = nullptr;
  VehicleManager_ZR61* manager = nullptr;
  Controlsvertical* forward = nullptr;
  Controlshorizontal* steering = nullptr;
};

}  // namespace liftpark::test
