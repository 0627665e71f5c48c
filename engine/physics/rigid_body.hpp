#pragma once
// A body that the physics world moves (dynamic) or that follows its object (kinematic). The colliders on
// its object and on children that have no body of their own make up its shape.

#include <cstdint>
#include <optional>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

class btRigidBody;

namespace lp {

class PhysicsWorld;
struct BodyRecord;

class RigidBody : public Behaviour {
 public:
  // Fields the scenes set. A change made while the body is in the world takes effect at the next physics step.
  float mass = 1;             ///< kg; values below 0.001 count as 0.001
  bool is_kinematic = false;  ///< follows its object's transform and pushes dynamic bodies; never pushed
  bool use_gravity = true;
  float drag = 0;              ///< linear slowdown: about 1 / (1 + drag) of the speed is left after a second
  float angular_drag = 0.05f;  ///< the same for turning
  bool freeze_position_x = false, freeze_position_y = false, freeze_position_z = false;
  bool freeze_rotation_x = false, freeze_rotation_y = false, freeze_rotation_z = false;

  ~RigidBody() override;

  Vec3 velocity() const;
  void set_velocity(const Vec3& v);
  void set_velocity_zero();
  Vec3 angular_velocity() const;  ///< radians per second, world axes
  void set_angular_velocity(const Vec3& w);
  /** A force in newtons through the centre, for the coming step (call it from on_fixed_update). */
  void add_force(const Vec3& force);
  /** A change of momentum in N s through the centre, applied at once. */
  void add_impulse(const Vec3& impulse);

  /** Switches between dynamic and kinematic in place: the body keeps its pose, and a dynamic one starts at rest. */
  void set_kinematic(bool kinematic);
  /** All six axes frozen (velocities zeroed), or none. */
  void freeze();
  void release();

  void sleep();
  void wake();
  bool sleeping() const;

  /** The Bullet body while this component is in a physics world, else null (for the vehicle package). */
  btRigidBody* bullet_body();
  /** Whether the body is in a physics world now. */
  bool in_world() const { return m_record != nullptr; }
  /** How many times its object was teleported: what drives the body on its own (a vehicle) starts over when
   *  this changes. */
  std::uint64_t teleports() const { return m_teleports; }

  void on_enable() override;
  void on_disable() override;

 private:
  friend class PhysicsWorld;
  friend void teleport(GameObject& object, const Vec3& position, std::optional<float> yaw_degrees);
  BodyRecord* m_record = nullptr;
  PhysicsWorld* m_world = nullptr;
  Vec3 m_velocity{0};  // kept while out of the world
  Vec3 m_angular_velocity{0};
  std::uint64_t m_teleports = 0;
};

}  // namespace lp
