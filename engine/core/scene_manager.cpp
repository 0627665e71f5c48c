#include "engine/core/scene_manager.hpp"

#include <algorithm>

#include "engine/platform/log.hpp"

namespace lp {

int SceneManager::build_index_of(std::string_view name) const {
  auto it = std::find(m_build_list.begin(), m_build_list.end(), name);
  return it == m_build_list.end() ? -1 : static_cast<int>(it - m_build_list.begin());
}

void SceneManager::load(std::string_view name) {
  if (build_index_of(name) < 0) {
    log::error("scene '{}' is not in the build list; staying in '{}'", name, m_current);
    return;
  }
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

}  // namespace lp
