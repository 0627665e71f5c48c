#pragma once
// Components attached to scene objects: the engine's own (bodies, cameras, UI elements) and the game's
// behaviours alike. Every hook has one stated moment; the order of a whole frame is written in engine.hpp.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace lp {

class Engine;
class GameObject;
class Transform;
struct ClassInfo;

class Behaviour : public Object {
 public:
  Behaviour() = default;
  ~Behaviour() override;

  GameObject& game_object() const { return *m_object; }
  Transform& transform() const;
  /** The registered class of this component, or null when its class was never registered. */
  const ClassInfo* class_info() const { return m_class; }
  /** The registered class name, for log lines. */
  std::string class_name() const;

  bool enabled() const { return m_enabled; }
  /** Switches the component's hooks on or off; bound methods, timed calls and routines ignore the flag. */
  void set_enabled(bool enabled);
  /** Enabled, on an object active in the hierarchy, and part of the engine's world. */
  bool is_active_and_enabled() const { return m_live; }
  bool destroy_pending() const { return m_destroy_pending; }

  // Hooks. `on_create` runs once, when the object is first active in the world (even if this component is
  // disabled); `on_enable` / `on_disable` follow "enabled and active in hierarchy" turning true / false;
  // `on_start` runs once, at the top of the first frame after the component was first switched on; the
  // per-frame, physics-step, late, contact and GUI hooks run only while it is switched on and started;
  // `on_destroy` runs once, when a created component is destroyed.
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_start() {}
  virtual void on_update() {}
  virtual void on_fixed_update() {}
  virtual void on_late_update() {}
  virtual void on_trigger_enter(GameObject& /*other*/) {}
  virtual void on_collision_enter(GameObject& /*other*/) {}
  virtual void on_gui() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

  /** Starts a routine; it runs at once up to its first wait. Refused (logged) on an inactive object. */
  RoutineHandle start_routine(Routine routine, std::string_view name = "routine");
  /** Starts a routine registered for this class under `name`. */
  RoutineHandle start_routine(std::string_view name);
  void stop_routine(const RoutineHandle& handle);
  void stop_all_routines();
  std::size_t routine_count() const;

  /** Calls the registered method `method` of this component `seconds` of scaled time from now. */
  void invoke(std::string_view method, double seconds);
  /** Cancels the pending timed calls of `method` (all of them when empty). */
  void cancel_invoke(std::string_view method = {});
  bool is_invoking(std::string_view method = {}) const;

  static WaitSeconds wait(double seconds) { return WaitSeconds(seconds); }
  static NextFrame next_frame() { return {}; }

 private:
  friend class Engine;
  friend class GameObject;
  friend struct Registry;

  void forget_finished_routines();

  GameObject* m_object = nullptr;
  const ClassInfo* m_class = nullptr;
  bool m_enabled = true;
  bool m_created = false;
  bool m_started = false;
  bool m_live = false;
  bool m_start_queued = false;
  bool m_destroy_pending = false;
  std::vector<std::shared_ptr<RoutineState>> m_routines;
};

}  // namespace lp
