#include "engine/core/mesh.hpp"

#include <cmath>
#include <map>
#include <numbers>

namespace lp {

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

class Builder {
 public:
  std::uint32_t vertex(const Vec3& p, const Vec3& n, const glm::vec2& uv) {
    m_mesh.positions.push_back(p);
    m_mesh.normals.push_back(n);
    m_mesh.uvs.push_back(uv);
    return static_cast<std::uint32_t>(m_mesh.positions.size() - 1);
  }

  // Winds the triangle so that it faces `outward`, whatever order the corners came in.
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
    const auto& p = m_mesh.positions;
    if (glm::dot(glm::cross(p[b] - p[a], p[c] - p[a]), outward) < 0) std::swap(b, c);
    m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
  }

  // A flat face with its own vertices, corners given around its edge.
  void flat_face(const std::vector<Vec3>& corners, const std::vector<glm::vec2>& uvs) {
    const Vec3 n = glm::normalize(glm::cross(corners[1] - corners[0], corners[2] - corners[0]));
    const Vec3 centre_dir = corners[0];  // every built-in shape is centred on the origin
    const Vec3 outward = glm::dot(n, centre_dir) >= 0 ? n : -n;
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < corners.size(); ++i) ids.push_back(vertex(corners[i], outward, uvs[i]));
    for (std::size_t i = 1; i + 1 < ids.size(); ++i) triangle(ids[0], ids[i], ids[i + 1], outward);
  }

  Mesh take() { return std::move(m_mesh); }

 private:
  Mesh m_mesh;
};

const std::vector<glm::vec2> k_quad_uv{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

Mesh make_box() {
  Builder b;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-0.5f, 0.5f}) {
      const int u = (axis + 1) % 3;
      const int v = (axis + 2) % 3;
      std::vector<Vec3> corners;
      for (auto [du, dv] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) {
        Vec3 p(0);
        p[axis] = side;
        p[u] = du;
        p[v] = dv;
        corners.push_back(p);
      }
      b.flat_face(corners, k_quad_uv);
    }
  }
  return b.take();
}

Mesh make_plane() {
  Builder b;
  const Vec3 n = k_up;
  const std::uint32_t a = b.vertex({-0.5f, 0, -0.5f}, n, {0, 0});
  const std::uint32_t c = b.vertex({0.5f, 0, -0.5f}, n, {1, 0});
  const std::uint32_t d = b.vertex({0.5f, 0, 0.5f}, n, {1, 1});
  const std::uint32_t e = b.vertex({-0.5f, 0, 0.5f}, n, {0, 1});
  b.triangle(a, c, d, n);
  b.triangle(a, d, e, n);
  return b.take();
}

Mesh make_wedge() {
  Builder b;
  const Vec3 bl{-0.5f, -0.5f, -0.5f}, br{0.5f, -0.5f, -0.5f};  // low edge, back
  const Vec3 fl{-0.5f, -0.5f, 0.5f}, fr{0.5f, -0.5f, 0.5f};    // bottom front
  const Vec3 tl{-0.5f, 0.5f, 0.5f}, tr{0.5f, 0.5f, 0.5f};      // high edge, front
  auto face = [&](std::vector<Vec3> corners, const Vec3& outward, std::vector<glm::vec2> uvs) {
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < corners.size(); ++i) ids.push_back(b.vertex(corners[i], outward, uvs[i]));
    for (std::size_t i = 1; i + 1 < ids.size(); ++i) b.triangle(ids[0], ids[i], ids[i + 1], outward);
  };
  face({bl, br, fr, fl}, -k_up, k_quad_uv);
  face({fl, fr, tr, tl}, k_forward, k_quad_uv);
  face({bl, br, tr, tl}, glm::normalize(Vec3(0, 1, -1)), k_quad_uv);
  face({bl, fl, tl}, -k_right, {{0, 0}, {1, 0}, {1, 1}});
  face({br, fr, tr}, k_right, {{0, 0}, {1, 0}, {1, 1}});
  return b.take();
}

// A surface of revolution about Y: `profile` gives (radius, y, normal radial part, normal y part) from
// bottom to top; smooth along the rings.
Mesh make_revolved(const std::vector<glm::vec4>& profile, int segments) {
  Builder b;
  const int rings = static_cast<int>(profile.size());
  std::vector<std::uint32_t> ids;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * k_pi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 dir(std::sin(a), 0, std::cos(a));
      const glm::vec4 p = profile[r];
      const Vec3 pos = dir * p.x + Vec3(0, p.y, 0);
      const Vec3 n = glm::normalize(dir * p.z + Vec3(0, p.w, 0));
      ids.push_back(b.vertex(pos, n, {static_cast<float>(s) / segments, static_cast<float>(r) / (rings - 1)}));
    }
  }
  auto at = [&](int r, int s) { return ids[r * (segments + 1) + s]; };
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const float a = 2 * k_pi * (static_cast<float>(s) + 0.5f) / static_cast<float>(segments);
      const float radial = 0.5f * (profile[r].z + profile[r + 1].z);
      const float up = 0.5f * (profile[r].w + profile[r + 1].w);
      const Vec3 outward = Vec3(std::sin(a), 0, std::cos(a)) * radial + Vec3(0, up, 0);
      // Rings that collapse to a point (the poles) give one triangle per segment instead of two.
      if (profile[r].x > 0) b.triangle(at(r, s), at(r, s + 1), at(r + 1, s + 1), outward);
      if (profile[r + 1].x > 0) b.triangle(at(r, s), at(r + 1, s + 1), at(r + 1, s), outward);
    }
  }
  return b.take();
}

// Twenty segments round for the sphere and the capsule: smooth enough at the sizes the game draws them, and
// every vertex is shaded on the CPU when the picture is drawn in software, twice with the shadow map.
constexpr int k_round_segments = 20;

Mesh make_cylinder(int segments) {
  Mesh side = make_revolved({{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, segments);
  // Flat caps with their own vertices: the edge between side and cap is hard.
  Builder caps;
  for (float y : {-0.5f, 0.5f}) {
    const Vec3 n(0, y > 0 ? 1 : -1, 0);
    const std::uint32_t centre = caps.vertex({0, y, 0}, n, {0.5f, 0.5f});
    std::vector<std::uint32_t> rim;
    for (int s = 0; s < segments; ++s) {
      const float a = 2 * k_pi * static_cast<float>(s) / segments;
      rim.push_back(caps.vertex({0.5f * std::sin(a), y, 0.5f * std::cos(a)}, n,
                                {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}));
    }
    for (int s = 0; s < segments; ++s) caps.triangle(centre, rim[s], rim[(s + 1) % segments], n);
  }
  Mesh cap = caps.take();
  const auto offset = static_cast<std::uint32_t>(side.positions.size());
  side.positions.insert(side.positions.end(), cap.positions.begin(), cap.positions.end());
  side.normals.insert(side.normals.end(), cap.normals.begin(), cap.normals.end());
  side.uvs.insert(side.uvs.end(), cap.uvs.begin(), cap.uvs.end());
  for (std::uint32_t i : cap.indices) side.indices.push_back(i + offset);
  return side;
}

// Rings of a sphere of `radius` split at the equator by a straight part of `straight` length.
std::vector<glm::vec4> rounded_profile(float radius, float straight, int rings_per_cap) {
  std::vector<glm::vec4> profile;
  for (int i = 0; i <= rings_per_cap; ++i) {
    const float a = -0.5f * k_pi + 0.5f * k_pi * static_cast<float>(i) / rings_per_cap;
    profile.push_back({radius * std::cos(a), radius * std::sin(a) - 0.5f * straight, std::cos(a), std::sin(a)});
  }
  for (int i = straight > 0 ? 0 : 1; i <= rings_per_cap; ++i) {
    const float a = 0.5f * k_pi * static_cast<float>(i) / rings_per_cap;
    profile.push_back({radius * std::cos(a), radius * std::sin(a) + 0.5f * straight, std::cos(a), std::sin(a)});
  }
  profile.front().x = 0;
  profile.back().x = 0;
  return profile;
}

Mesh make_sphere(int segments, int rings_per_cap) {
  return make_revolved(rounded_profile(0.5f, 0, rings_per_cap), segments);
}
Mesh make_capsule(int segments, int rings_per_cap) {
  return make_revolved(rounded_profile(0.25f, 0.5f, rings_per_cap), segments);
}

using MeshTable = std::map<std::string_view, Mesh, std::less<>>;

const MeshTable& all_meshes() {
  static const MeshTable meshes{
      {"box", make_box()},
      {"cylinder", make_cylinder(24)},
      {"sphere", make_sphere(k_round_segments, 6)},
      {"capsule", make_capsule(k_round_segments, 4)},
      {"plane", make_plane()},
      {"wedge", make_wedge()},
  };
  return meshes;
}

// A few pixels across, eight segments look as round as twenty.
const MeshTable& far_meshes() {
  static const MeshTable meshes{
      {"cylinder", make_cylinder(8)},
      {"sphere", make_sphere(8, 3)},
      {"capsule", make_capsule(8, 2)},
  };
  return meshes;
}

const Mesh* find_in(const MeshTable& meshes, std::string_view name) {
  auto it = meshes.find(name);
  return it == meshes.end() ? nullptr : &it->second;
}

}  // namespace

const Mesh* builtin_mesh(std::string_view name) { return find_in(all_meshes(), name); }

const Mesh* builtin_mesh_far(std::string_view name) {
  if (const Mesh* far = find_in(far_meshes(), name)) return far;
  return builtin_mesh(name);
}

const std::vector<std::string_view>& builtin_mesh_names() {
  static const std::vector<std::string_view> names{"box", "cylinder", "sphere", "capsule", "plane", "wedge"};
  return names;
}

}  // namespace lp
