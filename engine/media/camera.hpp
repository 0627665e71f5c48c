#pragma once
// Cameras, flat sprites in the world, and the scene-wide look (skybox, ambient light, fog) that the window
// build renders with and the game may switch.

#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

namespace lp {

class Camera : public Behaviour {
 public:
  /** Vertical field of view in degrees. */
  float field_of_view = 60;
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000;
  /** Of several cameras switched on, the higher depth draws later (on top). */
  float depth = 0;
  Color background{0.19f, 0.30f, 0.47f, 1};

  /** The first switched-on camera, in scene order, on an object tagged "MainCamera"; null when none. */
  static Camera* main();
  bool is_main() const { return main() == this; }
};

class SpriteRenderer : public Behaviour {
 public:
  std::string sprite;
  Color color{1, 1, 1, 1};
};

/** The look of the scene. One holder for the run: the scene loader resets it and applies the scene's own
 *  values; game code may switch them at any time (a mode with another skybox). */
struct RenderSettings {
  /** The skybox material's name; "" for the camera's plain background. */
  std::string skybox;
  Color ambient{0.2f, 0.2f, 0.2f, 1};
  bool fog = false;
  Color fog_color{0.5f, 0.5f, 0.5f, 1};
  float fog_density = 0.01f;

  void reset() { *this = RenderSettings(); }
};

/** The render settings of the current scene. */
RenderSettings& render_settings();

}  // namespace lp
