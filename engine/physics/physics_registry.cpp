// The physics components under the names the scene files use.

#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace lp {

void register_physics(Registry& registry) {
  registry.add<RigidBody>("RigidBody")
      .field("mass", &RigidBody::mass)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("useGravity", &RigidBody::useGravity)
      .field("drag", &RigidBody::drag)
      .field("angularDrag", &RigidBody::angularDrag)
      .field("freezePositionX", &RigidBody::freezePositionX)
      .field("freezePositionY", &RigidBody::freezePositionY)
      .field("freezePositionZ", &RigidBody::freezePositionZ)
      .field("freezeRotationX", &RigidBody::freezeRotationX)
      .field("freezeRotationY", &RigidBody::freezeRotationY)
      .field("freezeRotationZ", &RigidBody::freezeRotationZ)
      .method("freeze", &RigidBody::freeze)
      .method("release", &RigidBody::release)
      .method("setVelocityZero", &RigidBody::set_velocity_zero)
      .method("setKinematic", &RigidBody::set_kinematic)
      .method("wake", &RigidBody::wake)
      .method("sleep", &RigidBody::sleep);
  const ClassInfo& collider = registry.add<Collider>("Collider")
                                  .field("center", &Collider::center)
                                  .field("isTrigger", &Collider::isTrigger)
                                  .method("refresh", &Collider::refresh)
                                  .info();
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
