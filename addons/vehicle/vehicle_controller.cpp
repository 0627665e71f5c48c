/*
 * Joins a car object to the vehicle model and keeps the two in step. Each fixed update drops a
 * model whose body or world has changed, builds a new one if needed, and copies the inputs and
 * tuning into it; the physics world then steps the model as a Bullet action. Each frame update
 * reads the model's wheel states back and poses the wheel objects from them. The model holds a
 * bare reference to the chassis, so it is taken out of the world before it is freed.
 */
#include "addons/vehicle/vehicle_controller.hpp"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"

namespace lp {

namespace {
btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

// Searches depth first, so a match deep under the first child wins over a later direct child. An
// object waiting to be destroyed is passed over, but its children are still searched.
GameObject* find_descendant(const GameObject& root, const std::string& name) {
  for (const auto& child : root.children()) {
    if (child->name() == name && !child->destroy_pending()) return child.get();
    if (GameObject* hit = find_descendant(*child, name)) return hit;
  }
  return nullptr;
}
}  // namespace

void VehicleController::register_class(Registry& registry) {
  registry.add<VehicleController>("VehicleController")
      .field("steering", &VehicleController::steering)
      .field("throttle", &VehicleController::throttle)
      .field("brake", &VehicleController::brake)
      .field("handbrake", &VehicleController::handbrake)
      .field("maxSpeedForward", &VehicleController::max_speed_forward)
      .field("maxSpeedReverse", &VehicleController::max_speed_reverse)
      .field("maxDriveSlip", &VehicleController::max_drive_slip)
      .field("acceleration", &VehicleController::acceleration)
      .field("brakeDeceleration", &VehicleController::brake_deceleration)
      .field("handbrakeDeceleration", &VehicleController::handbrake_deceleration)
      .field("maxSteerAngle", &VehicleController::max_steer_angle)
      .field("grip", &VehicleController::grip)
      .field("wheelRadius", &VehicleController::wheel_radius)
      .field("suspensionDistance", &VehicleController::suspension_distance)
      .field("suspensionStiffness", &VehicleController::suspension_stiffness)
      .field("suspensionDamping", &VehicleController::suspension_damping)
      .field("driveWheels", &VehicleController::drive_wheels)
      .field("wheelFrontLeft", &VehicleController::wheel_front_left)
      .field("wheelFrontRight", &VehicleController::wheel_front_right)
      .field("wheelRearLeft", &VehicleController::wheel_rear_left)
      .field("wheelRearRight", &VehicleController::wheel_rear_right)
      .method("reset", &VehicleController::reset)
      .method("setInControl", &VehicleController::set_in_control);
}

VehicleController::~VehicleController() { detach(); }

// Before the model exists, the body's velocity is projected on the car's forward axis, so a
// sideways slide counts as 0 and rolling back is negative.
float VehicleController::speed() const {
  if (m_vehicle) return m_vehicle->forward_speed();
  const RigidBody* body = game_object().get_component<RigidBody>();
  return body ? glm::dot(body->velocity(), transform().forward()) : 0.0f;
}

// The flag is stored here as well as in the model, because it may be set before there is a model;
// copy_settings passes it on later.
void VehicleController::set_in_control(bool in_control) {
  m_in_control = in_control;
  if (m_vehicle) m_vehicle->in_control = in_control;
}

void VehicleController::on_enable() { m_reported = false; }

void VehicleController::on_disable() { detach(); }

void VehicleController::on_destroy() { detach(); }

GameObject* VehicleController::wheel_object(const Ref<GameObject>& field, const char* name) const {
  if (GameObject* o = field.get()) return o;
  return find_descendant(game_object(), name);
}

// Builds the model and adds it to the physics world. On false no model exists, and on_fixed_update
// tries again at the next step, so a body or world that arrives late is picked up then.
bool VehicleController::attach() {
  PhysicsWorld* world = PhysicsWorld::of(game_object());
  RigidBody* body = game_object().get_component<RigidBody>();
  btRigidBody* chassis = body ? body->bullet_body() : nullptr;
  if (!world || !chassis) {
    if (!m_reported && !body)
      log::error("{}: VehicleController: the car has no RigidBody; it cannot drive", game_object().path());
    m_reported = true;
    return false;
  }

  struct Slot {
    const Ref<GameObject>* field;
    const char* name;
    bool front;
    bool right;
  };
  // The order of the slots fixes the order of m_wheels, of the setup and of the model's wheel
  // states, which are matched by index alone.
  const Slot slots[] = {{&wheel_front_left, "WheelFL", true, false},
                        {&wheel_front_right, "WheelFR", true, true},
                        {&wheel_rear_left, "WheelRL", false, false},
                        {&wheel_rear_right, "WheelRR", false, true}};
  bool drive_front = true, drive_rear = true;
  if (drive_wheels == "front")
    drive_rear = false;
  else if (drive_wheels == "rear")
    drive_front = false;
  else if (drive_wheels != "all")
    log::warn("{}: VehicleController: driveWheels '{}' is not front, rear or all; driving all wheels",
              game_object().path(), drive_wheels);

  // The wheels' rest poses are read once, before the model first moves them; the body's frame is the car's.
  const bool first = m_wheels.empty();
  const Vec3 car_position = transform().position();
  const Quat car_rotation = transform().rotation();
  std::vector<WheelSetup> setup;
  std::size_t index = 0;
  for (const Slot& s : slots) {
    GameObject* o = wheel_object(*s.field, s.name);
    if (!o) {
      if (first)
        log::warn("{}: VehicleController: no wheel '{}' (set the wheel field or add a child of that name)",
                  game_object().path(), s.name);
      // A missing wheel leaves no gap: if WheelFR is absent on the first attach, index 1 is the
      // rear left wheel in both lists.
      continue;
    }
    if (first) {
      // Taking off the car's position and undoing its rotation gives a pose that holds wherever
      // the car stands: for an unrotated car at x = 10, a wheel at x = 10.8 rests at 0.8.
      Wheel wheel{Ref<GameObject>(o), glm::inverse(car_rotation) * (o->transform().position() - car_position),
                  glm::inverse(car_rotation) * o->transform().rotation()};
      // Climbs from the wheel until it meets this car or runs out of parents; a wheel assigned
      // from elsewhere in the scene ends with false and is placed in world space.
      for (const GameObject* p = o->parent(); p && !wheel.below_car; p = p->parent())
        wheel.below_car = p == &game_object();
      wheel.rest_in_parent = wheel.placed = o->transform().local_position();
      m_wheels.push_back(wheel);
    }
    if (index >= m_wheels.size()) break;
    WheelSetup w;
    w.rest_center = bt(m_wheels[index++].rest_local);
    w.steers = s.front;
    w.driven = s.front ? drive_front : drive_rear;
    w.handbrake = !s.front;
    setup.push_back(w);
  }
  if (setup.size() < 3) {
    log::error("{}: VehicleController: a car needs at least three wheels, found {}", game_object().path(),
               setup.size());
    // An empty list makes the next attempt count as the first again, so the rest poses are read
    // anew once more wheels are there.
    m_wheels.clear();
    m_reported = true;
    return false;
  }

  m_vehicle = std::make_unique<RaycastVehicle>(*chassis, world->bullet_world(), std::move(setup));
  m_world = world;
  m_body = body;
  Ref<RigidBody> body_ref(body);
  // The chassis pointer is only compared here, never followed, so the check still works after the
  // body has dropped its Bullet object.
  m_vehicle->attached = [body_ref, chassis] { return body_ref && body_ref->bullet_body() == chassis; };
  // The counter value is kept inside the lambda and updated on each true, so several teleports
  // between two steps cause a single restart of the wheels.
  m_vehicle->teleported = [body_ref, seen = body->teleports()]() mutable {
    if (!body_ref || body_ref->teleports() == seen) return false;
    seen = body_ref->teleports();
    return true;
  };
  copy_settings();
  // Bullet stores the bare pointer and does not own the action, so m_vehicle must not be freed
  // while it is still registered; detach keeps that order.
  world->bullet_world().addAction(m_vehicle.get());
  return true;
}

// Can be called repeatedly, as happens when disabling, destroying and the destructor follow each
// other: without a model it returns at once. m_wheels is kept on purpose, since by now the wheel
// objects stand where the suspension put them and reading them again would take that for their
// rest pose.
void VehicleController::detach() {
  if (!m_vehicle) return;
  // The world may have gone first (shutdown); then the action went with it.
  if (m_world && PhysicsWorld::of(game_object()) == m_world) m_world->bullet_world().removeAction(m_vehicle.get());
  m_vehicle.reset();
  m_world = nullptr;
  m_body = nullptr;
}

// Needs a model. The limits guard the solver against negative or zero values, and with the bound
// as first argument std::max also turns a NaN into that bound, as the comparison fails.
void VehicleController::copy_settings() {
  RaycastVehicle& v = *m_vehicle;
  v.inputs.steering = finite_or_zero(steering);
  v.inputs.throttle = finite_or_zero(throttle);
  v.inputs.brake = finite_or_zero(brake);
  v.inputs.handbrake = finite_or_zero(handbrake);
  v.in_control = m_in_control;
  VehicleTuning& t = v.tuning;
  t.max_speed_forward = std::max(0.0f, max_speed_forward);
  t.max_speed_reverse = std::max(0.0f, max_speed_reverse);
  t.max_drive_slip = std::max(0.0f, max_drive_slip);
  t.drive_acceleration = std::max(0.0f, acceleration);
  t.brake_deceleration = std::max(0.0f, brake_deceleration);
  t.handbrake_deceleration = std::max(0.0f, handbrake_deceleration);
  t.max_steer_angle = std::clamp(max_steer_angle, 0.0f, 80.0f);
  t.grip = std::max(0.0f, grip);
  t.wheel_radius = std::max(0.01f, wheel_radius);
  t.suspension_rest = std::max(0.01f, suspension_distance);
  t.suspension_stiffness = std::max(0.0f, suspension_stiffness);
  t.suspension_compression_damping = std::max(0.0f, suspension_damping);
  // Rebound is damped a quarter more than compression: a setting of 4 gives 4 and 5.
  t.suspension_relaxation_damping = std::max(0.0f, suspension_damping * 1.25f);
}

void VehicleController::on_fixed_update() {
  // The body may have left the world and come back as a new Bullet body: start over with it.
  if (m_vehicle && (!m_body || m_body != game_object().get_component<RigidBody>() ||
                    &m_vehicle->chassis() != m_body->bullet_body() || PhysicsWorld::of(game_object()) != m_world))
    detach();
  if (!m_vehicle && !attach()) return;
  // Comes before the throttle test because that reads the cleaned value, so a NaN throttle counts
  // as 0 and does not wake the car.
  copy_settings();
  // Inputs wake a sleeping car; the model does the rest.
  if (m_in_control && std::abs(m_vehicle->inputs.throttle) > 0.01f) m_vehicle->chassis().activate();
}

void VehicleController::on_update() { place_wheels(); }

void VehicleController::place_wheels() {
  if (!m_vehicle) return;
  const auto& states = m_vehicle->wheels();
  const Quat car_rotation = transform().rotation();
  for (std::size_t i = 0; i < m_wheels.size() && i < states.size(); ++i) {
    GameObject* o = m_wheels[i].object.get();
    if (!o) continue;
    const WheelState& s = states[i];
    Wheel& w = m_wheels[i];
    if (w.below_car) {
      // Whatever moved the wheel in its parent since the last frame (a part sliding it aside) moves where it
      // rests; a moving parent takes it along. The suspension works along the car's up.
      Transform& t = o->transform();
      // Only the change since the last placement is added, so compression never builds up in the
      // rest pose. A wheel last put at y = 0.1 and now found at x = 0.5, y = 0.1 moves its rest by
      // 0.5 in x and nothing in y.
      w.rest_in_parent += t.local_position() - w.placed;
      const Quat parent_rotation = o->parent()->transform().rotation();
      // The car's up is turned into world space and then into the parent's, as the parent may be
      // tilted against the car.
      w.placed = w.rest_in_parent + glm::inverse(parent_rotation) * (car_rotation * k_up) * s.compression;
      t.set_local_position(w.placed);
    } else {
      o->transform().set_position(transform().position() + car_rotation * (w.rest_local + k_up * s.compression));
    }
    // Read from the right: the wheel takes its rest rotation, rolls about the axle, then steers.
    // Steering after the roll swings the axle along with the wheel; the other way round a steered
    // wheel would wobble.
    const Quat turn = glm::angleAxis(s.steer_angle, k_up) * glm::angleAxis(s.spin_angle, k_right);
    o->transform().set_rotation(car_rotation * turn * w.rest_rotation);
  }
}

void VehicleController::reset() {
  steering = throttle = brake = handbrake = 0;
  Vec3 heading = transform().forward();
  heading.y = 0;
  if (glm::length(heading) < 1e-4f) {
    heading = transform().up();  // nose straight down or up: take where the roof points
    heading.y = 0;
  }
  // Yaw is measured from +Z toward +X, so a heading of (1, 0, 0) gives a quarter turn.
  const float yaw = glm::length(heading) < 1e-4f ? 0.0f : std::atan2(heading.x, heading.z);
  const Quat upright = glm::angleAxis(yaw, k_up);
  Vec3 position = transform().position();

  // Stand the wheels on the ground below: the lowest wheel's centre one radius above it.
  if (m_vehicle && m_world) {
    // The model's own ray type is used because it leaves out the chassis, which the ray would
    // otherwise hit first. It starts 3 above the car, so a car slightly below the ground still
    // finds it; with no hit the height stays as it was.
    ChassisRaycaster ray(m_world->bullet_world(), m_vehicle->chassis());
    btVehicleRaycaster::btVehicleRaycasterResult hit;
    const btVector3 from = bt(position + k_up * 3.0f);
    const btVector3 to = bt(position - k_up * 10.0f);
    if (ray.castRay(from, to, hit)) {
      float lowest = 0;
      for (const WheelSetup& w : m_vehicle->wheel_setup()) lowest = std::min(lowest, w.rest_center.y());
      // With ground at 1, radius 0.35 and the lowest centre at -0.2, y becomes 1 + 0.35 + 0.2 +
      // 0.02 = 1.57, which leaves the wheel 0.02 clear of the ground.
      position.y = hit.m_hitPointInWorld.y() + wheel_radius - lowest + 0.02f;
    }
  }
  transform().set_rotation(upright);
  teleport(game_object(), position);
  if (m_vehicle) {
    // The wheels' contacts and the rest pin belong to the old place, so they are forgotten, and
    // the chassis is woken to settle onto its springs.
    m_vehicle->reset_state();
    m_vehicle->chassis().activate(true);
  }
}

}  // namespace lp
