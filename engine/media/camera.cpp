#include "engine/media/camera.hpp"

#include "engine/core/engine.hpp"

namespace lp {

Camera* Camera::main() {
  if (!Engine::exists()) return nullptr;
  for (GameObject* o : Engine::current().find_all_with_tag("MainCamera"))
    for (Camera* c : o->get_components<Camera>())
      if (c->is_active_and_enabled()) return c;
  return nullptr;
}

}  // namespace lp
