#include "engine/render/scene_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/mesh.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/gl.hpp"
#include "engine/render/textures.hpp"

namespace lp::render {

namespace {

// The picture is drawn by a software rasteriser on many machines, where every texel written and every
// texture tap read costs: a 512-texel map over 70 m keeps shadow edges at about 14 cm, and the one tap per
// pixel filters 2x2 texels in the sampler, which softens the steps. The world waits for the map to be
// drawn, so its clear and fill are paid in full on every frame; four times the texels cost a tenth of the
// frame.
constexpr int k_shadow_size = 512;
constexpr float k_shadow_half_extent = 35;  // metres each side of the shadowed area's centre
constexpr float k_shadow_depth = 200;
constexpr float k_shadow_ahead = 24;  // the area's centre lies this far in front of the camera
constexpr int k_plane_cells = 8;
constexpr float k_far_pixels = 14;     // an object whose unit shape spans fewer pixels than this is far away
constexpr float k_unit_radius = 0.5f;  // every built-in shape fits a radius of 0.5 before scaling, roughly

// The lighting and the fog are worked out per vertex and only the texture and the shadow are looked up per
// pixel: on a software rasteriser every per-pixel operation is paid for across the whole screen. Faces are
// flat on boxes and wedges, the wide planes are drawn as grids (see `grid_plane`), and back faces are never
// drawn, so the picture barely differs from lighting each pixel.
const char* k_mesh_vs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 i_model;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_tiling;
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform vec3 u_far_color;
uniform float u_far;
out vec3 v_ambient;  // the colour lit by the sky alone, already faded by the fog
out vec3 v_sun;      // what the sun adds where it is not shadowed, faded alike
out vec4 v_fog;      // the fog's own colour, and the colour's alpha
out vec2 v_uv;
out vec3 v_shadow;
void main() {
  vec4 world = i_model * vec4(a_position, 1.0);
  mat3 m = mat3(i_model);
  // The inverse transpose of rotation times scale, without an inverse: divide by the squared scale.
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (a_normal / max(s2, vec3(1e-8))));
  float ndl = max(dot(n, -u_sun_dir), 0.0);
  vec3 to_eye = world.xyz - u_camera;
  float d2 = dot(to_eye, to_eye);
  float fog = 1.0 - exp2(-u_fog_density * u_fog_density * 1.442695 * d2);
  float far = smoothstep(0.49 * u_far * u_far, u_far * u_far, d2);
  float keep = (1.0 - fog) * (1.0 - far);
  v_ambient = i_color.rgb * u_ambient * (0.9 + 0.35 * n.y) * keep;
  v_sun = i_color.rgb * u_sun_color * ndl * keep;
  v_fog = vec4(u_fog_color * fog * (1.0 - far) + u_far_color * far, i_color.a);
  v_uv = a_uv * i_tiling.xy;
  // The shadow map's coordinates, nudged along the normal against acne; linear across a triangle under an
  // orthographic sun, so per vertex is exact.
  vec4 s = u_light_view_proj * vec4(world.xyz + n * 0.06, 1.0);
  v_shadow = s.xyz * 0.5 + 0.5;
  gl_Position = u_view_proj * world;
}
)";

// Compiled for each pairing of SHADOWS and TEXTURED: a branch on a uniform still runs both sides on a
// software rasteriser.
const char* k_mesh_fs = R"(
in vec3 v_ambient;
in vec3 v_sun;
in vec4 v_fog;
in vec2 v_uv;
in vec3 v_shadow;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow_map;
out vec4 out_color;

void main() {
  vec3 light = v_sun;
#ifdef SHADOWS
  // Outside the map the border (depth 1) compares as lit; beyond its far side too, by the clamp.
  light *= texture(u_shadow_map, vec3(v_shadow.xy, min(v_shadow.z, 1.0)));
#endif
  light += v_ambient;
#ifdef TEXTURED
  vec4 base = texture(u_texture, v_uv);
  out_color = vec4(base.rgb * light + v_fog.rgb, base.a * v_fog.a);
#else
  out_color = vec4(light + v_fog.rgb, v_fog.a);
#endif
}
)";

const char* k_shadow_vs = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 3) in mat4 i_model;
uniform mat4 u_light_view_proj;
void main() { gl_Position = u_light_view_proj * i_model * vec4(a_position, 1.0); }
)";

const char* k_shadow_fs = R"(#version 330 core
void main() {}
)";

// The ray from the camera through each corner of one triangle over the whole view. The far plane's point
// in homogeneous coordinates is linear across the screen, and so is the camera-relative ray scaled by its
// w (which a perspective keeps positive), so interpolated it only needs normalizing per pixel.
const char* k_sky_vs = R"(#version 330 core
uniform mat4 u_inverse_view_proj;
uniform vec3 u_camera;
out vec3 v_ray;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 w = u_inverse_view_proj * vec4(p, 1.0, 1.0);
  v_ray = w.xyz - u_camera * w.w;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing else was drawn
}
)";

// Every pixel the world leaves empty pays for this, and a software rasteriser works out both sides of a
// choice: so one power picks its exponent and its far colour by the side of the horizon, and the sun's
// powers are repeated squares.
const char* k_sky_fs = R"(#version 330 core
in vec3 v_ray;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_dir;
uniform float u_glow;
out vec4 out_color;
void main() {
  vec3 dir = normalize(v_ray);
  bool up = dir.y >= 0.0;
  float t = up ? dir.y : min(-dir.y * 4.0, 1.0);
  vec3 c = mix(u_horizon, up ? u_zenith : u_ground, pow(t, up ? 0.55 : 0.7));
  float s = max(dot(dir, -u_sun_dir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s10 = s8 * s2;
  float s128 = s8 * s8;  // s^16
  s128 *= s128;          // s^32
  s128 *= s128;          // s^64
  s128 *= s128;          // s^128
  float s256 = s128 * s128, s512 = s256 * s256;
  c += u_glow * (0.22 * s10 + 1.2 * (s512 * s256 * s128 * s4)) * vec3(1.0, 0.92, 0.75);
  out_color = vec4(c, 1.0);
}
)";

struct Plane {
  glm::vec3 n;
  float d;
};

std::array<Plane, 6> frustum_planes(const glm::mat4& m) {
  std::array<Plane, 6> planes{};
  const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  const glm::vec4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(glm::vec3(rows[i]));
    planes[static_cast<std::size_t>(i)] = {glm::vec3(rows[i]) / len, rows[i].w / len};
  }
  return planes;
}

bool sphere_visible(const std::array<Plane, 6>& planes, const glm::vec3& c, float r) {
  for (const Plane& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// The unit plane facing up, as `cells` x `cells` squares: the fog is worked out at the corners, and the
// ground is hundreds of metres wide.
Mesh grid_plane(int cells) {
  Mesh m;
  const float step = 1.0f / static_cast<float>(cells);
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      const glm::vec2 uv(static_cast<float>(i) * step, static_cast<float>(j) * step);
      m.positions.emplace_back(uv.x - 0.5f, 0.0f, uv.y - 0.5f);
      m.normals.emplace_back(0.0f, 1.0f, 0.0f);
      m.uvs.push_back(uv);
    }
  }
  const auto at = [cells](int i, int j) { return static_cast<std::uint32_t>(j * (cells + 1) + i); };
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      // Counter-clockwise seen from above, like every outward face.
      m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
      m.indices.insert(m.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
    }
  }
  return m;
}

}  // namespace

bool plane_covers_view(const glm::mat4& inverse_view_proj, const glm::mat4& plane_model) {
  const glm::mat4 to_plane = glm::inverse(plane_model) * inverse_view_proj;
  constexpr float margin = 1e-4f;  // rounding at a corner answers no
  for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
    const glm::vec4 n = to_plane * glm::vec4(corner, -1, 1);
    const glm::vec4 f = to_plane * glm::vec4(corner, 1, 1);
    if (n.w <= 0 || f.w <= 0) return false;
    const glm::vec3 a = glm::vec3(n) / n.w, b = glm::vec3(f) / f.w;
    // From above the face (the side it is drawn from) to below it, within the clip range.
    if (!(a.y > margin && b.y < -margin)) return false;
    const glm::vec3 hit = a + (b - a) * (a.y / (a.y - b.y));
    if (std::abs(hit.x) > 0.5f - margin || std::abs(hit.z) > 0.5f - margin) return false;
  }
  return true;
}

SkyLook sky_look(std::string_view name, bool* known) {
  if (known) *known = true;
  if (name == "dusk") return {{0.10f, 0.14f, 0.36f}, {0.96f, 0.58f, 0.34f}, {0.22f, 0.16f, 0.16f}, 1.2f};
  if (name == "overcast") return {{0.52f, 0.56f, 0.61f}, {0.76f, 0.78f, 0.80f}, {0.40f, 0.41f, 0.42f}, 0.1f};
  if (known && name != "day") *known = false;
  return {{0.20f, 0.42f, 0.80f}, {0.72f, 0.83f, 0.94f}, {0.34f, 0.36f, 0.35f}, 1.0f};
}

SceneRenderer::SceneRenderer() {
  const std::string vs = std::string("#version 330 core\n") + k_mesh_vs;
  for (int shadowed = 0; shadowed < 2; ++shadowed) {
    for (int textured = 0; textured < 2; ++textured) {
      const std::string fs = std::string("#version 330 core\n") + (shadowed ? "#define SHADOWS\n" : "") +
                             (textured ? "#define TEXTURED\n" : "") + k_mesh_fs;
      m_mesh_programs[shadowed][textured] = make_program("mesh", vs.c_str(), fs.c_str());
    }
  }
  m_shadow_program = make_program("shadow", k_shadow_vs, k_shadow_fs);
  m_sky_program = make_program("sky", k_sky_vs, k_sky_fs);
  glGenVertexArrays(1, &m_sky_vao);
  glGenBuffers(1, &m_instance_vbo);

  m_shadow = make_shadow_map();
}

SceneRenderer::~SceneRenderer() {
  for (const auto* meshes : {&m_meshes, &m_far_meshes}) {
    for (const auto& [name, m] : *meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ebo);
    }
  }
  for (auto& [name, t] : m_textures)
    if (t) glDeleteTextures(1, &t);
  glDeleteTextures(1, &m_shadow.map);
  glDeleteFramebuffers(1, &m_shadow.fbo);
  glDeleteBuffers(1, &m_instance_vbo);
  glDeleteVertexArrays(1, &m_sky_vao);
  for (auto& row : m_mesh_programs)
    for (GLuint program : row) glDeleteProgram(program);
  glDeleteProgram(m_shadow_program);
  glDeleteProgram(m_sky_program);
}

SceneRenderer::ShadowMap SceneRenderer::make_shadow_map() {
  ShadowMap m;
  glGenTextures(1, &m.map);
  glBindTexture(GL_TEXTURE_2D, m.map);
  // Sixteen bits span the sun's 400 m of depth in 6 mm steps, finer than the offset against acne; half the
  // bytes of 24 to clear, write and read.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, k_shadow_size, k_shadow_size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float far_depth[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far_depth);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &m.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.map, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return m;
}

const SceneRenderer::GpuMesh* SceneRenderer::mesh(std::string_view name, bool far) {
  auto& meshes = far ? m_far_meshes : m_meshes;
  if (auto it = meshes.find(name); it != meshes.end()) return &it->second;
  // A shape without a coarser version is the same mesh near and far: one copy, one batch.
  if (far && (name == "plane" || builtin_mesh_far(name) == builtin_mesh(name))) return mesh(name, false);
  static const Mesh grid = grid_plane(k_plane_cells);
  const Mesh* source = name == "plane" ? &grid : far ? builtin_mesh_far(name) : builtin_mesh(name);
  if (!source) {
    if (!m_warned[std::string(name)]) log::warn("render: unknown mesh '{}' is not drawn", name);
    m_warned[std::string(name)] = true;
    return nullptr;
  }
  struct Vertex {
    Vec3 position;
    Vec3 normal;
    glm::vec2 uv;
  };
  std::vector<Vertex> vertices;
  float radius = 0;
  for (std::size_t i = 0; i < source->positions.size(); ++i) {
    vertices.push_back({source->positions[i], source->normals[i], source->uvs[i]});
    radius = std::max(radius, glm::length(source->positions[i]));
  }
  GpuMesh m;
  m.index_count = static_cast<GLsizei>(source->indices.size());
  m.radius = radius;
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &m.ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(source->indices.size() * sizeof(std::uint32_t)),
               source->indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  for (GLuint loc = 3; loc <= 8; ++loc) {
    glEnableVertexAttribArray(loc);
    glVertexAttribDivisor(loc, 1);
  }
  glBindVertexArray(0);
  return &meshes.emplace(std::string(name), m).first->second;
}

GLuint SceneRenderer::texture(std::string_view name) {
  if (name.empty()) return 0;
  if (auto it = m_textures.find(name); it != m_textures.end()) return it->second;
  const TextureImage image = make_procedural_texture(name);
  if (image.size == 0) {
    log::warn("render: unknown texture '{}'; drawing plain colour", name);
    m_textures[std::string(name)] = 0;
    return 0;
  }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.size, image.size, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  // Bilinear within the nearer mip level: a software sampler pays for every tap, and anisotropic filtering
  // or a blend of two levels costs several times the rest of the pixel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  m_textures[std::string(name)] = t;
  return t;
}

void SceneRenderer::bind_instances(const GpuMesh& m, std::size_t first) {
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_instance_vbo);
  const std::size_t base = first * sizeof(Instance);
  for (GLuint col = 0; col < 4; ++col)
    glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, model) + col * sizeof(glm::vec4)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, color)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, tiling)));
}

void SceneRenderer::draw_sky(const glm::mat4& inverse_view_proj, const SkyLook& look, const Vec3& sun_dir,
                             const Vec3& cam) {
  glUseProgram(m_sky_program);
  glUniformMatrix4fv(uniform(m_sky_program, "u_inverse_view_proj"), 1, GL_FALSE, glm::value_ptr(inverse_view_proj));
  glUniform3fv(uniform(m_sky_program, "u_camera"), 1, glm::value_ptr(cam));
  glUniform3fv(uniform(m_sky_program, "u_zenith"), 1, glm::value_ptr(look.zenith));
  glUniform3fv(uniform(m_sky_program, "u_horizon"), 1, glm::value_ptr(look.horizon));
  glUniform3fv(uniform(m_sky_program, "u_ground"), 1, glm::value_ptr(look.ground));
  glUniform3fv(uniform(m_sky_program, "u_sun_dir"), 1, glm::value_ptr(sun_dir));
  glUniform1f(uniform(m_sky_program, "u_glow"), look.sun_glow);
  const GLboolean cull = glIsEnabled(GL_CULL_FACE);
  glDisable(GL_CULL_FACE);
  // Where nothing nearer was drawn; it writes the far depth, so that next frame finds every pixel behind.
  glDepthFunc(m_depth_flipped ? GL_GEQUAL : GL_LEQUAL);
  glBindVertexArray(m_sky_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthFunc(m_depth_flipped ? GL_GREATER : GL_LESS);
  if (cull) glEnable(GL_CULL_FACE);
  ++m_stats.draw_calls;
}

/** What gathering one frame's batches tests each object against, and where each batch already sits. */
struct SceneRenderer::Gathering {
  std::array<Plane, 6> frustum{};  // the camera's
  float pixels_per_radian = 0;     // of the picture's height
  glm::mat4 light_rot{1};          // from the world into the sun's view
  glm::vec3 shadow_centre{0};      // of the shadowed area, in the sun's view
  std::map<std::tuple<const GpuMesh*, GLuint, bool>, std::size_t> batch_index;
};

void SceneRenderer::prepare(const Engine& engine, int width, int height) {
  m_stats = {};
  m_frame = {};
  m_frame.width = width;
  m_frame.height = height;
  m_frame.look = engine.render_settings();
  Camera* camera = Camera::drawing(engine);
  if (!camera || width <= 0 || height <= 0) return;
  m_frame.camera = true;

  Gathering gathering;
  look_through(*camera, gathering);
  find_sun(engine);
  place_shadow_area(camera->transform().forward(), gathering);
  gather_batches(engine, gathering);
  order_batches();
  upload_instances();

  if (m_frame.shadows) draw_shadows();
  // The shadow map is drawn while the caller gets on with other work before `draw_world`.
  glFlush();
}

void SceneRenderer::look_through(const Camera& camera, Gathering& gathering) {
  const Transform& ct = camera.transform();
  const Vec3 cam_pos = ct.position();
  const glm::mat4 cam_world = glm::translate(glm::mat4(1), cam_pos) * glm::mat4_cast(ct.rotation());
  // The world has x right, y up and z forward; OpenGL's view space looks down -z, so z flips.
  const glm::mat4 view = glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::inverse(cam_world);
  const float near_plane = std::max(camera.near_clip_plane, 0.01f);
  const float far_plane = std::max(camera.far_clip_plane, near_plane + 0.1f);
  const float fov = std::clamp(camera.field_of_view, 1.0f, 179.0f);
  const float width = static_cast<float>(m_frame.width), height = static_cast<float>(m_frame.height);
  const glm::mat4 proj = glm::perspective(glm::radians(fov), width / height, near_plane, far_plane);
  const glm::mat4 view_proj = proj * view;
  gathering.frustum = frustum_planes(view_proj);
  gathering.pixels_per_radian = 0.5f * height / std::tan(0.5f * glm::radians(fov));
  m_frame.view_proj = view_proj;
  m_frame.inverse_view_proj = glm::inverse(view_proj);
  m_frame.camera_position = cam_pos;
  m_frame.camera_up = ct.up();
  m_frame.far_plane = far_plane;
  m_frame.background = rgb(camera.background);
}

void SceneRenderer::find_sun(const Engine& engine) {
  // Without a switched-on light, a sun from above and to one side.
  m_frame.sun_dir = glm::normalize(Vec3(0.45f, -0.77f, 0.45f));
  m_frame.sun_color = Vec3(1, 0.97f, 0.9f);
  m_frame.shadows = true;
  engine.for_each_object([&](GameObject& o) {
    if (!o.active_in_hierarchy()) return true;
    for (Light* l : o.get_components<Light>()) {
      if (!l->is_active_and_enabled()) continue;
      m_frame.sun_dir = glm::normalize(o.transform().forward());
      m_frame.sun_color = rgb(l->color) * l->intensity;
      m_frame.shadows = l->shadows;
      return false;
    }
    return true;
  });
}

void SceneRenderer::place_shadow_area(const Vec3& camera_forward, Gathering& gathering) {
  const Vec3& sun_dir = m_frame.sun_dir;
  const Vec3 up = std::abs(sun_dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const glm::mat4 light_rot = glm::lookAt(Vec3(0), sun_dir, up);
  glm::vec3 centre = glm::vec3(light_rot * glm::vec4(m_frame.camera_position + camera_forward * k_shadow_ahead, 1));
  // Whole texels only, so that shadow edges stand still while the camera moves.
  const float texel = 2 * k_shadow_half_extent / k_shadow_size;
  centre.x = std::floor(centre.x / texel) * texel;
  centre.y = std::floor(centre.y / texel) * texel;
  const glm::mat4 light_proj =
      glm::ortho(centre.x - k_shadow_half_extent, centre.x + k_shadow_half_extent, centre.y - k_shadow_half_extent,
                 centre.y + k_shadow_half_extent, -centre.z - k_shadow_depth, -centre.z + k_shadow_depth);
  m_frame.light_view_proj = light_proj * light_rot;
  gathering.light_rot = light_rot;
  gathering.shadow_centre = centre;
}

void SceneRenderer::gather_batches(const Engine& engine, Gathering& gathering) {
  // Last frame's batches stay, emptied, so that their storage is reused and their order carries over.
  for (Batch& b : m_batches) {
    b.visible.clear();
    b.casters.clear();
    b.largest = 0;
  }
  for (std::size_t i = 0; i < m_batches.size(); ++i)
    gathering.batch_index[{m_batches[i].mesh, m_batches[i].texture, m_batches[i].transparent}] = i;

  engine.for_each_object([&](GameObject& o) {
    if (o.active_in_hierarchy()) gather_object(o, gathering);
    return true;
  });
}

void SceneRenderer::gather_object(GameObject& o, Gathering& gathering) {
  const std::vector<MeshRenderer*> renderers = o.get_components<MeshRenderer>();
  if (renderers.empty()) return;
  const glm::mat4 model = o.transform().world_matrix();
  const float scale =
      std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
  const glm::vec3 c(model[3]);
  // Objects that cover only a few pixels are drawn with fewer vertices.
  const bool far =
      scale * k_unit_radius * gathering.pixels_per_radian < k_far_pixels * glm::distance(c, m_frame.camera_position);
  for (MeshRenderer* r : renderers) {
    if (!r->is_active_and_enabled()) continue;
    const GpuMesh* m = mesh(r->mesh, far);
    if (!m) continue;
    const GLuint tex = texture(r->texture);
    const bool transparent = r->color.a < 0.999f;
    if (!transparent && !m_frame.covered && r->mesh == "plane")
      m_frame.covered = plane_covers_view(m_frame.inverse_view_proj, model);
    Batch& b = batch(m, tex, transparent, gathering);
    const Instance inst{model, {r->color.r, r->color.g, r->color.b, r->color.a}, {r->tiling.x, r->tiling.y, 0, 0}};
    const float radius = m->radius * scale;
    if (sphere_visible(gathering.frustum, c, radius)) {
      b.visible.push_back(inst);
      b.largest = std::max(b.largest, radius);
    }
    if (m_frame.shadows && r->cast_shadows && !transparent) {
      const glm::vec3 lc = glm::vec3(gathering.light_rot * glm::vec4(c, 1)) - gathering.shadow_centre;
      if (std::abs(lc.x) <= k_shadow_half_extent + radius && std::abs(lc.y) <= k_shadow_half_extent + radius)
        b.casters.push_back(inst);
    }
  }
}

SceneRenderer::Batch& SceneRenderer::batch(const GpuMesh* mesh, GLuint texture, bool transparent,
                                           Gathering& gathering) {
  const auto key = std::make_tuple(mesh, texture, transparent);
  auto it = gathering.batch_index.find(key);
  if (it == gathering.batch_index.end()) {
    m_batches.push_back(Batch{mesh, texture, transparent, {}, {}, 0, 0});
    it = gathering.batch_index.emplace(key, m_batches.size() - 1).first;
  }
  return m_batches[it->second];
}

void SceneRenderer::order_batches() {
  // Opaque batches first, then the see-through ones over them. The opaque ones go from small to large: the
  // ground and other wide surfaces lie under the rest, so drawn last their hidden pixels fail the depth test
  // before any shading, which a software rasteriser would otherwise pay for in full.
  std::stable_sort(m_batches.begin(), m_batches.end(), [](const Batch& a, const Batch& b) {
    if (a.transparent != b.transparent) return b.transparent;
    return !a.transparent && a.largest < b.largest;
  });
}

void SceneRenderer::upload_instances() {
  m_upload.clear();
  for (Batch& b : m_batches) {
    b.visible_offset = m_upload.size();
    m_upload.insert(m_upload.end(), b.visible.begin(), b.visible.end());
    b.caster_offset = m_upload.size();
    m_upload.insert(m_upload.end(), b.casters.begin(), b.casters.end());
    m_stats.objects += b.visible.size();
  }
  glBindBuffer(GL_ARRAY_BUFFER, m_instance_vbo);
  if (m_upload.size() > m_instance_capacity) m_instance_capacity = std::max<std::size_t>(m_upload.size() * 3 / 2, 256);
  // A fresh store each frame, so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instance_capacity * sizeof(Instance)), nullptr,
               GL_STREAM_DRAW);
  if (!m_upload.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_upload.size() * sizeof(Instance)), m_upload.data());
}

void SceneRenderer::draw_shadows() {
  glBindFramebuffer(GL_FRAMEBUFFER, m_shadow.fbo);
  glViewport(0, 0, k_shadow_size, k_shadow_size);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Only the faces turned away from the sun go into the map: a closed mesh casts the same shadow from its
  // far side, with less acne on its lit faces, and the ground and the other wide surfaces lit from above
  // (one-sided planes) put nothing in it. Filling the whole map with the ground cost more than the
  // objects' shadows on a software rasteriser. Outward faces turn counter-clockwise in the sun's view,
  // which has no mirror in it.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(m_shadow_program);
  glUniformMatrix4fv(uniform(m_shadow_program, "u_light_view_proj"), 1, GL_FALSE,
                     glm::value_ptr(m_frame.light_view_proj));
  for (const Batch& b : m_batches) {
    if (b.casters.empty()) continue;
    bind_instances(*b.mesh, b.caster_offset);
    glDrawElementsInstanced(GL_TRIANGLES, b.mesh->index_count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.casters.size()));
    ++m_stats.draw_calls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::draw_world() {
  glViewport(0, 0, std::max(m_frame.width, 0), std::max(m_frame.height, 0));
  if (!m_frame.camera) {
    glClearColor(0.08f, 0.08f, 0.09f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_depth_kept = false;
    return;
  }
  const RenderSettings& settings = m_frame.look;
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);

  const std::optional<SkyLook> sky = sky_of(settings);
  clear_picture(sky.has_value() || m_frame.covered);
  set_world_uniforms(settings, sky);
  draw_batches(sky);

  // The default depth state again, for whatever draws after the world.
  glDepthRange(0.0, 1.0);
  glDepthFunc(GL_LESS);
  glClearDepth(1.0);
  glBindVertexArray(0);
  glUseProgram(0);
}

std::optional<SkyLook> SceneRenderer::sky_of(const RenderSettings& settings) {
  if (settings.skybox.empty()) return std::nullopt;
  bool known = true;
  const SkyLook look = sky_look(settings.skybox, &known);
  if (!known && !m_warned["sky:" + settings.skybox]) {
    m_warned["sky:" + settings.skybox] = true;
    log::warn("render: unknown skybox '{}'; drawing the day sky", settings.skybox);
  }
  return look;
}

void SceneRenderer::clear_picture(bool every_pixel) {
  // A sky covers every pixel the world leaves empty, so only the depth needs clearing then; and where the
  // ground fills the whole view (a camera looking down on a level) neither the sky nor the background
  // colour shows, and the sky's pass, which tests every pixel, is left out.
  //
  // Nor is the depth cleared when every pixel was drawn last frame: frames take the two halves of the
  // depth range in turn, the near half counting up from 0 and the next frame's counting down from 1, so
  // what the last frame left lies behind everything this frame draws. Clearing millions of bytes on every
  // frame is a fair share of a software rasteriser's work.
  const glm::ivec2 size(m_frame.width, m_frame.height);
  const bool keep_depth = every_pixel && m_depth_kept && m_depth_size == size;
  m_depth_flipped = !m_depth_flipped;
  glDepthRange(m_depth_flipped ? 1.0 : 0.0, 0.5);
  glDepthFunc(m_depth_flipped ? GL_GREATER : GL_LESS);
  const Vec3& background = m_frame.background;
  glClearColor(background.r, background.g, background.b, 1);
  glClearDepth(m_depth_flipped ? 0.0 : 1.0);
  const GLbitfield clear = (every_pixel ? 0 : GL_COLOR_BUFFER_BIT) | (keep_depth ? 0 : GL_DEPTH_BUFFER_BIT);
  if (clear) glClear(clear);
  m_depth_kept = every_pixel;
  m_depth_size = size;
}

void SceneRenderer::set_world_uniforms(const RenderSettings& settings, const std::optional<SkyLook>& sky) {
  const Vec3 ambient = rgb(settings.ambient);
  const Vec3 fog_color = rgb(settings.fog_color);
  // What the far end of the view fades into: the fog, else the sky's horizon, else the background.
  const Vec3 far_color = settings.fog ? fog_color : (sky ? sky->horizon : m_frame.background);
  for (const GLuint program : m_mesh_programs[m_frame.shadows ? 1 : 0]) {
    glUseProgram(program);
    glUniformMatrix4fv(uniform(program, "u_view_proj"), 1, GL_FALSE, glm::value_ptr(m_frame.view_proj));
    glUniformMatrix4fv(uniform(program, "u_light_view_proj"), 1, GL_FALSE, glm::value_ptr(m_frame.light_view_proj));
    glUniform3fv(uniform(program, "u_sun_dir"), 1, glm::value_ptr(m_frame.sun_dir));
    glUniform3fv(uniform(program, "u_sun_color"), 1, glm::value_ptr(m_frame.sun_color));
    glUniform3fv(uniform(program, "u_ambient"), 1, glm::value_ptr(ambient));
    glUniform3fv(uniform(program, "u_camera"), 1, glm::value_ptr(m_frame.camera_position));
    glUniform3fv(uniform(program, "u_fog_color"), 1, glm::value_ptr(fog_color));
    glUniform1f(uniform(program, "u_fog_density"), settings.fog ? settings.fog_density : 0.0f);
    glUniform3fv(uniform(program, "u_far_color"), 1, glm::value_ptr(far_color));
    glUniform1f(uniform(program, "u_far"), m_frame.far_plane);
    glUniform1i(uniform(program, "u_texture"), 0);
    glUniform1i(uniform(program, "u_shadow_map"), 1);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, m_shadow.map);
  glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::draw_batches(const std::optional<SkyLook>& sky) {
  // The z flip of the view mirrors the picture, so faces wound outward turn clockwise on screen.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  bool sky_drawn = !sky || m_frame.covered;
  const GLuint* programs = m_mesh_programs[m_frame.shadows ? 1 : 0];
  GLuint current = 0;
  for (const Batch& b : m_batches) {
    if (b.visible.empty()) continue;
    if (b.transparent && !sky_drawn) {
      // The sky goes behind see-through objects, which write no depth.
      draw_sky(m_frame.inverse_view_proj, *sky, m_frame.sun_dir, m_frame.camera_position);
      sky_drawn = true;
      current = 0;
    }
    if (const GLuint program = programs[b.texture ? 1 : 0]; program != current) {
      glUseProgram(program);
      current = program;
    }
    if (b.transparent) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    glBindTexture(GL_TEXTURE_2D, b.texture);
    bind_instances(*b.mesh, b.visible_offset);
    glDrawElementsInstanced(GL_TRIANGLES, b.mesh->index_count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.visible.size()));
    ++m_stats.draw_calls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);

  if (!sky_drawn) draw_sky(m_frame.inverse_view_proj, *sky, m_frame.sun_dir, m_frame.camera_position);
}

}  // namespace lp::render
