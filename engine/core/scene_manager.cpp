/*
 * Checks each scene request against the build list and notes the accepted one in m_pending,
 * leaving the current scene alone; the relative form goes through the index form. The raise
 * functions carry the outcome of a load to the listeners through one shared loop, which copes with
 * listeners that throw a std::exception or change the list meanwhile.
 */
#include "engine/core/scene_manager.hpp"

#include <algorithm>
#include <exception>

#include "engine/platform/log.hpp"

namespace lp {

// Takes the first match: the later place of a name listed twice is never returned.
int SceneManager::build_index_of(std::string_view name) const {
  auto it = std::find(m_build_list.begin(), m_build_list.end(), name);
  return it == m_build_list.end() ? -1 : static_cast<int>(it - m_build_list.begin());
}

void SceneManager::load(std::string_view name) {
  if (build_index_of(name) < 0) {
    log::error("scene '{}' is not in the build list; staying in '{}'", name, m_current);
    return;
  }
  // Replaces a request still pending, so the last accepted one wins; a refused name returned above
  // and left it standing.
  m_pending = std::string(name);
}

void SceneManager::load(int build_index) {
  if (build_index < 0 || build_index >= static_cast<int>(m_build_list.size())) {
    log::error("scene index {} is not in the build list (0 to {}); staying in '{}'", build_index,
               static_cast<int>(m_build_list.size()) - 1, m_current);
    return;
  }
  m_pending = m_build_list[static_cast<std::size_t>(build_index)];
}

void SceneManager::load_relative(int offset) {
  const int here = current_index();
  if (here < 0) {
    log::error("scene {:+d} from the current one: no scene of the build list is loaded", offset);
    return;
  }
  // The index form checks the range: from index 0 an offset of -1 asks for -1 and is refused
  // there.
  load(here + offset);
}

void SceneManager::add_listener(SceneListener& listener) {
  if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end())
    m_listeners.push_back(&listener);
}

void SceneManager::remove_listener(SceneListener& listener) { std::erase(m_listeners, &listener); }

// A listener added during the event is missing from the copy and first hears the next one.
void SceneManager::raise(const std::function<void(SceneListener&)>& event, std::string_view what) {
  // A copy, because a listener may add or remove listeners; one that was removed meanwhile is skipped, for
  // it may already be gone.
  const std::vector<SceneListener*> listeners = m_listeners;
  for (SceneListener* listener : listeners) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) continue;
    try {
      event(*listener);
    } catch (const std::exception& e) {
      log::error("a scene listener failed on '{}': {}", what, e.what());
    }
  }
}

void SceneManager::raise_loaded(const std::string& scene) {
  raise([&](SceneListener& l) { l.scene_loaded(scene); }, "scene loaded");
}

void SceneManager::raise_load_failed(const std::string& scene, const std::vector<std::string>& errors) {
  raise([&](SceneListener& l) { l.scene_load_failed(scene, errors); }, "scene failed to load");
}

}  // namespace lp
