/*
 * Reads the build list and turns scene names into detached objects, with failures handed back as
 * lines of text appended to the caller's list. The full check takes its names from the build list
 * and sends each through the same build call that loads a single scene. Both results are all or
 * nothing: one error leaves the names or the objects empty.
 */
#include "engine/data/scene_file.hpp"

#include <unordered_map>
#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/data/json_file.hpp"
#include "engine/data/scene_builder.hpp"

namespace fs = std::filesystem;

namespace lp {

SceneFiles::SceneFiles(fs::path content_dir, const Registry& registry)
    : m_dir(std::move(content_dir)), m_registry(registry) {}

std::vector<std::string> SceneFiles::read_build_list(std::vector<std::string>& errors) const {
  const fs::path path = m_dir / "build_list.json";
  const std::string file = path.string();
  try {
    JsonFile p = read_json_file(path);
    if (!p.json) {
      errors.push_back(p.missing ? file + ": no build list" : p.error);
      return {};
    }
    const Json j = *p.json;
    if (!j.is_array()) {
      errors.push_back(file + ": the build list is a list of scene names, not " + shown(j));
      return {};
    }
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> seen;
    std::size_t wrong = 0;
    // Counts past the cap without listing: 130 wrong entries give 100 lines, then one line for the
    // other 30.
    auto bad = [&](std::size_t i, const std::string& message) {
      if (++wrong <= k_max_errors_per_file) errors.push_back(file + ": entry " + std::to_string(i) + ": " + message);
    };
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_string() || !safe_name(j[i].str())) {
        bad(i, shown(j[i]) + " is not a scene name");
        continue;
      }
      const std::string& name = j[i].str();
      // A repeat leaves the first index in place, so in ["A", "B", "A"] entry 2 is reported as
      // already entry 0.
      if (auto [it, fresh] = seen.emplace(name, i); !fresh) {
        bad(i, "scene '" + shortened(name) + "' is already entry " + std::to_string(it->second));
        continue;
      }
      names.push_back(name);
    }
    if (wrong > k_max_errors_per_file)
      errors.push_back(more_errors_line(file, wrong - k_max_errors_per_file));
    // Position in the list is the build index, so dropping just the bad entries would shift every
    // later scene.
    if (wrong > 0) return {};
    return names;
  } catch (const std::exception& e) {
    errors.push_back(file + ": " + e.what());
    return {};
  }
}

void SceneFiles::build(std::string_view scene, std::vector<std::unique_ptr<GameObject>>& roots,
                       std::vector<std::string>& errors) {
  roots.clear();
  // The builder judges success by its own errors, not by whatever the caller had collected before.
  std::vector<std::string> mine;
  try {
    build_scene(m_dir, m_registry, scene, roots, mine);
  } catch (const std::exception& e) {
    // A throw can come after some roots were added.
    roots.clear();
    mine.push_back((m_dir / "scenes" / (std::string(scene) + ".json")).string() + ": " + e.what());
  } catch (...) {
    roots.clear();
    mine.push_back((m_dir / "scenes" / (std::string(scene) + ".json")).string() + ": unexpected failure");
  }
  if (!mine.empty()) roots.clear();
  errors.insert(errors.end(), mine.begin(), mine.end());
}

std::vector<std::string> SceneFiles::check_all() {
  std::vector<std::string> errors;
  const std::vector<std::string> names = read_build_list(errors);
  for (const std::string& name : names) {
    // Scoped to the loop, so one scene's objects are destroyed before the next is built.
    std::vector<std::unique_ptr<GameObject>> roots;
    build(name, roots, errors);
  }
  return errors;
}

}  // namespace lp
