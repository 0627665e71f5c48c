#pragma once
// The engine: the world of scene objects, the frame loop, and the few singletons (clock, scheduler, scene
// manager, input, stored settings), all reached through `lp::engine()`.
//
// One frame, `Engine::frame(dt)`, runs in this order:
//   1. input: the key changes queued for this frame take effect;
//   2. clock: the frame count goes up, the scaled delta is dt times the time scale in force now (a change of
//      the time scale during the frame counts from the next one), scaled and unscaled time advance;
//   3. start: `on_start` of every behaviour switched on since the last frame, in the order they were switched on;
//   4. physics: each fixed step of 0.02 s that the scaled time allows (none at time scale 0, at most
//      Clock::k_max_fixed_steps): `on_fixed_update` hooks, then each system's step, which raises the contact hooks;
//   5. `on_update` hooks;
//   6. each system's service step (outside services deliver what fell due on the unscaled clock), then work
//      other threads posted to `main_thread()` before this phase, in the order posted; then routines and
//      timed calls that are due, one queue by due time, ties in the order they were scheduled; whatever is
//      posted or scheduled during this phase runs in a later frame;
//   7. `on_late_update` hooks;
//   8. `on_gui` hooks (the GUI pass): one pass a frame, never several, so a GUI hook may count frame time;
//   9. objects and components destroyed during the frame go: `on_disable`, then `on_destroy`, then freed;
//  10. a pending scene load completes: the old scene's objects are destroyed (except those that survive scene
//      loads) with their routines and timed calls, the new scene's objects get `on_create` and `on_enable`,
//      then the scene listeners hear "scene loaded"; the new objects start at step 3 of the next frame. A
//      scene that does not build changes nothing, and the listeners hear "scene failed to load" with its errors.
// Hooks of one phase run in scene order: depth first through the root objects, which are the loaded objects
// of the current scene in file order, then objects that survived earlier scenes, then objects created at run
// time. An exception that escapes a hook, routine, timed call or bound method is logged with the object,
// class and method, and the frame goes on.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/input.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "engine/core/render_settings.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/value.hpp"
#include "engine/platform/platform.hpp"

namespace lp {

class Settings;
struct MethodInfo;

/** A part of the engine that runs beside the hooks, e.g. the physics world. The engine owns its systems
 *  (see Engine::add_system); a component reaches one through its object's engine. */
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /** Once per fixed step, after the physics-step hooks. */
  virtual void fixed_step(double /*dt*/) {}
  /** When an object leaves the world (destroyed or unloaded), before it is freed. */
  virtual void object_removed(GameObject& /*object*/) {}
  /** Once per frame at the start of the routine phase, also at time scale 0, told the unscaled time: where an
   *  outside service hands the game what has fallen due (a finished load, the end of an ad). */
  virtual void service_step(double /*unscaled_time*/) {}
};

enum class ContactKind { Trigger, Collision };

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /** The engine of this process (the last one constructed and not yet destroyed). */
  static Engine& current();
  static bool exists();

  Clock& clock() { return m_clock; }
  const Clock& clock() const { return m_clock; }
  Scheduler& scheduler() { return m_scheduler; }
  SceneManager& scenes() { return m_scenes; }
  Input& input() { return m_input; }
  /** Where other threads hand work to the main thread; run at step 6 of each frame. */
  MainThreadQueue& main_thread() { return m_main_thread; }
  /** Links, the clipboard, quit and the kind of device (engine/platform/platform.hpp). */
  Platform& platform() { return m_platform; }
  const Platform& platform() const { return m_platform; }
  /** The look of the loaded scene; back to the defaults whenever a scene load completes, before the new
   *  scene's objects are switched on. */
  RenderSettings& render_settings() { return m_render_settings; }
  const RenderSettings& render_settings() const { return m_render_settings; }
  /** The stored settings; an in-memory store until the app sets the real one. */
  Settings& settings();
  void set_settings(std::unique_ptr<Settings> settings);

  // ---- the world ----
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return m_roots; }
  /** A new, active root object (or child of `parent`). */
  GameObject& create_object(std::string name, GameObject* parent = nullptr);
  /** Takes a detached tree into the world as a root object created at run time; its hooks run now. */
  GameObject& add_root(std::unique_ptr<GameObject> root);
  /** A copy of `original` and its children, components and field values, as a new root object. References
   *  inside the copied tree point into the copy. */
  GameObject* instantiate(const GameObject& original, const Vec3& position, const Quat& rotation);
  GameObject* instantiate(const GameObject& original);
  /** Removes the object and its children at the end of the frame. */
  void destroy(GameObject& object);
  void destroy(Behaviour& component);
  /** Removes every object now, survivors included (tests and shutdown). */
  void clear();

  // ---- lookups: active objects only, first in scene order ----
  /** An active object by name at any depth ("Main Camera"), or by a path from a root object when `name`
   *  holds a '/' ("Canvas/Dialogs/success", "/Main Camera": a root only); object_path.hpp has the rules. */
  GameObject* find(std::string_view name) const;
  GameObject* find_with_tag(std::string_view tag) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
  template <class T>
  T* find_component(std::string_view object_name) const {
    GameObject* o = find(object_name);
    return o ? o->get_component<T>() : nullptr;
  }
  /** Every object of the world, active or not, depth first; stops when `visit` returns false. */
  void for_each_object(const std::function<bool(GameObject&)>& visit) const;

  // ---- the frame ----
  void frame(double unscaled_delta);
  /** Makes a system of kind T, built as T(*this, args...), owned by the engine and stepped by it from the
   *  next fixed step on; one of each kind (a second call gives the first). Systems go after every object,
   *  newest first, when the engine does. */
  template <class T, class... Args>
  T& add_system(Args&&... args) {
    if (T* existing = system<T>()) return *existing;
    T* made = new T(*this, std::forward<Args>(args)...);
    m_systems.emplace_back(made);
    return *made;
  }
  /** Destroys the engine's system of kind T, if it has one: it steps no more. */
  template <class T>
  void remove_system() {
    std::erase_if(m_systems, [](const std::unique_ptr<EngineSystem>& s) { return dynamic_cast<T*>(s.get()); });
  }
  /** The engine's system of kind T, or null. */
  template <class T>
  T* system() const {
    for (const auto& s : m_systems)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  /** Whether step 8 runs (the window build runs it once per drawn frame). */
  void set_gui_pass(bool on) { m_gui_pass = on; }

  /** Raises the contact-begin hook of `receiver`'s switched-on behaviours, told `other`. */
  void dispatch_contact(ContactKind kind, GameObject& receiver, GameObject& other);

  /** Calls a registered method as a button or a script would: whatever the enabled flag says; logged on failure. */
  bool call_method(Behaviour& target, const MethodInfo& method, const Scalar& argument);
  /** Runs `fn` for `what` of `component`, logging anything it throws. */
  void guarded(const Behaviour* component, std::string_view what, const std::function<void()>& fn);

  // ---- for GameObject, Behaviour and the routines ----
  void activation_changed(GameObject& object);
  void enabled_changed(Behaviour& component);
  void component_added(Behaviour& component);
  void child_added(GameObject& child);
  std::unique_ptr<GameObject> take_root(GameObject& root);
  void put_root(std::unique_ptr<GameObject> root);
  void resume_routine(const std::shared_ptr<RoutineState>& routine);

 private:
  void attach(GameObject& object, bool parent_active);
  void sync_tree(GameObject& object);
  void sync_behaviour(Behaviour& b);
  void mark_destroy_pending(GameObject& object);
  void destroy_now(GameObject& object);
  void remove_component_now(Behaviour& component);
  void leave_world(GameObject& object);
  void run_start_phase();
  void run_routine_phase();
  void for_each_live(const char* hook, void (Behaviour::*fn)());
  void rebuild_live_list();
  void process_destroy_queue();
  void complete_pending_load();
  void set_world(GameObject& object);
  static void refresh_active(GameObject& object, bool parent_active);

  Clock m_clock;
  Scheduler m_scheduler;
  SceneManager m_scenes;
  Input m_input;
  MainThreadQueue m_main_thread;
  Platform m_platform;
  std::unique_ptr<Settings> m_settings;
  std::vector<std::unique_ptr<GameObject>> m_roots;
  RenderSettings m_render_settings;
  std::vector<std::unique_ptr<EngineSystem>> m_systems;
  std::vector<Ref<Behaviour>> m_start_queue;
  std::vector<Ref<GameObject>> m_destroy_objects;
  std::vector<Ref<Behaviour>> m_destroy_components;
  std::vector<Behaviour*> m_live;
  bool m_live_dirty = true;
  int m_iterating = 0;
  bool m_gui_pass = true;
  Engine* m_previous = nullptr;
};

/** The engine of this process. */
inline Engine& engine() { return Engine::current(); }

}  // namespace lp
