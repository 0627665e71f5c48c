/*
 * Passes motion calls to the Bullet body in the component's record while it is in a physics world,
 * and falls back on velocities kept in the component while it is not. Enabling joins the world;
 * disabling or destruction leaves it. Setters, forces and impulses skip a kinematic body and wake
 * a dynamic one.
 */
#include "engine/physics/rigid_body.hpp"

#include "engine/physics/physics_world.hpp"
#include "engine/physics/records.hpp"

namespace lp {

// Covers a component destroyed while still joined, so the world is told before the memory goes.
RigidBody::~RigidBody() {
  if (m_world) m_world->leave(*this);
}

void RigidBody::on_enable() {
  if (PhysicsWorld* w = PhysicsWorld::of(game_object())) w->join(*this);
}

void RigidBody::on_disable() {
  if (m_world) m_world->leave(*this);
}

btRigidBody* RigidBody::bullet_body() { return m_record ? m_record->body.get() : nullptr; }

Vec3 RigidBody::velocity() const { return m_record ? from_bt(m_record->body->getLinearVelocity()) : m_velocity; }

Vec3 RigidBody::angular_velocity() const {
  return m_record ? from_bt(m_record->body->getAngularVelocity()) : m_angular_velocity;
}

void RigidBody::set_velocity(const Vec3& v) {
  if (!m_record) {
    m_velocity = v;
    return;
  }
  if (m_record->kinematic) return;  // a kinematic body moves only with its object
  // The factor scales each axis, so (3, 4, 5) with a factor of (1, 0, 1) becomes (3, 0, 5).
  // Setting a velocity does not wake a sleeping body in Bullet, hence the activate call.
  m_record->body->setLinearVelocity(to_bt(v) * m_record->body->getLinearFactor());
  m_record->body->activate(true);
}

void RigidBody::set_angular_velocity(const Vec3& w) {
  if (!m_record) {
    m_angular_velocity = w;
    return;
  }
  if (m_record->kinematic) return;
  m_record->body->setAngularVelocity(to_bt(w) * m_record->body->getAngularFactor());
  m_record->body->activate(true);
}

// Clears the stored pair as well as Bullet's, so neither can bring back an old speed. Wakes
// nothing.
void RigidBody::set_velocity_zero() {
  m_velocity = Vec3(0);
  m_angular_velocity = Vec3(0);
  if (!m_record) return;
  m_record->body->setLinearVelocity(btVector3(0, 0, 0));
  m_record->body->setAngularVelocity(btVector3(0, 0, 0));
}

void RigidBody::add_force(const Vec3& force) {
  if (!m_record || m_record->kinematic) return;
  m_record->body->applyCentralForce(to_bt(force));
  m_record->body->activate(true);
}

void RigidBody::add_impulse(const Vec3& impulse) {
  if (!m_record || m_record->kinematic) return;
  // Changes the velocity at once by impulse over mass: 10 N s on a free 2 kg body adds 5 m/s.
  m_record->body->applyCentralImpulse(to_bt(impulse));
  m_record->body->activate(true);
}

void RigidBody::set_kinematic(bool kinematic) {
  if (m_world) m_world->set_kinematic(*this, kinematic);
  is_kinematic = kinematic;
}

void RigidBody::freeze() {
  freeze_position_x = freeze_position_y = freeze_position_z = true;
  freeze_rotation_x = freeze_rotation_y = freeze_rotation_z = true;
  set_velocity_zero();
  if (m_world) m_world->apply_settings(*m_record);
}

void RigidBody::release() {
  freeze_position_x = freeze_position_y = freeze_position_z = false;
  freeze_rotation_x = freeze_rotation_y = freeze_rotation_z = false;
  if (m_world) m_world->apply_settings(*m_record);
}

void RigidBody::sleep() {
  if (!m_record || m_record->kinematic) return;
  // Zeroed first, so that a later wake does not resume the old motion.
  set_velocity_zero();
  m_record->body->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wake() {
  if (m_record && !m_record->kinematic) m_record->body->activate(true);
}

// False for a kinematic body and outside a world, not only for an active one.
bool RigidBody::sleeping() const { return m_record && !m_record->kinematic && !m_record->body->isActive(); }

}  // namespace lp
