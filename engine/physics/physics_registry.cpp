// The physics components under the names the scene files use.

#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace lp {

void register_physics(Registry& registry) {
  // PhysicsWorld::apply_settings compares the fields of a joined body with what Bullet has at
  // every fixed step, so a value written through these names takes effect at the next step without
  // a method call.
  registry.add<RigidBody>("RigidBody")
      .field("mass", &RigidBody::mass)
      .field("isKinematic", &RigidBody::is_kinematic)
      .field("useGravity", &RigidBody::use_gravity)
      .field("drag", &RigidBody::drag)
      .field("angularDrag", &RigidBody::angular_drag)
      .field("freezePositionX", &RigidBody::freeze_position_x)
      .field("freezePositionY", &RigidBody::freeze_position_y)
      .field("freezePositionZ", &RigidBody::freeze_position_z)
      .field("freezeRotationX", &RigidBody::freeze_rotation_x)
      .field("freezeRotationY", &RigidBody::freeze_rotation_y)
      .field("freezeRotationZ", &RigidBody::freeze_rotation_z)
      .method("freeze", &RigidBody::freeze)
      .method("release", &RigidBody::release)
      .method("setVelocityZero", &RigidBody::set_velocity_zero)
      .method("setKinematic", &RigidBody::set_kinematic)
      .method("wake", &RigidBody::wake)
      .method("sleep", &RigidBody::sleep);
  // Registered before the shapes, which name it as their base and so share these entries. The
  // reference is used after further add calls, so the ClassInfo has to stay at its address while
  // classes are added.
  const ClassInfo& collider = registry.add<Collider>("Collider")
                                  .field("center", &Collider::center)
                                  .field("isTrigger", &Collider::is_trigger)
                                  .method("refresh", &Collider::refresh)
                                  .info();
  // The shape fields here and below count when a shape is built: on joining, on refresh, or when
  // the object's scale changes. Their values are checked there, not in this table.
  registry.add<BoxCollider>("BoxCollider").base(collider).field("size", &BoxCollider::size);
  registry.add<SphereCollider>("SphereCollider").base(collider).field("radius", &SphereCollider::radius);
  registry.add<CapsuleCollider>("CapsuleCollider")
      .base(collider)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
  registry.add<MeshCollider>("MeshCollider").base(collider).field("mesh", &MeshCollider::mesh);
}

}  // namespace lp
