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

Camera* Camera::drawing(const Engine& engine) {
  Camera* best = nullptr;
  engine.for_each_object([&](GameObject& o) {
    if (!o.active_in_hierarchy()) return true;
    for (Camera* c : o.get_components<Camera>()) {
      if (!c->is_active_and_enabled()) continue;
      // Only a higher depth takes over from the first one found; an equal one only if it is the main camera.
      if (!best || c->depth > best->depth || (c->depth == best->depth && c->is_main() && !best->is_main())) best = c;
    }
    return true;
  });
  return best;
}

Camera* Camera::drawing() { return Engine::exists() ? drawing(Engine::current()) : nullptr; }

}  // namespace lp
