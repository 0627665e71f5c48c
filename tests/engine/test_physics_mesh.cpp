// The built-in meshes the mesh colliders and the renderer share: closed, wound outward, the right size.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/core/mesh.hpp"

namespace {

// Parameterized cases look a mesh up by name, near or far, and measure it from its raw arrays:
// indices and attribute counts first, then extents, winding and volume. The counts and indices are
// asserted before they are used to read positions and normals. Separate tests cover lookup by name
// and which way the wedge faces.
constexpr float k_pi = std::numbers::pi_v<float>;

struct MeshCase {
  // Also becomes the test's name, with "Far" appended for far cases, so each name and far pair
  // must be unique.
  const char* name;
  float volume;  // enclosed volume; 0 for the open plane
  float tolerance;
  bool far = false;  // the coarse version drawn far away
};

class BuiltinMeshes : public ::testing::TestWithParam<MeshCase> {};

TEST_P(BuiltinMeshes, AreWellFormedOutwardAndSized) {
  const lp::Mesh* mesh = GetParam().far ? lp::builtin_mesh_far(GetParam().name) : lp::builtin_mesh(GetParam().name);
  ASSERT_NE(mesh, nullptr);
  if (GetParam().far) {
    EXPECT_LT(mesh->positions.size() * 2, lp::builtin_mesh(GetParam().name)->positions.size())
        << "far away, a round shape needs less than half the vertices";
  }
  ASSERT_EQ(mesh->indices.size() % 3, 0u);
  ASSERT_GT(mesh->triangle_count(), 0u);
  ASSERT_EQ(mesh->normals.size(), mesh->positions.size());
  ASSERT_EQ(mesh->uvs.size(), mesh->positions.size());
  // The bounds start inside out, so the first vertex replaces both.
  lp::Vec3 low(1e9f), high(-1e9f);
  for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
    low = glm::min(low, mesh->positions[i]);
    high = glm::max(high, mesh->positions[i]);
    EXPECT_NEAR(glm::length(mesh->normals[i]), 1, 1e-4f);
  }
  EXPECT_LE(high.x, 0.5f + 1e-5f);
  EXPECT_GE(low.x, -0.5f - 1e-5f);
  // An exact comparison works because the plane's volume is given as a literal 0.
  const bool flat = GetParam().volume == 0;
  EXPECT_NEAR(high.y - low.y, flat ? 0.0f : 1.0f, 1e-5f) << "every shape but the plane is one unit tall";

  float volume = 0, area = 0;
  int inward = 0;
  for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
    const auto i0 = mesh->indices[t], i1 = mesh->indices[t + 1], i2 = mesh->indices[t + 2];
    ASSERT_LT(std::max({i0, i1, i2}), mesh->positions.size());
    const lp::Vec3 a = mesh->positions[i0], b = mesh->positions[i1], c = mesh->positions[i2];
    const lp::Vec3 face = glm::cross(b - a, c - a);
    area += 0.5f * glm::length(face);
    // Signed volume of the tetrahedron from the origin to this triangle. Over a closed,
    // outward-wound mesh the parts outside the shape cancel and the sum is its volume; inward
    // winding would make it negative.
    volume += glm::dot(a, glm::cross(b, c)) / 6;
    // A degenerate triangle has a zero cross product, so it counts as inward too.
    if (glm::dot(face, mesh->normals[i0] + mesh->normals[i1] + mesh->normals[i2]) <= 0) ++inward;
  }
  EXPECT_EQ(inward, 0) << "triangles wound against their normals";
  EXPECT_NEAR(volume, GetParam().volume, GetParam().tolerance);
  // Zero volume says nothing about the plane's size, so its area is checked instead.
  if (flat) {
    EXPECT_NEAR(area, 1, 1e-5f);
  }
}

// The capsule's volume is a cylinder of radius 0.25 and height 0.5 plus a sphere of the same
// radius, about 0.164. An eight-sided cylinder of radius 0.5 holds about 0.707 against the true
// 0.785, hence the far tolerance of 0.1.
INSTANTIATE_TEST_SUITE_P(
    All, BuiltinMeshes,
    ::testing::Values(MeshCase{"box", 1, 1e-5f}, MeshCase{"wedge", 0.5f, 1e-5f},
                      MeshCase{"cylinder", k_pi * 0.25f, 0.02f}, MeshCase{"sphere", k_pi / 6, 0.02f},
                      MeshCase{"capsule", k_pi * 0.0625f * 0.5f + 4.0f / 3 * k_pi * 0.015625f, 0.01f},
                      MeshCase{"plane", 0, 1e-6f},
                      // Eight segments round: a little less volume than the true shape.
                      MeshCase{"cylinder", k_pi * 0.25f, 0.1f, true}, MeshCase{"sphere", k_pi / 6, 0.15f, true},
                      MeshCase{"capsule", k_pi * 0.0625f * 0.5f + 4.0f / 3 * k_pi * 0.015625f, 0.05f, true}),
    [](const auto& info) { return std::string(info.param.name) + (info.param.far ? "Far" : ""); });

TEST(BuiltinMeshesByName, UnknownNameGivesNull) {
  EXPECT_EQ(lp::builtin_mesh("pyramid"), nullptr);
  EXPECT_EQ(lp::builtin_mesh(""), nullptr);
  for (auto name : lp::builtin_mesh_names()) EXPECT_NE(lp::builtin_mesh(name), nullptr) << name;
  // Compares pointers: repeated lookups must return the same mesh object, not an equal copy.
  EXPECT_EQ(lp::builtin_mesh("box"), lp::builtin_mesh("box"));
  EXPECT_EQ(lp::builtin_mesh_far("pyramid"), nullptr);
  EXPECT_EQ(lp::builtin_mesh_far("box"), lp::builtin_mesh("box")) << "only the round shapes have a far version";
}

TEST(BuiltinMeshesByName, WedgeClimbsTowardForward) {
  const lp::Mesh& wedge = *lp::builtin_mesh("wedge");
  for (const lp::Vec3& p : wedge.positions)
    if (p.y > 0) {
      EXPECT_NEAR(p.z, 0.5f, 1e-6f) << "the high edge is at the front";
    }
}

}  // namespace
