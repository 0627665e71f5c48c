#pragma once
// The build list (index to scene name), the current scene, load requests that complete at the end of the
// frame, and the events that tell whether a load came about.

#include <functional>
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

/**
 * Hears what became of each scene load, at step 10 of the frame that completes it (see engine.hpp), once per
 * load, listeners in the order they were added. A load asked for from a listener completes at the end of the
 * next frame.
 */
class SceneListener {
 public:
  virtual ~SceneListener() = default;
  /** "scene loaded": `scene` is current, the old scene's objects are gone and the new scene's objects have had
   *  `on_create` and `on_enable`; none has started yet (they start at step 3 of the next frame). */
  virtual void scene_loaded(const std::string& /*scene*/) {}
  /** "scene failed to load": `scene` did not build and `errors` says why, the first error first. Nothing was
   *  destroyed or created: the current scene plays on. */
  virtual void scene_load_failed(const std::string& /*scene*/, const std::vector<std::string>& /*errors*/) {}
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
  /** Asks for the scene `offset` places from the current one in the build list (+1 the next screen, -1 the
   *  one before). Before any scene has loaded, or past either end of the list, it is logged and ignored. */
  void load_relative(int offset);
  bool load_pending() const { return m_pending.has_value(); }

  /** The current scene; "" and -1 before any scene has loaded. */
  const std::string& current_name() const { return m_current; }
  int current_index() const { return build_index_of(m_current); }

  /** Adds a listener to the scene events (adding one twice changes nothing); remove it before it goes. */
  void add_listener(SceneListener& listener);
  /** Removes a listener; removed during an event, it is not told that event if its turn has not come yet. */
  void remove_listener(SceneListener& listener);

 private:
  friend class Engine;
  /** Tells the listeners; what one throws is logged and the others still hear it. */
  void raise(const std::function<void(SceneListener&)>& event, std::string_view what);
  void raise_loaded(const std::string& scene);
  void raise_load_failed(const std::string& scene, const std::vector<std::string>& errors);

  std::vector<std::string> m_build_list;
  SceneSource* m_source = nullptr;
  std::optional<std::string> m_pending;
  std::string m_current;
  std::vector<SceneListener*> m_listeners;
};

}  // namespace lp
