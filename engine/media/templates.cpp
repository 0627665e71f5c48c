#include "engine/media/templates.hpp"

#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace lp {

namespace {

// The copies each prefab has given, per engine, so that a script can count the live ones.
class TemplateCopies final : public EngineSystem {
 public:
  explicit TemplateCopies(Engine&) {}

  void add(const std::string& prefab, GameObject& copy) {
    std::vector<Ref<GameObject>>& list = m_copies[prefab];
    // Dead handles go when the prefab gives its next copy, so that the list stays as long as the live ones.
    std::erase_if(list, [](const Ref<GameObject>& r) { return !r.get(); });
    list.emplace_back(&copy);
  }

  std::size_t live(std::string_view prefab) const {
    const auto it = m_copies.find(prefab);
    if (it == m_copies.end()) return 0;
    std::size_t n = 0;
    for (const Ref<GameObject>& r : it->second)
      if (const GameObject* o = r.get(); o && !o->destroy_pending()) ++n;
    return n;
  }

 private:
  std::map<std::string, std::vector<Ref<GameObject>>, std::less<>> m_copies;
};

}  // namespace

GameObject* instantiate(Engine& engine, const Template& tpl, const Vec3& position, const Quat& rotation) {
  if (!tpl.is_set()) {
    log::warn("instantiate: the template{} is not set; no copy made",
              tpl.prefab.empty() ? std::string() : " '" + tpl.prefab + "'");
    return nullptr;
  }
  // A copy that fails is logged once by the engine, naming the prefab's root.
  GameObject* copy = engine.instantiate(*tpl.prototype, position, rotation);
  if (!copy) return nullptr;
  // The prefab's root may be saved switched off; a copy is made to be seen.
  copy->set_active(true);
  engine.add_system<TemplateCopies>().add(tpl.prefab, *copy);
  return copy;
}

GameObject* instantiate(const Behaviour& caller, const Template& tpl, const Vec3& position, const Quat& rotation) {
  Engine* engine = caller.game_object().engine();
  if (!engine) {
    log::warn("instantiate: '{}' is not in a running scene; no copy of template '{}' made", caller.game_object().path(),
              tpl.prefab);
    return nullptr;
  }
  return instantiate(*engine, tpl, position, rotation);
}

GameObject* instantiate(const Behaviour& caller, const Template& tpl, const Vec3& position, const Vec3& euler_degrees) {
  return instantiate(caller, tpl, position, euler_to_quat(euler_degrees));
}

std::size_t live_copies(const Engine& engine, std::string_view prefab) {
  const TemplateCopies* copies = engine.system<TemplateCopies>();
  return copies ? copies->live(prefab) : 0;
}

void Lifetime::on_update() {
  m_age += game_object().engine()->clock().delta();
  if (m_age >= seconds - Clock::k_epsilon) game_object().engine()->destroy(game_object());
}

}  // namespace lp
