#pragma once
// The build list (index to scene name), the current scene, and load requests that complete at the end of
// the frame.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

class GameObject;

/** Builds the objects of a scene, detached from the world; the data layer reads them from scene files. */
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  /** Fills `roots`, or leaves it empty and fills `errors` (each a full line naming file, object and field). */
  virtual void build(std::string_view scene, std::vector<std::unique_ptr<GameObject>>& roots,
                     std::vector<std::string>& errors) = 0;
};

class SceneManager {
 public:
  void set_build_list(std::vector<std::string> names) { m_build_list = std::move(names); }
  const std::vector<std::string>& build_list() const { return m_build_list; }
  /** The build index of a scene name, or -1. */
  int build_index_of(std::string_view name) const;

  void set_source(SceneSource* source) { m_source = source; }
  SceneSource* source() const { return m_source; }

  /** Asks for a scene by name or build index, loaded at the end of this frame. Unknown ones are logged and ignored. */
  void load(std::string_view name);
  void load(int build_index);
  bool load_pending() const { return m_pending.has_value(); }

  /** The current scene; "" and -1 before any scene has loaded. */
  const std::string& current_name() const { return m_current; }
  int current_index() const { return build_index_of(m_current); }

 private:
  friend class Engine;
  std::vector<std::string> m_build_list;
  SceneSource* m_source = nullptr;
  std::optional<std::string> m_pending;
  std::string m_current;
};

}  // namespace lp
