/*
 * Keeps the list of procedural texture names and its lookup, and copies a scene's look into the
 * engine's render settings when the component is enabled.
 */
#include "engine/media/mesh_renderer.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace lp {

const std::vector<std::string_view>& procedural_texture_names() {
  static const std::vector<std::string_view> names{"asphalt", "grass", "markings", "stripes", "concrete", "checker"};
  return names;
}

// Overwrites all five settings with copies, so a field changed later has no effect until this runs
// again, and of several looks the last one enabled wins.
void SceneLook::on_enable() {
  RenderSettings& r = game_object().engine()->render_settings();
  r.skybox = skybox;
  r.ambient = ambient;
  r.fog = fog;
  r.fog_color = fog_color;
  r.fog_density = fog_density;
}

// The match is exact, case included, and the empty name is not in the list.
bool is_procedural_texture(std::string_view name) {
  const auto& names = procedural_texture_names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace lp
