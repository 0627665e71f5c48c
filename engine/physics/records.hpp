#pragma once
// What the physics world keeps for each body and collider in it (internal to engine/physics).

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"

namespace lp {

class RigidBody;
struct BodyRecord;
struct ColliderRecord;

/** The user pointer of every Bullet object the world adds: the body (compound) or the collider it stands for. */
struct ObjectTag {
  BodyRecord* body = nullptr;          // the body of a compound, or the owner of a collider's own object
  ColliderRecord* collider = nullptr;  // null for a body's compound: the contact's child index says which part
};

/** The body fields as last given to Bullet, to spot changes made by code or scripts. */
struct BodySettings {
  float mass = 1;
  bool use_gravity = true;
  float drag = 0;
  float angular_drag = 0;
  bool freeze[6] = {};
  bool operator==(const BodySettings&) const = default;
};

struct ColliderRecord {
  Collider* component = nullptr;
  std::uint64_t serial = 0;
  BodyRecord* owner = nullptr;
  bool trigger = false;
  bool placed = false;
  bool failed = false;  // its shape could not be built; logged once, tried again on refresh
  BuiltShape built;
  btTransform local = btTransform::getIdentity();  // relative to the owner body
  // What the collider was placed from, to see code moving it: its object's matrix relative to the owner
  // body's object (the world for a static collider), the scale its shape was built at, and the trigger flag.
  glm::mat4 placed_matrix{1.0f};
  Vec3 built_scale{1, 1, 1};
  std::unique_ptr<btRigidBody> object;  // static colliders and triggers riding on a body
  ObjectTag tag;
};

struct BodyRecord {
  RigidBody* component = nullptr;
  std::uint64_t serial = 0;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRecord*> parts;   // child i of the compound is parts[i]
  std::vector<ColliderRecord*> riders;  // triggers that move with the body
  ObjectTag tag;
  bool in_world = false;
  bool kinematic = false;
  BodySettings applied;
  Vec3 synced_position{0};  // the object's local pose as the world last wrote or read it
  Quat synced_rotation{1, 0, 0, 0};
};

inline btVector3 to_bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion to_bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat from_bt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace lp
