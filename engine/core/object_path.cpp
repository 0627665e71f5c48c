/*
 * Fits the generic path walk to GameObject: a small adapter supplies children, names and rule 4,
 * and the two lookups differ only in whether they start at an object or at a root list.
 */
#include "engine/core/object_path.hpp"

#include "engine/core/game_object.hpp"

namespace lp {
namespace {

// The objects of the world, or of a detached tree: a null parent stands for `roots`.
struct ObjectTree {
  const std::vector<std::unique_ptr<GameObject>>* roots;
  bool active_only;

  const std::vector<std::unique_ptr<GameObject>>& below(const GameObject* parent) const {
    return parent ? parent->children() : *roots;
  }
  std::size_t count(const GameObject* parent) const { return below(parent).size(); }
  GameObject* child(const GameObject* parent, std::size_t i) const { return below(parent)[i].get(); }
  static std::string_view name(const GameObject& o) { return o.name(); }
  // Tested per object; the walk never descends into a rejected one, which also rules out
  // everything below it.
  bool counts(const GameObject& o) const { return !o.destroy_pending() && (!active_only || o.active_in_hierarchy()); }
};

}  // namespace

GameObject* find_path(const GameObject& from, std::string_view path, const PathOptions& options) {
  // Null roots are fine here: starting from an object, the walk never asks for a null parent's
  // children.
  const ObjectTree tree{nullptr, options.active_only};
  // The cast is needed because a path without names returns `from` itself.
  return object_path::walk(tree, const_cast<GameObject*>(&from), path, options.start);
}

GameObject* find_path(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view path,
                      const PathOptions& options) {
  const ObjectTree tree{&roots, options.active_only};
  return object_path::walk<GameObject>(tree, nullptr, path, options.start);
}

std::string_view first_path_name(std::string_view path) { return object_path::next_name(path, 0).first; }

}  // namespace lp
