#pragma once
// Triangle meshes shared by the renderer and the mesh colliders, and the engine's built-in shapes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace lp {

/** An indexed triangle list: three indices per triangle, counter-clockwise seen from outside. Faces that
 *  meet at a hard edge have their own vertices, so each vertex carries the normal of its face. */
struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> indices;

  std::size_t triangle_count() const { return indices.size() / 3; }
};

/**
 * A built-in mesh by name, or null for an unknown name. Every one is centred on the origin and fits the unit
 * cube (-0.5..0.5 on each axis):
 *   "box"      the unit cube;
 *   "cylinder" radius 0.5, height 1, along Y;
 *   "sphere"   radius 0.5;
 *   "capsule"  radius 0.25, height 1 (caps included), along Y;
 *   "plane"    1 x 1 in XZ, facing +Y (one-sided);
 *   "wedge"    a ramp on a 1 x 1 base: low edge at the back (-Z), high edge at the front (+Z), so a car
 *              driving forward climbs it.
 * The meshes are built once and never change.
 */
const Mesh* builtin_mesh(std::string_view name);

/** The built-in mesh for drawing far away: the round ones ("cylinder", "sphere", "capsule") in a few
 *  segments and rings, the others as builtin_mesh has them; null for an unknown name. */
const Mesh* builtin_mesh_far(std::string_view name);

/** The names builtin_mesh knows, for error messages and tools. */
const std::vector<std::string_view>& builtin_mesh_names();

}  // namespace lp
