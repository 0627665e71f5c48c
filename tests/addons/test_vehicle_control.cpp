// Who drives which car: the keyboard input, the vehicle manager and the vehicle camera.

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_camera.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "addons/vehicle/vehicle_manager.hpp"
#include "addons_test_world.hpp"
#include "engine/platform/log.hpp"

namespace lp {
namespace {

using testing::k_frame;
using testing::TestWorld;

// Compares axis by axis, so a failure names the coordinate that is off. A tolerance of 0, as the
// switched-off camera test passes, demands equal values.
void expect_near(const Vec3& a, const Vec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(VehicleKeyboardInput, WritesOnlyWhileItsKeysAreHeld) {
  TestWorld w;
  w.ground();
  VehicleController& car = w.car_on_ground();
  car.game_object().add_component<VehicleKeyboardInput>();
  w.run(0.1);

  // Touch controls write the same car: with no key held the keyboard leaves them alone.
  car.throttle = 0.7f;
  car.steering = -0.4f;
  // Half a second of frames, so that the values must survive repeated updates and not just the
  // first one.
  w.run(0.5);
  EXPECT_FLOAT_EQ(car.throttle, 0.7f);
  EXPECT_FLOAT_EQ(car.steering, -0.4f);

  // One row is a set of keys held together and the three values the car must then read. A and D
  // held at once cancel to steering 0, while DownArrow still gives throttle -1.
  struct Case {
    std::vector<Key> keys;
    float steering, throttle, handbrake;
  };
  const Case cases[] = {
      {{Key::UpArrow}, 0, 1, 0},        {{Key::W, Key::D}, 1, 1, 0},       {{Key::S}, 0, -1, 0},
      {{Key::LeftArrow}, -1, 0, 0},     {{Key::Space}, 0, 0, 1},           {{Key::A, Key::D, Key::DownArrow}, 0, -1, 0},
  };
  for (const Case& c : cases) {
    // Queued keys take effect in the next frame, so one frame runs before the values are read and
    // another after the release.
    for (Key k : c.keys) w.engine.input().queue_key(k, true);
    w.engine.frame(k_frame);
    EXPECT_FLOAT_EQ(car.steering, c.steering) << key_name(c.keys[0]);
    EXPECT_FLOAT_EQ(car.throttle, c.throttle) << key_name(c.keys[0]);
    EXPECT_FLOAT_EQ(car.handbrake, c.handbrake) << key_name(c.keys[0]);
    for (Key k : c.keys) w.engine.input().queue_key(k, false);
    w.engine.frame(k_frame);
    // Letting go clears what it held, once.
    EXPECT_EQ(car.throttle, 0);
    EXPECT_EQ(car.steering, 0);
    // A keyboard that wrote zeros in every frame without a key would wipe this 0.5 within the next
    // 0.2 s, which is how the test tells clearing once from clearing all the time.
    car.throttle = 0.5f;
    w.run(0.2);
    EXPECT_FLOAT_EQ(car.throttle, 0.5f);
    car.throttle = 0;
  }
}

// Three cars with a keyboard component each, a tagged camera and a manager whose slots point at
// the cars, so the cars have to exist before the slots are filled. The constructor runs no frame:
// a test must run the world before it reads the selection.
struct ManagedLevel {
  TestWorld w;
  VehicleController* cars[3] = {};
  GameObject* camera = nullptr;
  VehicleManager* manager = nullptr;

  explicit ManagedLevel(const char* mode = "input") {
    w.ground();
    camera = &w.engine.create_object("Main Camera");
    camera->set_tag("MainCamera");
    camera->add_component<VehicleCamera>()->follow_damping = 0;
    for (int i = 0; i < 3; ++i) {
      const std::string name = "Car" + std::to_string(i);
      // First arguments of 0, 6 and 12 keep the cars apart.
      cars[i] = &w.car_on_ground(6.0f * static_cast<float>(i), 0, 0, name.c_str());
      cars[i]->game_object().add_component<VehicleKeyboardInput>();
    }
    GameObject& m = w.engine.create_object("Vehicles");
    m.set_tag("VManager");
    manager = m.add_component<VehicleManager>();
    manager->input_mode = mode;
    for (int i = 0; i < 3; ++i) manager->vehicle_objects[static_cast<std::size_t>(i)] = &cars[i]->game_object();
    manager->vehicles[1] = cars[1];  // slots may give the controller, the object or both
    manager->default_vehicle = 0;
  }

  // Needs i from 0 to 2 and relies on the constructor having given each car the component, since
  // the lookup's result is used unchecked.
  bool keyboard_on(int i) const { return cars[i]->game_object().get_component<VehicleKeyboardInput>()->enabled(); }
};

TEST(VehicleManager, SelectHandsTheControlsAndTheCameraToTheNewCar) {
  ManagedLevel level;
  // The default slot is taken up during these frames. The assertion after them stops the test if
  // it was not, as the rest starts from slot 0.
  level.w.run(0.5);
  ASSERT_EQ(level.manager->current_slot(), 0);
  EXPECT_TRUE(level.cars[0]->in_control());
  EXPECT_FALSE(level.cars[1]->in_control());
  EXPECT_FALSE(level.cars[2]->in_control());
  EXPECT_TRUE(level.keyboard_on(0));
  EXPECT_FALSE(level.keyboard_on(1));
  EXPECT_EQ(level.camera->get_component<VehicleCamera>()->follow_target.get(), &level.cars[0]->game_object());

  // No frame runs between this call and the checks, so the whole handover must be done when select
  // returns.
  level.manager->select(1);
  EXPECT_FALSE(level.cars[0]->in_control());
  EXPECT_TRUE(level.cars[1]->in_control());
  EXPECT_FALSE(level.keyboard_on(0));
  EXPECT_TRUE(level.keyboard_on(1));
  EXPECT_EQ(level.camera->get_component<VehicleCamera>()->follow_target.get(), &level.cars[1]->game_object());

  // Only the new car takes the keyboard, and only it drives.
  level.w.engine.input().queue_key(Key::UpArrow, true);
  level.w.run(2);
  EXPECT_FLOAT_EQ(level.cars[1]->throttle, 1);
  EXPECT_EQ(level.cars[0]->throttle, 0);
  EXPECT_GT(level.cars[1]->speed(), 3);
  EXPECT_NEAR(level.cars[0]->speed(), 0, 0.01f);
  EXPECT_NEAR(level.cars[2]->speed(), 0, 0.01f);
  // Released before the next switch, so that the held key does not drive the car chosen then.
  level.w.engine.input().queue_key(Key::UpArrow, false);

  // The switch keys step through the slots, wrapping.
  level.w.engine.input().queue_key(Key::E, true);
  level.w.engine.input().queue_key(Key::E, false, 1);
  level.w.run(0.1);
  EXPECT_EQ(level.manager->current_slot(), 2);
  // The first press went from slot 1 to 2. This one goes from 2 back to 0, as three slots are
  // filled.
  level.w.engine.input().queue_key(Key::E, true);
  level.w.engine.input().queue_key(Key::E, false, 1);
  level.w.run(0.1);
  EXPECT_EQ(level.manager->current_slot(), 0);

  level.manager->clear_current();
  EXPECT_EQ(level.manager->current_slot(), -1);
  EXPECT_FALSE(level.cars[0]->in_control());
  EXPECT_FALSE(level.keyboard_on(0));
}

TEST(VehicleManager, BadSlotsAndTouchMode) {
  ManagedLevel level("touch");
  level.w.run(0.2);
  EXPECT_TRUE(level.manager->touch_mode());
  EXPECT_TRUE(level.cars[0]->in_control());
  EXPECT_FALSE(level.keyboard_on(0));  // touch controls drive current_vehicle()
  EXPECT_EQ(level.manager->current_vehicle(), level.cars[0]);

  // Drops earlier messages, so the count of 2 below belongs to the two refused calls, one message
  // each. Slot 0 stays current through both.
  log::clear_memory();
  level.manager->select(7);
  level.manager->select(-1);
  EXPECT_EQ(level.manager->current_slot(), 0);
  EXPECT_EQ(log::count_containing("no vehicle in slot"), 2u);
}

TEST(VehicleCamera, FixedFollowAndSwitchedOff) {
  TestWorld w;
  GameObject& target = w.engine.create_object("Car");
  target.transform().set_position_and_rotation({10, 0, 5}, euler_to_quat({0, 90, 0}));  // facing +X
  GameObject& spot = w.engine.create_object("Spot");
  spot.transform().set_position_and_rotation({-3, 8, 2}, euler_to_quat({30, 45, 0}));
  GameObject& cam = w.engine.create_object("Camera");
  VehicleCamera& vc = *cam.add_component<VehicleCamera>();
  vc.fixed_target = &spot;
  vc.follow_target = &target;
  vc.follow_distance = 6;
  vc.follow_height = 2;

  vc.mode = VehicleCamera::k_fixed;
  w.run(0.1);
  expect_near(cam.transform().position(), spot.transform().position(), 1e-4f);
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared: it is 1 for equal rotations whichever sign they carry.
  EXPECT_GT(std::abs(glm::dot(cam.transform().rotation(), spot.transform().rotation())), 0.9999f);

  vc.mode = VehicleCamera::k_follow;
  w.run(3);
  // The target is at (10, 0, 5) facing +X: 6 behind it and 2 up gives (10 - 6, 0 + 2, 5).
  expect_near(cam.transform().position(), {4, 2, 5}, 0.01f);
  const Vec3 to_target = glm::normalize(target.transform().position() - cam.transform().position());
  EXPECT_GT(glm::dot(cam.transform().forward(), to_target), 0.9999f);

  vc.set_enabled(false);
  target.transform().set_position({50, 0, 50});
  // Taken after the target has jumped away but before any frame, so a camera that still followed
  // would leave this spot.
  const Vec3 before = cam.transform().position();
  w.run(1);
  expect_near(cam.transform().position(), before, 0);
}

}  // namespace
}  // namespace lp
