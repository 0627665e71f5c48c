#pragma once
// The vehicle model: a rigid chassis held up by one suspension ray per wheel, with tyre forces solved as
// impulses on the chassis each physics step. Plain Bullet, no scene objects: VehicleController wires it to
// a car object.
//
// What the model guarantees, and why:
//  - Tyre impulses are solved together (a few passes over all wheels, each clamped to its grip), and any
//    per-car force (rolling resistance, brakes, the drive) is shared among the wheels that touch the
//    ground, so four wheels never apply four times the car's own resistance and a standing car does not
//    shake.
//  - The drive is a bounded push toward the top speed: at most `drive_acceleration` a step's worth, never
//    past the limit, so a car starting from rest picks up speed steadily.
//  - With no throttle below `hold_speed` the wheels hold (a full brake), and a car that has come to rest is
//    pinned to its ground: the next step's gravity is cancelled in advance, so it neither creeps down a
//    slope nor sinks; it is let go as soon as it is driven or pushed. It may also go to sleep in Bullet.
//  - Every velocity is taken relative to the body under the wheel at the contact point, so a car on a
//    moving deck or lift is carried along, and a dynamic body under the wheels feels the car's weight.

#include <functional>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <btBulletDynamicsCommon.h>

namespace lp {

/** The feel of a car. Speeds in m/s, accelerations in m/s², lengths in m, angles in degrees. */
struct VehicleTuning {
  float wheel_radius = 0.35f;
  /** Suspension travel below the wheel's rest centre; the spring is relaxed at full extension. */
  float suspension_rest = 0.3f;
  /** Spring and dampers per wheel, per kg of car: force = mass * (stiffness * compression + damping * speed). */
  float suspension_stiffness = 40;
  float suspension_compression_damping = 3.5f;
  float suspension_relaxation_damping = 4.5f;
  /** Tyre friction coefficient. */
  float grip = 1.0f;
  /** How high the side forces act, from 0 (at the centre of mass, no body roll) to 1 (at the ground). */
  float roll_influence = 0.3f;

  float drive_acceleration = 4.0f;
  float brake_deceleration = 9.0f;
  float handbrake_deceleration = 12.0f;
  /** Side grip of the handbraked wheels while the handbrake is full on (1 = unchanged). */
  float handbrake_grip = 0.5f;
  float rolling_resistance = 0.15f;
  /** Air drag: deceleration = drag * speed². */
  float drag = 0.003f;
  float max_speed_forward = 20;
  float max_speed_reverse = 6;
  /** How far a drive wheel's surface may run ahead of the ground when the drive overpowers the grip; 0: no limit. */
  float max_drive_slip = 0;
  /** Below this ground speed, no throttle means the wheels hold. */
  float hold_speed = 0.3f;

  float max_steer_angle = 35;
  /** The steering lock halves at this speed, so fast turns stay on four wheels. */
  float steer_speed_falloff = 15;
  /** How fast the front wheels turn toward the asked-for angle, degrees per second. */
  float steer_rate = 200;
};

/** The driver's inputs, clamped when read: steering -1..1 (beyond ±1 holds full lock; + turns right), throttle
 *  -1..1 (negative drives backward, and brakes while rolling forward), brake and handbrake 0..1. */
struct VehicleInputs {
  float steering = 0;
  float throttle = 0;
  float brake = 0;
  float handbrake = 0;
};

struct WheelSetup {
  /** The wheel's centre at full extension, in the chassis body's frame (+Y up, +Z forward). */
  btVector3 rest_center{0, 0, 0};
  bool steers = false;
  bool driven = false;
  bool handbrake = false;
};

/** What each wheel did in the last step, for drawing it. */
struct WheelState {
  bool contact = false;
  /** How far the wheel is pushed up from full extension. */
  float compression = 0;
  /** Radians, + to the right. */
  float steer_angle = 0;
  /** Radians about the wheel's axle; rolling forward turns it positive. */
  float spin_angle = 0;
  float spin_rate = 0;
  /** m/s the drive wheel's surface runs ahead of the ground. */
  float slip = 0;
  btVector3 hit_point{0, 0, 0};
  btVector3 hit_normal{0, 1, 0};
  const btCollisionObject* ground = nullptr;
};

/** Casts the suspension rays: the closest body with contact response, the car's own chassis left out. */
class ChassisRaycaster : public btVehicleRaycaster {
 public:
  ChassisRaycaster(btCollisionWorld& world, const btCollisionObject& chassis) : m_world(world), m_chassis(chassis) {}
  /** The hit object (a btCollisionObject*), or null; fills `result` on a hit. */
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld& m_world;
  const btCollisionObject& m_chassis;
};

class RaycastVehicle : public btActionInterface {
 public:
  /** The chassis must stay alive, and in `world`, for as long as the vehicle is in the world's actions. */
  RaycastVehicle(btRigidBody& chassis, btCollisionWorld& world, std::vector<WheelSetup> wheels);

  VehicleTuning tuning;
  VehicleInputs inputs;
  /** Out of control, the inputs are ignored and the car brakes to a stop. */
  bool in_control = true;
  /** When set and false, the step does nothing: the owner's check that the chassis is still the one in the world. */
  std::function<bool()> attached;
  /** When set and true at a step, the chassis was put somewhere by hand since the last one: the wheels start
   *  over (reset_state) before the step. */
  std::function<bool()> teleported;

  void updateAction(btCollisionWorld* world, btScalar dt) override;
  void debugDraw(btIDebugDraw*) override {}

  btRigidBody& chassis() const { return m_chassis; }
  const std::vector<WheelSetup>& wheel_setup() const { return m_setup; }
  const std::vector<WheelState>& wheels() const { return m_wheels; }
  /** Velocity along the chassis' forward axis (negative backward). */
  float forward_speed() const;
  /** Whether the car is pinned at rest on its ground. */
  bool at_rest() const { return m_pinned; }
  /** Forgets the wheels' suspension, steering, spin and slip, and the rest pin (after the chassis was moved by
   *  hand): the next step reads the ground afresh. */
  void reset_state();

 private:
  // One step (updateAction): suspension rays, the ground under the car, steering; then, for a dynamic chassis
  // that is awake and not pinned at rest, the springs, air drag, the pedals' reading, the tyre rows and their
  // solve; last the wheels' spin.
  struct Step;    // what the step works from: the chassis' axes and the ground's motion under it
  struct Pedals;  // the driver's inputs as the tyres read them
  struct Row;     // one touching wheel's tyre impulses, along and across it
  void cast_rays(const btTransform& tr);
  Step read_ground(const btTransform& tr, float dt) const;
  btVector3 ground_velocity(const WheelState& w, const btVector3& point) const;
  void update_steering(float speed, float dt);
  Pedals read_pedals() const;
  /** Whether the chassis takes part in this step: awake, or woken by the driver or a moving ground. */
  bool wake_if_needed(const Step& s, const Pedals& p);
  /** Pins the car once it has stood still long enough; true while it is pinned (nothing else to do). */
  bool hold_at_rest(const Step& s, const Pedals& p);
  /** The spring and damper impulses, applied; returns each wheel's normal impulse (its grip budget). */
  std::vector<float> apply_suspension(const Step& s);
  void apply_air_drag(const Step& s);
  /** Throttle against the travel turns into brake; settles what the drive, the hold and the direction are. */
  void brake_before_reversing(const Step& s, Pedals& p) const;
  std::vector<Row> tyre_rows(const Step& s, const Pedals& p, const std::vector<float>& normal_impulse) const;
  /** The tyre impulses, solved together over a few passes and applied to the chassis and the ground. */
  void solve_tyres(std::vector<Row>& rows, const Step& s);
  void update_spin(const std::vector<float>& ground_speed, float drive_excess, int direction, float dt);

  btRigidBody& m_chassis;
  ChassisRaycaster m_raycaster;
  std::vector<WheelSetup> m_setup;
  std::vector<WheelState> m_wheels;
  float m_rest_time = 0;
  bool m_pinned = false;
};

}  // namespace lp
