#pragma once
// Object paths: how a text such as "Canvas/Dialogs/success" names an object. Every lookup that takes a path
// resolves it here (Engine::find, GameObject::find_child, the scene files' references and overrides), so the
// rules are these, and only these:
//
//  1. Names. A path is object names joined by '/', each matched exactly against an object's name. Empty
//     names and "." are skipped: "a//b", "a/b/", "./a/b" and "/a/b" all say what "a/b" says.
//  2. No names. A path without a name ("", "/", ".") names the object it is looked up from; looked up from
//     the root objects, it names nothing.
//  3. Where the first name is looked for. From an object: among its children, and each further name among
//     the children of the one before. From the roots, as `PathStart` says: among the root objects (Root),
//     among all objects at any depth (Anywhere), or among the roots and, only when that finds nothing, among
//     all objects (RootThenAnywhere). The names after the first always go down one level each.
//  4. Which objects count. An object being destroyed, and everything below it, never does. An object that is
//     inactive in the hierarchy counts unless `active_only` is set.
//  5. Order. Roots and children in their order, depth first, and the first object that the whole path
//     leads to wins. Siblings may share a name: each is tried in turn, so an inactive "Spot", or a "Spot"
//     without the child asked for, does not hide a later "Spot" that leads on.
//
// The walk uses no recursion, so a tree of any depth is safe to search.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace lp {

class GameObject;

enum class PathStart { Root, Anywhere, RootThenAnywhere };

struct PathOptions {
  bool active_only = false;           // rule 4
  PathStart start = PathStart::Root;  // rule 3, for lookups from the roots
};

/** The object `path` names below `from` (rules 1, 2, 3, 5); `options.start` plays no part. */
GameObject* find_path(const GameObject& from, std::string_view path, const PathOptions& options = {});
/** The object `path` names among `roots` and the objects below them. */
GameObject* find_path(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view path,
                      const PathOptions& options = {});

/** The first name of `path` by rule 1; empty when it has none. */
std::string_view first_path_name(std::string_view path);

// ---- the walk, for any tree ----

namespace object_path {

/** The name of `path` that starts at or after `pos` by rule 1 (empty: none left), and where the rest starts. */
inline std::pair<std::string_view, std::size_t> next_name(std::string_view path, std::size_t pos) {
  while (pos < path.size()) {
    const std::size_t slash = std::min(path.find('/', pos), path.size());
    const std::string_view name = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (!name.empty() && name != ".") return {name, pos};
  }
  return {{}, path.size()};
}

/**
 * Rules 2, 3 and 5 over a tree that `Tree` describes; rule 4 is its `counts`:
 *   std::size_t count(Node* parent): how many children (a null parent: the roots)
 *   Node* child(Node* parent, std::size_t i)
 *   std::string_view name(const Node& node)
 *   bool counts(const Node& node)
 * `from` null: the lookup starts at the roots, as `start` says.
 */
template <class Node, class Tree>
Node* walk(const Tree& tree, Node* from, std::string_view path, PathStart start) {
  // Down from `parent` along the names from `pos` on, trying every sibling of a name in turn.
  auto down = [&](Node* parent, std::size_t pos) -> Node* {
    const auto [first, rest] = next_name(path, pos);
    if (first.empty()) return parent;
    struct Level {
      Node* parent;
      std::size_t index;
      std::string_view name;
      std::size_t rest;
    };
    std::vector<Level> levels{{parent, 0, first, rest}};
    while (!levels.empty()) {
      Level& at = levels.back();
      if (at.index == tree.count(at.parent)) {
        levels.pop_back();
        continue;
      }
      Node* c = tree.child(at.parent, at.index++);
      if (!tree.counts(*c) || tree.name(*c) != at.name) continue;
      const auto [name, after] = next_name(path, at.rest);
      if (name.empty()) return c;
      levels.push_back({c, 0, name, after});
    }
    return nullptr;
  };
  // Every object that counts, depth first, for one that bears the first name and leads on.
  auto anywhere = [&]() -> Node* {
    const auto [first, rest] = next_name(path, 0);
    if (first.empty()) return nullptr;
    std::vector<std::pair<Node*, std::size_t>> stack{{nullptr, 0}};
    while (!stack.empty()) {
      auto& [parent, index] = stack.back();
      if (index == tree.count(parent)) {
        stack.pop_back();
        continue;
      }
      Node* c = tree.child(parent, index++);
      if (!tree.counts(*c)) continue;
      if (tree.name(*c) == first)
        if (Node* hit = down(c, rest)) return hit;
      stack.push_back({c, 0});
    }
    return nullptr;
  };
  if (from) return down(from, 0);
  switch (start) {
    case PathStart::Root:
      return down(nullptr, 0);
    case PathStart::Anywhere:
      return anywhere();
    case PathStart::RootThenAnywhere:
      if (Node* hit = down(nullptr, 0)) return hit;
      return anywhere();
  }
  return nullptr;
}

}  // namespace object_path
}  // namespace lp
