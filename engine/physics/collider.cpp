/*
 * Turns the fields of each collider kind and its object's scale into a Bullet shape, and ties a
 * collider's switching on and off to the physics world. on_enable joins the object's world, which
 * keeps a record of the collider and asks build_shape for the shape; m_world remembers which world
 * to leave or refresh. A field that cannot make a shape ends in std::invalid_argument, which the
 * world catches and logs.
 */
#include "engine/physics/collider.hpp"

#include <cmath>
#include <stdexcept>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include "engine/core/mesh.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/records.hpp"

namespace lp {

namespace {

// The finiteness test also catches not-a-number, which would slip past `value <= 0`. The value
// comes back so that a check can stand inside an expression.
float positive(float value, const char* field) {
  if (!std::isfinite(value) || value <= 0) throw std::invalid_argument(fmt::format("{} {} must be above 0", field, value));
  return value;
}

Vec3 positive(const Vec3& v, const char* field) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || v.x <= 0 || v.y <= 0 || v.z <= 0)
    throw std::invalid_argument(fmt::format("{} ({} {} {}) must be above 0 on every axis", field, v.x, v.y, v.z));
  return v;
}

// Bullet's default margin of 0.04 m would swallow small shapes: keep it under a tenth of the smallest size.
template <class Shape>
std::unique_ptr<btCollisionShape> with_margin(std::unique_ptr<Shape> shape, float smallest) {
  // A smallest size of 0.2 gives a margin of 0.02; from 0.4 up the cap of 0.04 holds.
  shape->setMargin(std::min(0.04f, 0.1f * smallest));
  return shape;
}

}  // namespace

// The world's record points at this collider, so it has to go even when no on_disable came first.
Collider::~Collider() {
  if (m_world) m_world->leave(*this);
}

void Collider::on_enable() {
  if (PhysicsWorld* w = PhysicsWorld::of(game_object())) w->join(*this);
}

void Collider::on_disable() {
  if (m_world) m_world->leave(*this);
}

void Collider::refresh() {
  if (m_world) m_world->refresh(*this);
}

BuiltShape BoxCollider::build_shape(const Vec3& scale, bool) const {
  const Vec3 half = positive(size, "size") * scale * 0.5f;
  const float smallest = std::min({half.x, half.y, half.z});
  positive(smallest, "scaled half size");
  BuiltShape out;
  out.shape = with_margin(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)), 2 * smallest);
  return out;
}

BuiltShape SphereCollider::build_shape(const Vec3& scale, bool) const {
  const float r = positive(radius, "radius") * std::max({scale.x, scale.y, scale.z});
  BuiltShape out;
  out.shape = std::make_unique<btSphereShape>(positive(r, "scaled radius"));
  return out;
}

BuiltShape CapsuleCollider::build_shape(const Vec3& scale, bool) const {
  if (direction < 0 || direction > 2)
    throw std::invalid_argument(fmt::format("direction {} must be 0 (X), 1 (Y) or 2 (Z)", direction));
  const int a = direction;
  // The two axes across the long one: direction 1 picks scale[2] and scale[0], and the larger
  // widens the capsule.
  const float r = positive(radius, "radius") * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
  const float h = positive(height, "height") * scale[a];
  positive(r, "scaled radius");
  // Bullet wants the length between the cap centres: height 2 with radius 0.5 leaves 1. Caps
  // longer than the height leave 0, a plain sphere.
  const float straight = std::max(0.0f, h - 2 * r);
  BuiltShape out;
  if (a == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, straight);
  else if (a == 1) out.shape = std::make_unique<btCapsuleShape>(r, straight);
  else out.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
  return out;
}

BuiltShape MeshCollider::build_shape(const Vec3& scale, bool moving) const {
  const Mesh* m = builtin_mesh(mesh);
  if (!m) {
    throw std::invalid_argument(
        fmt::format("mesh '{}' is not a built-in mesh (known: {})", mesh, fmt::join(builtin_mesh_names(), ", ")));
  }
  BuiltShape out;
  if (moving) {
    auto hull = std::make_unique<btConvexHullShape>();
    // `false` puts off the bounds, which recalcLocalAabb works out once for all points.
    for (const Vec3& p : m->positions) hull->addPoint(to_bt(p * scale), false);
    hull->recalcLocalAabb();
    out.shape = std::move(hull);
    return out;
  }
  auto triangles = std::make_unique<btTriangleMesh>();
  for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
    triangles->addTriangle(to_bt(m->positions[m->indices[i]] * scale),
                           to_bt(m->positions[m->indices[i + 1]] * scale),
                           to_bt(m->positions[m->indices[i + 2]] * scale));
  }
  out.shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
  // Moving the pointer leaves the triangle data at the address the shape was given.
  out.triangles = std::move(triangles);
  return out;
}

}  // namespace lp
