#pragma once
// A drivable car: the component on a car object with a RigidBody, holding the driver's inputs and the car's
// tuning, and running the vehicle model (raycast_vehicle.hpp) in the physics world.

#include <memory>
#include <string>
#include <vector>

#include "addons/vehicle/raycast_vehicle.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace lp {

struct Registry;
class GameObject;
class PhysicsWorld;
class RigidBody;

/**
 * Inputs (written by input components, touch controls or scripts; read at every physics step):
 * `steering` -1..1 (+ right; up to about ±1.1 is accepted and holds full lock), `throttle` -1..1 (negative
 * drives backward; against the direction of travel it brakes first), `brake` 0..1, `handbrake` 0..1 (rear
 * wheels).
 *
 * Limits: `max_speed_forward` and `max_speed_reverse` in m/s, never driven past; `max_drive_slip`, how many m/s a
 * drive wheel may spin faster than the ground when the drive overpowers the grip, 0 meaning no limit (the
 * drive itself is always bounded by `acceleration` and the grip, so a car with no slip limit still drives
 * like a car).
 *
 * Wheels: four objects below the car, given by the fields wheel_front_left, wheel_front_right, wheel_rear_left and
 * wheel_rear_right, or else found by name among the car's descendants: "WheelFL", "WheelFR", "WheelRL",
 * "WheelRR". Where the scene puts a wheel is its centre with the suspension fully extended; the wheels are
 * moved along the suspension and turned (steering, rolling) every frame. A wheel below the car is placed in
 * its parent's frame, so moving a group it belongs to, or the wheel itself, between frames shifts the wheel
 * drawn there; the suspension rays stay where the wheels stood when the model joined the world. The front
 * wheels steer; which wheels drive is `drive_wheels`: "front", "rear" or "all".
 *
 * The model joins the physics world at the first physics step after the component and its body are on;
 * the tuning fields are read at every step.
 */
class VehicleController : public Behaviour {
 public:
  float steering = 0;
  float throttle = 0;
  float brake = 0;
  float handbrake = 0;

  float max_speed_forward = 20;
  float max_speed_reverse = 6;
  float max_drive_slip = 0;
  float acceleration = 4;
  float brake_deceleration = 9;
  float handbrake_deceleration = 12;
  float max_steer_angle = 35;
  float grip = 1;
  float wheel_radius = 0.35f;
  float suspension_distance = 0.3f;
  float suspension_stiffness = 40;
  float suspension_damping = 4;
  std::string drive_wheels = "all";

  Ref<GameObject> wheel_front_left;
  Ref<GameObject> wheel_front_right;
  Ref<GameObject> wheel_rear_left;
  Ref<GameObject> wheel_rear_right;

  ~VehicleController() override;

  /** Forward speed in m/s (negative backward). */
  float speed() const;
  /** Upright where it stands (its heading kept, its wheels set on the ground below), at rest, inputs cleared. */
  void reset();
  /** Out of control the inputs are ignored and the car brakes to a stop and holds. */
  void set_in_control(bool in_control);
  bool in_control() const { return m_in_control; }
  /** The running model, or null before it joined a physics world. */
  const RaycastVehicle* model() const { return m_vehicle.get(); }

  void on_enable() override;
  void on_disable() override;
  void on_fixed_update() override;
  void on_update() override;
  void on_destroy() override;

  static void register_class(Registry& registry);

 private:
  struct Wheel {
    Ref<GameObject> object;
    Vec3 rest_local{0};              // in the car's own space
    Quat rest_rotation{1, 0, 0, 0};  // relative to the car
    bool below_car = false;          // placed in its parent's frame, not from the car's pose
    Vec3 rest_in_parent{0};          // full extension, in the parent's frame
    Vec3 placed{0};                  // where the last frame put it, in the parent's frame
  };
  bool attach();
  void detach();
  void copy_settings();
  void place_wheels();
  GameObject* wheel_object(const Ref<GameObject>& field, const char* name) const;

  std::unique_ptr<RaycastVehicle> m_vehicle;
  PhysicsWorld* m_world = nullptr;
  RigidBody* m_body = nullptr;
  std::vector<Wheel> m_wheels;
  bool m_in_control = true;
  bool m_reported = false;  // a setup problem is logged once until the next switch-on
};

}  // namespace lp
