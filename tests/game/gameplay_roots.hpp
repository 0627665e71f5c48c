#pragma once
// The gameplay scene built from the game's content, as the content check sees it: built, not played. Test
// programs that include this define LP_CONTENT_DIR and link the game, so every class the scene names is known.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/scene_file.hpp"
#include "game/gameplay/content_checks.hpp"

namespace liftpark::test {

using Roots = std::vector<std::unique_ptr<lp::GameObject>>;

/** Builds the gameplay scene into `roots` (emptied first); the load errors, none when it is sound. */
inline std::vector<std::string> build_gameplay_roots(Roots& roots) {
  lp::SceneFiles files(LP_CONTENT_DIR, lp::Registry::global());
  std::vector<std::string> errors;
  roots.clear();
  files.build(k_gameplay_scene, roots, errors);
  return errors;
}

/** The object `path` names from the roots; a missing one throws, naming the path. */
inline lp::GameObject& find(const Roots& roots, const std::string& path) {
  if (lp::GameObject* o = lp::find_path(roots, path)) return *o;
  throw std::runtime_error("no object " + path);
}

}  // namespace liftpark::test
