#pragma once
// What the window build draws of the 3D world: built-in meshes with a colour or a procedural texture, and
// the sun that lights them. Headless runs keep the components (scripts read their fields) and draw nothing.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

namespace lp {

/** Draws one built-in mesh (see builtin_mesh) on its object, scaled by the object's transform. */
class MeshRenderer : public Behaviour {
 public:
  /** A built-in mesh name: "box", "cylinder", "sphere", "capsule", "plane", "wedge". */
  std::string mesh = "box";
  /** Multiplies the texture; alone when there is no texture. */
  Color color{1, 1, 1, 1};
  /** A procedural texture (see procedural_texture_names); "" for plain colour. */
  std::string texture;
  /** How often the texture repeats across the mesh's 0..1 texture coordinates (x, y; z unused). */
  Vec3 tiling{1, 1, 0};
  bool cast_shadows = true;
};

/** The sun: a directional light shining along its object's forward axis. The first switched-on one lights
 *  the scene; without one the renderer uses a sun from the south-west at 50 degrees. */
class Light : public Behaviour {
 public:
  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1;
  bool shadows = true;
};

/** The look of its scene, written into its engine's render settings when it is switched on: a scene file's way to pick
 *  its sky, ambient light and fog. */
class SceneLook : public Behaviour {
 public:
  std::string skybox = "day";
  Color ambient{0.42f, 0.45f, 0.5f, 1};
  bool fog = false;
  Color fog_color{0.7f, 0.78f, 0.86f, 1};
  float fog_density = 0.004f;

  void on_enable() override;
};

/** "asphalt", "grass", "markings" (asphalt with white lane lines), "stripes" (yellow and black hazard
 *  stripes), "concrete", "checker". */
const std::vector<std::string_view>& procedural_texture_names();
bool is_procedural_texture(std::string_view name);

}  // namespace lp
