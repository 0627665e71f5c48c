// The game's vehicle manager: the start sequence, the switch through the stored keys, the refusals, and
// freeze and release of the car being driven.

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_camera.hpp"
#include "driving_test_support.hpp"
#include "engine/core/settings.hpp"
#include "game/gameplay/vehicle_manager.hpp"

namespace liftpark::test {
namespace {

class VehicleSwitching : public DrivingTest {
 protected:
  /** Three cars side by side in slots 0..2 (`filled` of them), the manager with both inputs on its object. */
  void level(const char* mode = "touch", int filled = 3) {
    ground();
    m_camera = &m_engine.create_object("Main Camera");
    m_camera->set_tag("MainCamera");
    m_camera->add_component<lp::VehicleCamera>()->follow_damping = 0;
    for (int i = 0; i < 3; ++i) m_cars[i] = &car("Car" + std::to_string(i), {8.0f * static_cast<float>(i), 0.7f, 0});
    lp::GameObject& m = m_engine.create_object("VManager");
    m.set_tag("VManager");
    m_manager = m.add_component<VehicleManager_ZR61>();
    m_own_keyboard = m.add_component<lp::VehicleKeyboardInput>();
    m_own_touch = m.add_component<Vechiclemmobileinputs>();
    m_manager->input_mode = mode;
    for (int i = 0; i < filled; ++i) m_manager->hand_over(i, m_cars[i]->game_object());
  }

  lp::GameObject& object(int i) const { return m_cars[i]->game_object(); }
  lp::RigidBody& body(int i) const { return *object(i).get_component<lp::RigidBody>(); }
  bool inputs_on(int i) const {
    const bool keyboard = object(i).get_component<lp::VehicleKeyboardInput>()->enabled();
    const bool touch = object(i).get_component<Vechiclemmobileinputs>()->enabled();
    EXPECT_EQ(keyboard, touch) << "car " << i << ": the two input components go together";
    return keyboard && touch;
  }
  int stored(const char* key) { return m_engine.settings().get_int(key, -99); }
  void store(const char* key, int value) { m_engine.settings().set_int(key, value); }

  /** The manager started, and slot 0 has settled on the ground. */
  void started(const char* mode = "touch", int filled = 3) {
    level(mode, filled);
    store("SelectedPlayer", 2);
    store("PreviousPlayer", 1);
    run(1);
  }

  lp::GameObject* m_camera = nullptr;
  lp::VehicleController* m_cars[3] = {};
  VehicleManager_ZR61* m_manager = nullptr;
  lp::VehicleKeyboardInput* m_own_keyboard = nullptr;
  Vechiclemmobileinputs* m_own_touch = nullptr;
};

TEST_F(VehicleSwitching, StartKeepsOnlySlotZeroPerMode) {
  for (const char* mode : {"touch", "input"}) {
    SCOPED_TRACE(mode);
    m_engine.clear();
    level(mode);
    // Keys left over from an earlier level.
    store("SelectedPlayer", 2);
    store("PreviousPlayer", 1);
    frames(1);

    EXPECT_EQ(stored("SelectedPlayer"), 0);
    EXPECT_EQ(stored("PreviousPlayer"), 0);
    EXPECT_EQ(m_manager->default_vehicle, 0);
    EXPECT_EQ(m_manager->current_slot(), 0);
    const bool touch = std::string(mode) == "touch";
    EXPECT_EQ(m_own_touch->enabled(), touch);
    EXPECT_EQ(m_own_keyboard->enabled(), !touch);
    if (touch) {
      EXPECT_EQ(m_own_touch->target.get(), m_cars[0]) << "the common touch input drives slot 0";
    }

    EXPECT_TRUE(object(0).active_self());
    EXPECT_TRUE(m_cars[0]->in_control());
    for (int i : {1, 2}) {
      EXPECT_FALSE(object(i).active_self()) << "car " << i;
      EXPECT_FALSE(m_cars[i]->in_control()) << "car " << i;
    }
    EXPECT_EQ(m_camera->get_component<lp::VehicleCamera>()->follow_target.get(), &object(0));
  }
}

TEST_F(VehicleSwitching, SelectedPlayerOneDrivesSlotOneFromTheNextFrame) {
  started();
  // A pause froze car 0 before the parking spot asked for the next car.
  m_manager->FreezeVehicle();
  ASSERT_TRUE(body(0).is_kinematic);
  const lp::Vec3 car0_at = position_of(*m_cars[0]);

  store("PreviousPlayer", 0);
  store("SelectedPlayer", 1);
  frames(1);
  EXPECT_EQ(m_manager->current_slot(), 1);
  EXPECT_EQ(m_manager->default_vehicle, 1);
  EXPECT_EQ(stored("PreviousPlayer"), 1);
  EXPECT_EQ(stored("SelectedPlayer"), 1);
  EXPECT_TRUE(object(1).active_self());
  EXPECT_TRUE(m_cars[1]->in_control());
  EXPECT_TRUE(inputs_on(1));
  EXPECT_FALSE(body(1).is_kinematic);
  EXPECT_FALSE(m_cars[0]->in_control());
  EXPECT_FALSE(inputs_on(0));
  EXPECT_FALSE(body(0).is_kinematic);
  EXPECT_TRUE(object(0).active_self()) << "car 0 stays in the level";
  EXPECT_EQ(m_own_touch->target.get(), m_cars[1]);
  EXPECT_EQ(m_camera->get_component<lp::VehicleCamera>()->follow_target.get(), &object(1));

  // The drive buttons now move car 1; car 0 stays where it was.
  Controlsvertical::SteeringEular = 1;
  run(2);
  EXPECT_GT(glm::length(position_of(*m_cars[1]) - lp::Vec3(8, 0.7f, 0)), 1.0f);
  EXPECT_LT(glm::length(position_of(*m_cars[0]) - car0_at), 0.05f);

  // Equal keys (what the final parking stores) switch nothing.
  store("PreviousPlayer", 0);
  store("SelectedPlayer", 0);
  frames(2);
  EXPECT_EQ(m_manager->current_slot(), 1);
}

TEST_F(VehicleSwitching, CarHandedIntoSlotOneWaitsUntilSelected) {
  // As a two-car level starts: the manager runs with slot 0 alone, then the level hands a second car over.
  started("touch", 1);
  const lp::Vec3 car1_at = position_of(*m_cars[1]);
  m_manager->hand_over(1, object(1));
  EXPECT_FALSE(m_cars[1]->in_control());
  EXPECT_FALSE(inputs_on(1));
  EXPECT_EQ(m_manager->current_slot(), 0);
  EXPECT_TRUE(m_cars[0]->in_control()) << "the car being driven keeps the controls";

  const lp::Vec3 car0_at = position_of(*m_cars[0]);
  Controlsvertical::SteeringEular = 1;
  run(2);
  EXPECT_GT(glm::length(position_of(*m_cars[0]) - car0_at), 1.0f);
  EXPECT_LT(glm::length(position_of(*m_cars[1]) - car1_at), 0.05f) << "the waiting car copies no driving";

  Controlsvertical::SteeringEular = 0;
  store("PreviousPlayer", 0);
  store("SelectedPlayer", 1);
  frames(1);
  EXPECT_TRUE(m_cars[1]->in_control());
  EXPECT_TRUE(inputs_on(1));
  Controlsvertical::SteeringEular = 1;
  run(2);
  EXPECT_GT(glm::length(position_of(*m_cars[1]) - car1_at), 1.0f) << "selected, it drives";
  Controlsvertical::SteeringEular = 0;
}

TEST_F(VehicleSwitching, RefusesSlotsThatNameNoCar) {
  struct Case {
    int selected;
    bool logged;
  };
  // Three is what parking at slot 2 stores; -1 can only come from an outside write; slot 2 is left empty.
  for (const Case c : {Case{3, false}, Case{-1, true}, Case{2, true}, Case{7, false}}) {
    SCOPED_TRACE(c.selected);
    m_engine.clear();
    lp::log::clear_memory();
    started("touch", 2);
    store("SelectedPlayer", c.selected);
    frames(5);
    EXPECT_EQ(m_manager->current_slot(), 0);
    EXPECT_EQ(m_manager->default_vehicle, 0);
    EXPECT_EQ(stored("PreviousPlayer"), 0);
    EXPECT_TRUE(m_cars[0]->in_control());
    EXPECT_TRUE(object(0).get_component<Vechiclemmobileinputs>()->enabled());
    EXPECT_FALSE(object(1).active_self());
    EXPECT_EQ(lp::log::count_containing("names no car"), c.logged ? 1u : 0u);
  }
}

TEST_F(VehicleSwitching, FreezeAndReleaseFollowTheSwitch) {
  started();
  m_manager->FreezeVehicle();
  EXPECT_TRUE(body(0).is_kinematic);
  m_manager->ReleaseVehicle();
  EXPECT_FALSE(body(0).is_kinematic);

  store("SelectedPlayer", 1);
  frames(1);
  ASSERT_EQ(m_manager->current_slot(), 1);
  m_manager->FreezeVehicle();
  EXPECT_TRUE(body(1).is_kinematic);
  EXPECT_FALSE(body(0).is_kinematic);

  // Frozen, the car keeps its pose though the drive value pushes it.
  const lp::Vec3 at = position_of(*m_cars[1]);
  Controlsvertical::SteeringEular = 1;
  run(1);
  EXPECT_LT(glm::length(position_of(*m_cars[1]) - at), 1e-4f);
  m_manager->ReleaseVehicle();
  EXPECT_FALSE(body(1).is_kinematic);
  run(1.5);
  EXPECT_GT(glm::length(position_of(*m_cars[1]) - at), 0.5f);

  // The game reaches the manager by its tag.
  EXPECT_EQ(VehicleManager_ZR61::find("test"), m_manager);
}

TEST_F(VehicleSwitching, ChainOfThreeCars) {
  started("input");
  for (int slot : {1, 2}) {
    store("PreviousPlayer", slot - 1);
    store("SelectedPlayer", slot);
    frames(1);
    EXPECT_EQ(m_manager->current_slot(), slot);
    EXPECT_EQ(stored("PreviousPlayer"), slot);
    EXPECT_TRUE(inputs_on(slot));
    EXPECT_FALSE(inputs_on(slot - 1));
    EXPECT_FALSE(m_own_touch->enabled()) << "input mode keeps the common touch input off";
  }
  // Keyboard mode: the arrow keys drive the car of slot 2.
  const lp::Vec3 at = position_of(*m_cars[2]);
  m_engine.input().queue_key(lp::Key::UpArrow, true);
  run(1.5);
  EXPECT_GT(glm::length(position_of(*m_cars[2]) - at), 0.5f);
}

}  // namespace
}  // namespace liftpark::test
