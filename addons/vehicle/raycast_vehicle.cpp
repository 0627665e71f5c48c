#include "addons/vehicle/raycast_vehicle.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lp {

namespace {
constexpr float k_input_dead = 0.01f;
// Passes of the tyre solver over all wheels; the impulses settle within a few.
constexpr int k_solver_passes = 8;
// Throttle against the direction of travel brakes until the car is this slow, then drives the other way.
constexpr float k_reverse_switch_speed = 0.5f;
constexpr float k_limit_band = 1.0f;
// Slower than this (m/s and rad/s, relative to the ground) for k_rest_delay seconds: the car is at rest.
constexpr float k_rest_speed = 0.05f;
constexpr float k_rest_delay = 0.25f;
constexpr float k_sleep_delay = 1.0f;
// Sleeping thresholds above the pinned car's own velocity (the next step's gravity, cancelled in advance)
// and below any speed a driven car keeps up.
constexpr float k_sleep_linear = 0.25f;
constexpr float k_sleep_angular = 0.1f;
// A wheel's spring never pushes harder than this many m/s² per kg of car, so a hard landing stays finite.
constexpr float k_max_suspension_acceleration = 60;
// Ground steeper than this (the cosine between its normal and the car's up) does not carry a wheel.
constexpr float k_min_ground_cos = 0.1f;
// Drive wheel spin: m/s of slip per m/s² the drive asks beyond the grip, reached at this rate per second.
constexpr float k_slip_per_excess = 1.0f;
constexpr float k_slip_rate = 10;
constexpr float k_two_pi = 2 * std::numbers::pi_v<float>;

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180; }

struct SkipChassisCallback : btCollisionWorld::ClosestRayResultCallback {
  SkipChassisCallback(const btVector3& from, const btVector3& to, const btCollisionObject& chassis)
      : ClosestRayResultCallback(from, to), m_chassis(chassis) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == &m_chassis || !object->hasContactResponse()) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }

  const btCollisionObject& m_chassis;
};

btRigidBody* dynamic_body(const btCollisionObject* object) {
  btRigidBody* body = btRigidBody::upcast(const_cast<btCollisionObject*>(object));
  return body && !body->isStaticOrKinematicObject() && body->getInvMass() > 0 ? body : nullptr;
}

void push_ground(const WheelState& w, const btVector3& impulse, const btVector3& point) {
  if (btRigidBody* body = dynamic_body(w.ground)) {
    body->activate();
    body->applyImpulse(impulse, point - body->getCenterOfMassPosition());
  }
}

float ground_denominator(const WheelState& w, const btVector3& point, const btVector3& axis) {
  const btRigidBody* body = dynamic_body(w.ground);
  return body ? body->computeImpulseDenominator(point, axis) : 0.0f;
}
}  // namespace

void* ChassisRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  SkipChassisCallback callback(from, to, m_chassis);
  m_world.rayTest(from, to, callback);
  if (!callback.hasHit()) return nullptr;
  result.m_hitPointInWorld = callback.m_hitPointWorld;
  const btVector3 n = callback.m_hitNormalWorld;
  result.m_hitNormalInWorld = n.length2() > 0 ? n.normalized() : (from - to).normalized();
  result.m_distFraction = callback.m_closestHitFraction;
  return const_cast<btCollisionObject*>(callback.m_collisionObject);
}

struct RaycastVehicle::Row {
  std::size_t wheel = 0;
  btVector3 rel{0, 0, 0};      // contact point, from the centre of mass
  btVector3 rel_side{0, 0, 0}; // where the side impulse acts (raised by the roll influence)
  btVector3 along{0, 0, 0};
  btVector3 across{0, 0, 0};
  float denom_along = 1;
  float denom_across = 1;
  float target = 0;
  float lo = 0;
  float hi = 0;
  float grip_limit = 0;
  float side_scale = 1;
  float drive_excess = 0;
  float acc_along = 0;
  float acc_across = 0;
};

RaycastVehicle::RaycastVehicle(btRigidBody& chassis, btCollisionWorld& world, std::vector<WheelSetup> wheels)
    : m_chassis(chassis), m_raycaster(world, chassis), m_setup(std::move(wheels)), m_wheels(m_setup.size()) {
  m_chassis.setSleepingThresholds(k_sleep_linear, k_sleep_angular);
}

float RaycastVehicle::forward_speed() const {
  return m_chassis.getLinearVelocity().dot(m_chassis.getWorldTransform().getBasis().getColumn(2));
}

void RaycastVehicle::reset_state() {
  m_pinned = false;
  m_rest_time = 0;
  for (WheelState& w : m_wheels) {
    w.contact = false;
    w.compression = 0;
    w.ground = nullptr;
    w.spin_rate = 0;
    w.slip = 0;
    w.steer_angle = 0;
  }
}

btVector3 RaycastVehicle::ground_velocity(const WheelState& w, const btVector3& point) const {
  const btRigidBody* body = btRigidBody::upcast(w.ground);
  if (!body) return btVector3(0, 0, 0);
  return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

void RaycastVehicle::cast_rays(const btTransform& tr) {
  const btVector3 up = tr.getBasis().getColumn(1);
  const float reach = tuning.suspension_rest + tuning.wheel_radius;
  for (std::size_t i = 0; i < m_setup.size(); ++i) {
    WheelState& w = m_wheels[i];
    const btVector3 from = tr * (m_setup[i].rest_center + btVector3(0, tuning.suspension_rest, 0));
    const btVector3 to = from - up * reach;
    btVehicleRaycaster::btVehicleRaycasterResult hit;
    const auto* object = static_cast<const btCollisionObject*>(m_raycaster.castRay(from, to, hit));
    w.contact = object && hit.m_hitNormalInWorld.dot(up) > k_min_ground_cos;
    if (!w.contact) {
      w.compression = 0;
      w.ground = nullptr;
      continue;
    }
    const float length = std::clamp(hit.m_distFraction * reach - tuning.wheel_radius, 0.0f, tuning.suspension_rest);
    w.compression = tuning.suspension_rest - length;
    w.hit_point = hit.m_hitPointInWorld;
    w.hit_normal = hit.m_hitNormalInWorld;
    w.ground = object;
  }
}

void RaycastVehicle::update_steering(float speed, float dt) {
  const float steering = in_control ? std::clamp(inputs.steering, -1.0f, 1.0f) : 0.0f;
  const float falloff = tuning.steer_speed_falloff > 0 ? 1 + std::abs(speed) / tuning.steer_speed_falloff : 1.0f;
  const float target = steering * radians(tuning.max_steer_angle) / falloff;
  const float step = radians(tuning.steer_rate) * dt;
  for (std::size_t i = 0; i < m_setup.size(); ++i) {
    WheelState& w = m_wheels[i];
    const float goal = m_setup[i].steers ? target : 0.0f;
    w.steer_angle += std::clamp(goal - w.steer_angle, -step, step);
  }
}

struct RaycastVehicle::Step {
  float dt = 0;
  btVector3 up{0, 1, 0};
  btVector3 forward{0, 0, 1};
  btVector3 com{0, 0, 0};
  // The ground's motion under the car, averaged over the wheels that touch it.
  int contacts = 0;
  btVector3 ground_linear{0, 0, 0};
  btVector3 ground_angular{0, 0, 0};
  btVector3 relative_linear{0, 0, 0};  // the chassis' velocity over the ground
  float ground_speed = 0;              // ...along its forward axis
  float mass = 0;                      // set once the chassis is known to be dynamic
};

struct RaycastVehicle::Pedals {
  float throttle = 0;
  float brake = 0;
  float handbrake = 0;
  bool wants_drive = false;  // the driver asks for throttle, either way
  bool drive = false;        // ...and the wheels drive (not braking before a reverse)
  bool hold = false;         // no drive and nearly stopped: the wheels hold
  int direction = 1;         // the way the drive turns the wheels
};

void RaycastVehicle::updateAction(btCollisionWorld* /*world*/, btScalar step) {
  const float dt = static_cast<float>(step);
  if (dt <= 0 || (attached && !attached())) return;
  if (teleported && teleported()) reset_state();
  const btTransform tr = m_chassis.getWorldTransform();
  cast_rays(tr);
  Step s = read_ground(tr, dt);
  update_steering(s.ground_speed, dt);

  // A chassis that Bullet does not move, one with every axis frozen, one asleep with nothing to wake it and
  // one pinned at rest: only the wheels' spin goes on, as for a car standing still. A frozen chassis must be
  // left alone: the velocity the rest hold sets bypasses the frozen axes and would let it creep.
  std::vector<float> rolling(m_wheels.size(), 0.0f);
  const bool frozen = m_chassis.getLinearFactor().isZero() && m_chassis.getAngularFactor().isZero();
  if (m_chassis.isStaticOrKinematicObject() || m_chassis.getInvMass() <= 0 || frozen) {
    update_spin(rolling, 0, 1, dt);
    return;
  }
  Pedals pedals = read_pedals();
  if (!wake_if_needed(s, pedals) || hold_at_rest(s, pedals)) {
    update_spin(rolling, 0, 1, dt);
    return;
  }

  s.mass = 1 / m_chassis.getInvMass();
  const std::vector<float> normal_impulse = apply_suspension(s);
  apply_air_drag(s);
  brake_before_reversing(s, pedals);
  std::vector<Row> rows = tyre_rows(s, pedals, normal_impulse);
  solve_tyres(rows, s);

  // The wheels roll with the ground under them, the drive wheels spinning ahead where the drive beat the grip.
  float excess = 0;
  for (const Row& r : rows) {
    const WheelState& w = m_wheels[r.wheel];
    rolling[r.wheel] = (m_chassis.getVelocityInLocalPoint(r.rel) - ground_velocity(w, w.hit_point)).dot(r.along);
    excess = std::max(excess, r.drive_excess);
  }
  update_spin(rolling, pedals.drive ? excess : 0.0f, pedals.direction, dt);
}

RaycastVehicle::Step RaycastVehicle::read_ground(const btTransform& tr, float dt) const {
  Step s;
  s.dt = dt;
  s.up = tr.getBasis().getColumn(1);
  s.forward = tr.getBasis().getColumn(2);
  s.com = m_chassis.getCenterOfMassPosition();
  for (const WheelState& w : m_wheels) {
    if (!w.contact) continue;
    ++s.contacts;
    s.ground_linear += ground_velocity(w, s.com);
    if (const btRigidBody* g = btRigidBody::upcast(w.ground)) s.ground_angular += g->getAngularVelocity();
  }
  if (s.contacts > 0) {
    s.ground_linear /= static_cast<float>(s.contacts);
    s.ground_angular /= static_cast<float>(s.contacts);
  }
  s.relative_linear = m_chassis.getLinearVelocity() - s.ground_linear;
  s.ground_speed = s.relative_linear.dot(s.forward);
  return s;
}

RaycastVehicle::Pedals RaycastVehicle::read_pedals() const {
  Pedals p;
  p.throttle = in_control ? std::clamp(inputs.throttle, -1.0f, 1.0f) : 0.0f;
  p.brake = in_control ? std::clamp(inputs.brake, 0.0f, 1.0f) : 1.0f;
  p.handbrake = in_control ? std::clamp(inputs.handbrake, 0.0f, 1.0f) : 0.0f;
  p.wants_drive = std::abs(p.throttle) > k_input_dead;
  return p;
}

bool RaycastVehicle::wake_if_needed(const Step& s, const Pedals& p) {
  if (m_chassis.isActive()) return true;
  const bool ground_moves = s.ground_linear.length2() > k_rest_speed * k_rest_speed ||
                            s.ground_angular.length2() > k_rest_speed * k_rest_speed;
  if (!p.wants_drive && !ground_moves) return false;
  m_chassis.activate();
  m_pinned = false;
  m_rest_time = 0;
  return true;
}

bool RaycastVehicle::hold_at_rest(const Step& s, const Pedals& p) {
  btRigidBody& body = m_chassis;
  // At rest: hold the car on its ground, cancelling the next step's gravity so that it does not move at all.
  const int min_contacts = std::min<int>(3, static_cast<int>(m_wheels.size()));
  const bool still = !p.wants_drive && s.contacts >= min_contacts && s.relative_linear.length() < k_rest_speed &&
                     (body.getAngularVelocity() - s.ground_angular).length() < k_rest_speed;
  if (still) {
    m_rest_time += s.dt;
  } else {
    m_rest_time = 0;
    m_pinned = false;
  }
  if (m_rest_time >= k_rest_delay) m_pinned = true;
  if (!m_pinned) return false;
  // Through the body's axis locks, as every push is: a frozen car feels no gravity to cancel, and the
  // cancelling speed alone would lift it off its ground.
  body.setLinearVelocity((s.ground_linear - body.getGravity() * s.dt) * body.getLinearFactor());
  body.setAngularVelocity(s.ground_angular * body.getAngularFactor());
  if (m_rest_time >= k_sleep_delay && s.ground_linear.isZero() && s.ground_angular.isZero())
    body.setActivationState(ISLAND_SLEEPING);
  return true;
}

std::vector<float> RaycastVehicle::apply_suspension(const Step& s) {
  btRigidBody& body = m_chassis;
  // Springs and dampers, along the ground's normal at each contact.
  std::vector<float> normal_impulse(m_wheels.size(), 0.0f);
  for (std::size_t i = 0; i < m_wheels.size(); ++i) {
    const WheelState& w = m_wheels[i];
    if (!w.contact) continue;
    const btVector3 rel = w.hit_point - s.com;
    const btVector3 v = body.getVelocityInLocalPoint(rel) - ground_velocity(w, w.hit_point);
    // How fast the spring shortens: the approach along the ground's normal, not along the car's up, or a
    // pitched car at speed would read its forward motion as suspension travel.
    const float closing = -v.dot(w.hit_normal) / std::max(w.hit_normal.dot(s.up), k_min_ground_cos);
    const float damping = closing > 0 ? tuning.suspension_compression_damping : tuning.suspension_relaxation_damping;
    const float force = std::clamp(s.mass * (tuning.suspension_stiffness * w.compression + damping * closing), 0.0f,
                                   s.mass * k_max_suspension_acceleration);
    const float impulse = force * s.dt;
    body.applyImpulse(w.hit_normal * impulse, rel);
    push_ground(w, -w.hit_normal * impulse, w.hit_point);
    normal_impulse[i] = impulse;
  }
  return normal_impulse;
}

void RaycastVehicle::apply_air_drag(const Step& s) {
  // Never enough to turn the car round.
  const float air_speed = m_chassis.getLinearVelocity().dot(s.forward);
  const float drag = std::min(tuning.drag * air_speed * air_speed * s.dt, std::abs(air_speed));
  m_chassis.applyCentralImpulse(s.forward * (air_speed > 0 ? -drag : drag) * s.mass);
}

void RaycastVehicle::brake_before_reversing(const Step& s, Pedals& p) const {
  // Throttle against the direction of travel is a brake until the car has nearly stopped.
  if (p.wants_drive && p.throttle * s.ground_speed < 0 && std::abs(s.ground_speed) > k_reverse_switch_speed) {
    p.brake = std::max(p.brake, std::abs(p.throttle));
    p.throttle = 0;
  }
  p.drive = std::abs(p.throttle) > k_input_dead;
  p.hold = !p.drive && std::abs(s.ground_speed) < tuning.hold_speed;
  p.direction = p.throttle < 0 ? -1 : 1;
}

std::vector<RaycastVehicle::Row> RaycastVehicle::tyre_rows(const Step& s, const Pedals& p,
                                                           const std::vector<float>& normal_impulse) const {
  const btRigidBody& body = m_chassis;
  const float mass = s.mass;
  const float dt = s.dt;
  int driven_contacts = 0;
  int handbrake_contacts = 0;
  for (std::size_t i = 0; i < m_wheels.size(); ++i) {
    if (!m_wheels[i].contact) continue;
    if (m_setup[i].driven) ++driven_contacts;
    if (m_setup[i].handbrake) ++handbrake_contacts;
  }

  // One row per touching wheel: along the wheel (drive, brakes, rolling resistance) and across it (grip).
  std::vector<Row> rows;
  rows.reserve(m_wheels.size());
  const float per_wheel = mass * dt / static_cast<float>(std::max(s.contacts, 1));
  for (std::size_t i = 0; i < m_wheels.size(); ++i) {
    const WheelState& w = m_wheels[i];
    const WheelSetup& setup = m_setup[i];
    if (!w.contact) continue;
    Row r;
    r.wheel = i;
    const btVector3 n = w.hit_normal;
    const btVector3 heading = quatRotate(btQuaternion(s.up, w.steer_angle), s.forward);
    r.along = heading - n * heading.dot(n);
    if (r.along.length2() < 1e-8f) continue;
    r.along.normalize();
    r.across = n.cross(r.along);
    r.rel = w.hit_point - s.com;
    r.rel_side = r.rel - s.up * (r.rel.dot(s.up) * (1 - tuning.roll_influence));
    r.denom_along = body.computeImpulseDenominator(w.hit_point, r.along) + ground_denominator(w, w.hit_point, r.along);
    r.denom_across =
        body.computeImpulseDenominator(s.com + r.rel_side, r.across) + ground_denominator(w, w.hit_point, r.across);
    r.grip_limit = tuning.grip * normal_impulse[i];
    const bool handbraked = setup.handbrake && p.handbrake > 0;
    r.side_scale = handbraked ? 1 + (tuning.handbrake_grip - 1) * p.handbrake : 1.0f;

    if (p.drive && setup.driven && driven_contacts > 0) {
      // The drive fades over the last k_limit_band below the top speed, measured at the centre of mass, so
      // that the car settles on the limit instead of pitching over it when the push stops.
      const float limit = p.throttle > 0 ? tuning.max_speed_forward : tuning.max_speed_reverse;
      const float fade = std::clamp((limit - std::abs(s.ground_speed)) / k_limit_band, 0.0f, 1.0f);
      const float push =
          fade * std::abs(p.throttle) * tuning.drive_acceleration * mass * dt / static_cast<float>(driven_contacts);
      r.target = p.throttle > 0 ? limit : -limit;
      r.lo = p.throttle > 0 ? 0 : -push;
      r.hi = p.throttle > 0 ? push : 0;
      r.drive_excess = std::max(0.0f, push - r.grip_limit) / (mass * dt / static_cast<float>(driven_contacts));
    } else {
      float decel = tuning.rolling_resistance + p.brake * tuning.brake_deceleration;
      if (p.hold) decel = std::max(decel, tuning.brake_deceleration);
      float limit = decel * per_wheel;
      if (handbraked && handbrake_contacts > 0)
        limit += p.handbrake * tuning.handbrake_deceleration * mass * dt / static_cast<float>(handbrake_contacts);
      r.target = 0;
      r.lo = -limit;
      r.hi = limit;
    }
    r.lo = std::max(r.lo, -r.grip_limit);
    r.hi = std::min(r.hi, r.grip_limit);
    rows.push_back(r);
  }
  return rows;
}

void RaycastVehicle::solve_tyres(std::vector<Row>& rows, const Step& s) {
  btRigidBody& body = m_chassis;
  // Solved against the velocity the car will have when it next moves: this step's impulses plus the next
  // step's gravity, so a brake that holds the car holds it exactly.
  const btVector3 gravity_step = body.getGravity() * s.dt;
  auto apply = [&](const Row& r, const btVector3& axis, const btVector3& at, float impulse) {
    if (impulse == 0) return;
    body.applyImpulse(axis * impulse, at);
    push_ground(m_wheels[r.wheel], -axis * impulse, m_wheels[r.wheel].hit_point);
  };
  for (int pass = 0; pass < k_solver_passes; ++pass) {
    // Alternate the order of the wheels, so that no wheel always has the last word and pulls to its side.
    for (std::size_t k = 0; k < rows.size(); ++k) {
      Row& r = rows[pass % 2 == 0 ? k : rows.size() - 1 - k];
      const WheelState& w = m_wheels[r.wheel];
      const btVector3 ground = ground_velocity(w, w.hit_point);

      const float v_along = (body.getVelocityInLocalPoint(r.rel) + gravity_step - ground).dot(r.along);
      const float along = std::clamp(r.acc_along + (r.target - v_along) / r.denom_along, r.lo, r.hi);
      apply(r, r.along, r.rel, along - r.acc_along);
      r.acc_along = along;

      const float side_grip = r.grip_limit * r.side_scale;
      const float side_limit = std::sqrt(std::max(0.0f, side_grip * side_grip - r.acc_along * r.acc_along));
      const float v_across = (body.getVelocityInLocalPoint(r.rel_side) + gravity_step - ground).dot(r.across);
      const float across = std::clamp(r.acc_across - v_across / r.denom_across, -side_limit, side_limit);
      apply(r, r.across, r.rel_side, across - r.acc_across);
      r.acc_across = across;
    }
  }
}

void RaycastVehicle::update_spin(const std::vector<float>& ground_speed, float drive_excess, int direction,
                                 float dt) {
  const bool handbrake = in_control && inputs.handbrake > 0.5f;
  const bool driving = in_control && std::abs(inputs.throttle) > k_input_dead;
  for (std::size_t i = 0; i < m_wheels.size(); ++i) {
    WheelState& w = m_wheels[i];
    const WheelSetup& s = m_setup[i];
    float slip_goal = s.driven && driving ? drive_excess * k_slip_per_excess : 0.0f;
    if (tuning.max_drive_slip > 0) slip_goal = std::min(slip_goal, tuning.max_drive_slip);
    w.slip += std::clamp(slip_goal - w.slip, -k_slip_rate * dt * (1 + w.slip), k_slip_rate * dt * (1 + slip_goal));
    float rate = w.contact ? ground_speed[i] / tuning.wheel_radius : w.spin_rate * std::max(0.0f, 1 - dt);
    if (w.contact) rate += static_cast<float>(direction) * w.slip / tuning.wheel_radius;
    if (s.handbrake && handbrake) {
      rate = 0;
      w.slip = 0;
    }
    w.spin_rate = rate;
    w.spin_angle = std::remainder(w.spin_angle + rate * dt, k_two_pi);
  }
}

}  // namespace lp
