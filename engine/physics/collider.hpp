#pragma once
// Collider shapes. A collider belongs to the nearest switched-on RigidBody on its object or above it;
// with none it is static. Its object's pose and scale, and `is_trigger`, are followed at every physics step
// (a static collider moved by code jumps there and carries nothing along; a kinematic body does). The other
// shape fields are read when the collider joins the world; `refresh()` reads them again.

#include <memory>
#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

class btCollisionShape;
class btStridingMeshInterface;

namespace lp {

class PhysicsWorld;
struct ColliderRecord;

/** A Bullet shape and the triangle data it reads from (mesh shapes only). */
struct BuiltShape {
  std::unique_ptr<btStridingMeshInterface> triangles;
  std::unique_ptr<btCollisionShape> shape;
};

class Collider : public Behaviour {
 public:
  Vec3 center{0, 0, 0};  ///< in the object's own space
  /** Overlaps raise trigger hooks and push nothing; rays pass through. */
  bool is_trigger = false;

  ~Collider() override;

  /** Rebuilds the shape from the fields now (while in the world). */
  void refresh();
  bool in_world() const { return m_record != nullptr; }

  void on_enable() override;
  void on_disable() override;

  /** The shape for an object of world scale `scale`; `moving` when it rides on a body. Throws
   *  std::invalid_argument with a message naming the bad value. */
  virtual BuiltShape build_shape(const Vec3& scale, bool moving) const = 0;

 private:
  friend class PhysicsWorld;
  ColliderRecord* m_record = nullptr;
  PhysicsWorld* m_world = nullptr;
};

class BoxCollider final : public Collider {
 public:
  Vec3 size{1, 1, 1};
  BuiltShape build_shape(const Vec3& scale, bool moving) const override;
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  /** The largest axis of the object's scale sizes the sphere. */
  BuiltShape build_shape(const Vec3& scale, bool moving) const override;
};

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;   ///< end to end, caps included
  int direction = 1;  ///< the long axis: 0 = X, 1 = Y, 2 = Z
  BuiltShape build_shape(const Vec3& scale, bool moving) const override;
};

/** A built-in mesh (see builtin_mesh): exact triangles when static, its convex hull on a body. */
class MeshCollider final : public Collider {
 public:
  std::string mesh = "box";
  BuiltShape build_shape(const Vec3& scale, bool moving) const override;
};

}  // namespace lp
