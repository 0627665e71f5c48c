#pragma once
// The look of the loaded scene: sky, ambient light and fog. The engine holds one, back to these defaults
// whenever a scene load completes; the scene's own look (a SceneLook in its file) sets it when switched on,
// and game code may change it at any time (a mode with another skybox).

#include <string>

#include "engine/core/math.hpp"

namespace lp {

struct RenderSettings {
  /** The skybox material's name; "" for the camera's plain background. */
  std::string skybox;
  Color ambient{0.2f, 0.2f, 0.2f, 1};
  bool fog = false;
  Color fog_color{0.5f, 0.5f, 0.5f, 1};
  float fog_density = 0.01f;

  void reset() { *this = RenderSettings(); }
};

}  // namespace lp
