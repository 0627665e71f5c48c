#pragma once
// Cameras and flat sprites in the world. The scene-wide look (skybox, ambient light, fog) is the engine's
// render settings.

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

}  // namespace lp
