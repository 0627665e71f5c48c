#pragma once
// A small physics level for the hazard tests: flat ground, the main camera with its dialog controller and
// driving view, and a player car built like the game's (a box chassis, a slightly larger hit trigger, a
// "BasePP" part that passes checkpoints) that the tests put where they want it by teleport, stepping the
// game clock frame by frame.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/ui.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "game/objectives/checkpoints.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "game/register.hpp"
#include "tests/game/game_test_support.hpp"
#include "tests/support/test_car.hpp"

namespace liftpark::test {

constexpr double k_frame = 1.0 / 60.0;

class HazardScene : public ::testing::Test {
 public:
  void SetUp() override {
    lp::log::clear_memory();
    TimeManager_ZR61::isGamePaused = false;
    TimeManager_ZR61::isTimeOver = false;
    HitParkingCar_ZR61::reset_hits();
    CheckpointController_ZR61::currentcheckpoint = 0;
    lp::testing::flat_ground(m_engine);

    camera = &m_engine.create_object("Main Camera");
    camera->set_tag("MainCamera");
    camera->add_component<lp::AudioSource>()->play_on_awake = false;
    view = camera->add_component<lp::VehicleCamera>();
    panels = add_dialogs(m_engine, *camera);
    panels.dialogs->lvlfail = "level_failed";
  }
  void TearDown() override {
    HitParkingCar_ZR61::reset_hits();
    CheckpointController_ZR61::currentcheckpoint = 0;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) m_engine.frame(k_frame);
  }
  void run(double seconds) { frames(static_cast<int>(std::lround(seconds / k_frame))); }
  double time() const { return m_engine.clock().time(); }

  /** The player car at `at`, standing on the ground: chassis 1.8 x 0.7 x 4 on the car's object, a hit trigger
   *  0.3 larger each way on "HitTrigger", and a small solid "BasePP" inside the chassis. */
  lp::GameObject& player_car(const lp::Vec3& at = {0, 0.7f, 0}) {
    lp::GameObject& car = lp::testing::make_test_car(m_engine, "Player", at).game_object();
    lp::GameObject& hit = m_engine.create_object("HitTrigger", &car);
    trigger(lp::testing::box(hit, {2.4f, 1.3f, 4.6f}), true);
    lp::GameObject& base = m_engine.create_object("BasePP", &car);
    lp::testing::box(base, {1.0f, 0.3f, 1.0f});
    return car;
  }

  /** A static box of `size` at `at`; a trigger when told so. */
  lp::GameObject& block(const std::string& name, const lp::Vec3& at, const lp::Vec3& size, bool is_trigger,
                        const std::string& tag = "Untagged") {
    lp::GameObject& o = m_engine.create_object(name);
    o.set_tag(tag);
    o.transform().set_position(at);
    trigger(lp::testing::box(o, size), is_trigger);
    return o;
  }

  /** Makes `c` a trigger or a solid; the world reads the flag when the shape is built. */
  static void trigger(lp::Collider& c, bool on) {
    c.is_trigger = on;
    c.refresh();
  }

  /** Puts `o` at `at` at rest, then runs frames for more physics steps than a contact outlives a missed
   *  touch, so that leaving a place ends its contacts. */
  void put(lp::GameObject& o, const lp::Vec3& at) {
    lp::teleport(o, at);
    frames(8);
  }

  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  lp::Engine& m_engine = *m_ready;
  lp::Audio m_audio{LP_CONTENT_DIR, lp::AudioMode::Silent};
  lp::GameObject* camera = nullptr;
  lp::VehicleCamera* view = nullptr;
  DialogPanels panels;
};

}  // namespace liftpark::test
