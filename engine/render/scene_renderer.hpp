#pragma once
// Draws the 3D world as the drawing camera sees it (Camera::drawing): every switched-on MeshRenderer, batched by mesh
// and material and drawn instanced; one sun with a shadow map; ambient light; fog that thickens toward the far clip
// plane; and the sky the render settings name. Needs a current OpenGL 3.3 core context.

#include <epoxy/gl.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/render_settings.hpp"

namespace lp {
class Camera;
class Engine;
class GameObject;
struct Mesh;
struct RenderSettings;
}  // namespace lp

namespace lp::render {

/** The colours of a named sky: zenith, horizon (also the colour distant objects fade into) and ground. */
struct SkyLook {
  Vec3 zenith;
  Vec3 horizon;
  Vec3 ground;
  float sun_glow;
};

/** "day" (clear blue), "dusk" (orange horizon, deep blue zenith), "overcast" (flat grey). A name that is
 *  none of these reads as "day"; `known` (when given) tells which it was. */
SkyLook sky_look(std::string_view name, bool* known = nullptr);

/** Whether the one-sided unit "plane" placed by `plane_model` (up-facing, 1 x 1 before scaling) covers every
 *  pixel of the view whose clip space `inverse_view_proj` undoes: all four corner rays of the view meet its
 *  face between the near and the far clip plane. The part of a plane inside the view is convex, so the
 *  corners settle it; edge cases answer no. */
bool plane_covers_view(const glm::mat4& inverse_view_proj, const glm::mat4& plane_model);

struct SceneStats {
  std::size_t objects = 0;     ///< mesh renderers drawn in the main pass (after culling)
  std::size_t draw_calls = 0;  ///< main and shadow passes together
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /** Draws `engine`'s world into the bound framebuffer of `width` x `height` pixels, in two halves so that
   *  the caller can do other work while the shadow map is being drawn: `prepare` gathers what is seen, sends
   *  it to the driver and draws the shadow map; `draw_world` draws the picture. Without a camera switched on the
   *  frame is cleared to a dark grey. */
  void prepare(const Engine& engine, int width, int height);
  void draw_world();
  const SceneStats& stats() const { return m_stats; }
  /** Whether the prepared frame looks through a camera, and that camera's view and projection. */
  bool has_camera() const { return m_frame.camera; }
  const glm::mat4& view_proj() const { return m_frame.view_proj; }
  /** The camera's up axis in the world, for what faces it. */
  const Vec3& camera_up() const { return m_frame.camera_up; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei index_count = 0;
    float radius = 0;  // of the bounding sphere around the origin
  };
  struct Instance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 tiling;
  };
  struct Batch {
    const GpuMesh* mesh = nullptr;
    GLuint texture = 0;  // 0: a plain colour
    bool transparent = false;
    std::vector<Instance> visible;
    std::vector<Instance> casters;
    std::size_t visible_offset = 0, caster_offset = 0;  // in instances, within the frame's buffer
    float largest = 0;                                  // the largest visible instance's bounding radius
  };
  struct ShadowMap {
    GLuint map = 0, fbo = 0;
  };
  /** What `prepare` worked out for `draw_world`. */
  struct Frame {
    int width = 0, height = 0;
    bool camera = false;
    bool shadows = false;
    bool covered = false;  // an opaque plane fills the whole view: no sky or background shows
    glm::mat4 view_proj{1}, inverse_view_proj{1}, light_view_proj{1};
    Vec3 camera_position{0}, camera_up{0, 1, 0}, sun_dir{0, -1, 0}, sun_color{1}, background{0};
    float far_plane = 1;
    RenderSettings look;  // the engine's, as it was when the frame was prepared
  };

  struct Gathering;

  const GpuMesh* mesh(std::string_view name, bool far);
  GLuint texture(std::string_view name);
  void bind_instances(const GpuMesh& mesh, std::size_t first);
  static ShadowMap make_shadow_map();

  // The steps of `prepare`, in order.
  /** The camera's view and projection, and the frustum and pixel scale that gathering tests against. */
  void look_through(const Camera& camera, Gathering& gathering);
  /** The first switched-on light's direction, colour and shadows, or a default sun. */
  void find_sun(const Engine& engine);
  /** The area the shadow map covers, ahead of the camera and in whole texels. */
  void place_shadow_area(const Vec3& camera_forward, Gathering& gathering);
  /** Every switched-on mesh renderer into its batch: the seen ones to draw, those in the shadowed area to
   *  cast. */
  void gather_batches(const Engine& engine, Gathering& gathering);
  void gather_object(GameObject& object, Gathering& gathering);
  Batch& batch(const GpuMesh* mesh, GLuint texture, bool transparent, Gathering& gathering);
  void order_batches();
  /** The frame's instances into one buffer, each batch's seen ones and then its casters. */
  void upload_instances();
  void draw_shadows();

  // The steps of `draw_world`, in order.
  /** The sky the settings name, or none; an unknown name is warned about once and drawn as "day". */
  std::optional<SkyLook> sky_of(const RenderSettings& settings);
  /** This frame's half of the depth range, and the clear it still needs when `every_pixel` will be drawn. */
  void clear_picture(bool every_pixel);
  void set_world_uniforms(const RenderSettings& settings, const std::optional<SkyLook>& sky);
  /** The batches, opaque then see-through, with the sky behind the see-through ones. */
  void draw_batches(const std::optional<SkyLook>& sky);
  void draw_sky(const glm::mat4& inverse_view_proj, const SkyLook& look, const Vec3& sun_dir, const Vec3& cam);

  std::map<std::string, GpuMesh, std::less<>> m_meshes, m_far_meshes;
  std::map<std::string, GLuint, std::less<>> m_textures;
  std::map<std::string, bool, std::less<>> m_warned;
  std::vector<Batch> m_batches;
  std::vector<Instance> m_upload;
  GLuint m_instance_vbo = 0;
  std::size_t m_instance_capacity = 0;
  GLuint m_mesh_programs[2][2] = {};  // [shadowed][textured]
  GLuint m_shadow_program = 0, m_sky_program = 0;
  GLuint m_sky_vao = 0;
  ShadowMap m_shadow;
  Frame m_frame;
  SceneStats m_stats;
  // The depth buffer between frames: whether every pixel was drawn into the half of the range given by
  // `m_depth_flipped`, and at what size.
  bool m_depth_kept = false;
  bool m_depth_flipped = false;
  glm::ivec2 m_depth_size{0};
};

}  // namespace lp::render
