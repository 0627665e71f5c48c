/*
 * Records how each scene load ended, as the scene manager reports it, and words the failures for
 * the user. Outcomes are only ever appended, so a count taken before a load marks where its
 * outcome can first appear.
 */
#include "app/scene_loads.hpp"

#include <fmt/format.h>

namespace liftpark_app {

std::string SceneLoads::Outcome::errors_text() const {
  if (errors.empty()) return "(no errors)";
  return fmt::format("({} error{}): {}", errors.size(), errors.size() == 1 ? "" : "s", errors.front());
}

// The manager calls back into this object until the destructor removes it, so the manager has to
// outlive it.
SceneLoads::SceneLoads(lp::SceneManager& scenes) : m_scenes(scenes) { m_scenes.add_listener(*this); }

SceneLoads::~SceneLoads() { m_scenes.remove_listener(*this); }

// Searches from the newest back. The pointer leads into m_outcomes and is good only until the next
// outcome arrives.
const SceneLoads::Outcome* SceneLoads::last_of(std::string_view scene, std::size_t from) const {
  for (std::size_t i = m_outcomes.size(); i > from; --i)
    if (m_outcomes[i - 1].scene == scene) return &m_outcomes[i - 1];
  return nullptr;
}

// The empty error list is what marks a success.
void SceneLoads::scene_loaded(const std::string& scene) { m_outcomes.push_back({scene, {}}); }

void SceneLoads::scene_load_failed(const std::string& scene, const std::vector<std::string>& errors) {
  m_outcomes.push_back({scene, errors});
}

std::string start_scene_problem(const SceneLoads& loads, std::string_view start) {
  const SceneLoads::Outcome* outcome = loads.last_of(start);
  if (outcome && outcome->loaded()) return "";
  if (outcome) return fmt::format("the start scene '{}' did not load {}", start, outcome->errors_text());
  return fmt::format("the start scene '{}' could not be loaded (see the log above)", start);
}

std::string load_failure_text(const SceneLoads::Outcome& failed) {
  return fmt::format("scene '{}' did not load {}", failed.scene, failed.errors_text());
}

}  // namespace liftpark_app
