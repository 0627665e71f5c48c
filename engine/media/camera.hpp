#pragma once
// Cameras and flat sprites in the world. The scene-wide look (skybox, ambient light, fog) is the engine's
// render settings.

#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

namespace lp {

class Engine;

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

  /** The camera the window shows: of the switched-on cameras on active objects, the one of highest depth;
   *  of several that share it, the main camera, else the first in scene order. Null when none is on. */
  static Camera* drawing(const Engine& engine);
  static Camera* drawing();
  bool is_drawing() const { return drawing() == this; }
};

class SpriteRenderer : public Behaviour {
 public:
  std::string sprite;
  Color color{1, 1, 1, 1};
};

}  // namespace lp
