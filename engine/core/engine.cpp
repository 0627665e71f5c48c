/*
 * Holds the tree of scene objects and takes their components through one frame after another.
 * Changes to the tree or to the active and enabled flags meet in sync_behaviour, which compares a
 * component's stored state with the one it should have and runs the hooks in between. That state
 * decides whom the phases of frame() call, through a list rebuilt when m_live_dirty is set.
 * destroy() only marks and queues; process_destroy_queue frees things after the hook phases, so
 * those can work with plain pointers.
 */
#include "engine/core/engine.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/platform/log.hpp"

namespace lp {

namespace {
// The newest engine; each one remembers its predecessor in m_previous, so destroying the newest
// brings the earlier one back.
Engine* g_current = nullptr;

void log_failure(const Behaviour* component, std::string_view what, std::string_view message) {
  if (component) {
    log::error("{}: {}.{}: {}", component->game_object().path(), component->class_name(), what, message);
  } else {
    log::error("{}: {}", what, message);
  }
}
}  // namespace

// Runs one hook or call, logging whatever it throws: the frame always goes on.
// Returns whether it ran without throwing.
template <class Fn>
static bool run_guarded(const Behaviour* component, std::string_view what, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    log_failure(component, what, e.what());
  } catch (...) {
    log_failure(component, what, "unknown exception");
  }
  return false;
}

Engine::Engine() : m_settings(Settings::in_memory()), m_previous(g_current) { g_current = this; }

Engine::~Engine() {
  // Objects go while the systems still exist, since leave_world calls each system's
  // object_removed.
  clear();
  // Newest first: a later system may lean on an earlier one.
  while (!m_systems.empty()) m_systems.pop_back();
  if (g_current == this) g_current = m_previous;
}

Engine& Engine::current() {
  if (!g_current) throw std::logic_error("no engine exists");
  return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

Settings& Engine::settings() { return *m_settings; }

void Engine::set_settings(std::unique_ptr<Settings> settings) {
  m_settings = settings ? std::move(settings) : Settings::in_memory();
}

void Engine::guarded(const Behaviour* component, std::string_view what, const std::function<void()>& fn) {
  run_guarded(component, what, fn);
}

bool Engine::call_method(Behaviour& target, const MethodInfo& method, const Scalar& argument) {
  // The component is looked at again only after the call (it may be gone by then): the failure is
  // rethrown into run_guarded, which logs it like any hook's.
  Ref<Behaviour> keep(&target);
  try {
    method.call(target, argument);
    return true;
  } catch (...) {
    // Inside this handler a bare `throw` raises the caught exception again, so run_guarded logs it
    // and the result is false. If the call freed the component, `keep` gives null and the log line
    // has no object path.
    return run_guarded(keep.get(), method.name, [] { throw; });
  }
}

// ---- joining and leaving the world ----

void Engine::set_world(GameObject& o) {
  o.m_engine = this;
  for (const auto& c : o.m_children) set_world(*c);
}

void Engine::refresh_active(GameObject& o, bool parent_active) {
  // Sets flags only and runs no hook. Under a switched-off parent, a child whose own flag is true
  // still gets false, and so do its descendants.
  o.m_active_in_hierarchy = o.m_active_self && parent_active;
  for (const auto& c : o.m_children) refresh_active(*c, o.m_active_in_hierarchy);
}

void Engine::attach(GameObject& object, bool parent_active) {
  set_world(object);
  // The whole tree has its engine and active flags before sync_tree runs the first hook, so an
  // on_create that looks at a child finds them settled.
  refresh_active(object, parent_active);
  m_live_dirty = true;
  sync_tree(object);
}

void Engine::sync_tree(GameObject& object) {
  // A hook may free this object; `keep` then turns false and both loops stop before touching it
  // again.
  Ref<GameObject> keep(&object);
  // Index loops: hooks may add components and children while we walk.
  for (std::size_t i = 0; keep && i < object.m_components.size(); ++i) sync_behaviour(*object.m_components[i]);
  for (std::size_t i = 0; keep && i < object.m_children.size(); ++i) sync_tree(*object.m_children[i]);
}

// Moves one component from its present state to the one its flags ask for. Example: a disabled
// component on an active object gets on_create only; a later set_enabled(true) comes back here,
// skips on_create, runs on_enable and queues on_start.
void Engine::sync_behaviour(Behaviour& b) {
  GameObject& o = *b.m_object;
  if (o.m_engine != this || b.m_destroy_pending) return;
  Ref<Behaviour> keep(&b);
  if (o.m_active_in_hierarchy && !b.m_created) {
    b.m_created = true;
    run_guarded(&b, "on_create", [&] { b.on_create(); });
    if (!keep) return;
  }
  // Only an inactive object ends routines; disabling the component leaves them running.
  if (!o.m_active_in_hierarchy && !b.m_routines.empty()) b.stop_all_routines();
  const bool should_live = b.m_enabled && o.m_active_in_hierarchy && b.m_created;
  if (should_live && !b.m_live) {
    // Set before the hook, because on_enable may call set_enabled(false): the nested call then
    // sees a live component, runs on_disable and clears m_live, and the test below leaves it out
    // of the start queue.
    b.m_live = true;
    m_live_dirty = true;
    run_guarded(&b, "on_enable", [&] { b.on_enable(); });
    // m_started is not reset on switching off, so on_start does not come twice; m_start_queued
    // prevents a second entry when a component goes off and on again before it starts.
    if (keep && b.m_live && !b.m_started && !b.m_start_queued) {
      b.m_start_queued = true;
      m_start_queue.emplace_back(&b);
    }
  } else if (!should_live && b.m_live) {
    b.m_live = false;
    m_live_dirty = true;
    run_guarded(&b, "on_disable", [&] { b.on_disable(); });
  }
}

void Engine::activation_changed(GameObject& object) {
  if (object.m_engine != this) return;
  refresh_active(object, !object.m_parent || object.m_parent->m_active_in_hierarchy);
  m_live_dirty = true;
  sync_tree(object);
}

void Engine::enabled_changed(Behaviour& component) { sync_behaviour(component); }

void Engine::component_added(Behaviour& component) {
  m_live_dirty = true;
  sync_behaviour(component);
}

void Engine::child_added(GameObject& child) {
  attach(child, child.m_parent ? child.m_parent->m_active_in_hierarchy : true);
}

std::unique_ptr<GameObject> Engine::take_root(GameObject& root) {
  auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](const auto& r) { return r.get() == &root; });
  if (it == m_roots.end()) throw std::logic_error("'" + root.name() + "' is not a root object");
  std::unique_ptr<GameObject> out = std::move(*it);
  m_roots.erase(it);
  m_live_dirty = true;
  return out;
}

void Engine::put_root(std::unique_ptr<GameObject> root) {
  m_roots.push_back(std::move(root));
  m_live_dirty = true;
}

GameObject& Engine::create_object(std::string name, GameObject* parent) {
  auto object = std::make_unique<GameObject>(std::move(name));
  if (parent) return parent->add_child(std::move(object));
  return add_root(std::move(object));
}

GameObject& Engine::add_root(std::unique_ptr<GameObject> root) {
  GameObject& r = *root;
  r.m_parent = nullptr;
  // Listed among the roots before attach, so the object's first hooks can already find it in the
  // world.
  m_roots.push_back(std::move(root));
  attach(r, true);
  return r;
}

// ---- copies ----

namespace {
// Links originals to their copies for the second pass of a copy. The maps serve lookups; `pairs`
// lists the components to fill, in the order they were cloned.
struct CloneMap {
  std::map<const GameObject*, GameObject*> objects;
  std::map<const Behaviour*, Behaviour*> components;
  std::vector<std::pair<const Behaviour*, Behaviour*>> pairs;
};

// Builds the copy outside the world, so no hooks run yet. Field values are left to copy_fields,
// since a field may refer to an object further on in the tree that has no copy at this point.
std::unique_ptr<GameObject> clone_tree(const GameObject& from, CloneMap& map) {
  auto to = std::make_unique<GameObject>(from.name());
  to->set_tag(from.tag());
  to->set_active(from.active_self());
  to->transform().set_local_position(from.transform().local_position());
  to->transform().set_local_rotation(from.transform().local_rotation());
  to->transform().set_local_scale(from.transform().local_scale());
  map.objects[&from] = to.get();
  for (const auto& c : from.components()) {
    if (c->destroy_pending()) continue;
    const ClassInfo* info = c->class_info();
    if (!info || !info->create) {
      log::warn("copy of '{}': its {} component cannot be copied; left out", from.path(), c->class_name());
      continue;
    }
    Behaviour& copy = to->add_component(*info);
    copy.set_enabled(c->enabled());
    map.components[c.get()] = &copy;
    map.pairs.emplace_back(c.get(), &copy);
  }
  for (const auto& child : from.children())
    if (!child->destroy_pending()) to->add_child(clone_tree(*child, map));
  return to;
}

// Turns a reference to something inside the copied tree to its copy; anything outside is not in
// the maps and stays as it is. A copied car that refers to its own wheel gets the new wheel, but
// keeps a reference to a shared camera.
Scalar remap(const Scalar& s, const CloneMap& map) {
  if (const auto* o = std::get_if<Ref<GameObject>>(&s)) {
    auto it = map.objects.find(o->get());
    if (it != map.objects.end()) return Ref<GameObject>(it->second);
  } else if (const auto* b = std::get_if<Ref<Behaviour>>(&s)) {
    auto it = map.components.find(b->get());
    if (it != map.components.end()) return Ref<Behaviour>(it->second);
  } else if (const auto* e = std::get_if<Event>(&s)) {
    Event out = *e;
    for (auto& binding : out.bindings) {
      auto it = map.objects.find(binding.target.get());
      if (it != map.objects.end()) binding.target = Ref<GameObject>(it->second);
    }
    return out;
  }
  return s;
}

void copy_fields(const CloneMap& map) {
  for (const auto& [from, to] : map.pairs) {
    // Each class lists its own fields, so the walk up through `base` is needed to copy inherited
    // ones.
    for (const ClassInfo* c = from->class_info(); c; c = c->base) {
      for (const FieldInfo& f : c->fields) {
        Value v = f.get(from);
        v.one = remap(v.one, map);
        for (auto& s : v.many) s = remap(s, map);
        f.set(to, v);
      }
    }
  }
}
}  // namespace

GameObject* Engine::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation) {
  CloneMap map;
  std::unique_ptr<GameObject> copy;
  try {
    copy = clone_tree(original, map);
    // Both passes finish before add_root, so on_create sees the copied values, and an exception
    // here leaves the world untouched and gives null.
    copy_fields(map);
  } catch (const std::exception& e) {
    log::error("copy of '{}' failed: {}", original.path(), e.what());
    return nullptr;
  }
  copy->transform().set_local_position(position);
  copy->transform().set_local_rotation(rotation);
  copy->transform().set_local_scale(original.transform().local_scale());
  return &add_root(std::move(copy));
}

GameObject* Engine::instantiate(const GameObject& original) {
  return instantiate(original, original.transform().position(), original.transform().rotation());
}

// ---- destruction ----

void Engine::mark_destroy_pending(GameObject& object) {
  object.m_destroy_pending = true;
  // Routines end with the destroy itself, not at the end of the frame: a destroyed car must not take another
  // step in the routine phase of the frame it was destroyed in (timed calls of it are skipped alike).
  for (const auto& c : object.m_components) {
    c->m_destroy_pending = true;
    c->stop_all_routines();
  }
  for (const auto& child : object.m_children) mark_destroy_pending(*child);
}

// A repeated destroy is dropped, and so is one for a child of an object already marked, since the
// mark covers the whole tree.
void Engine::destroy(GameObject& object) {
  if (object.m_destroy_pending) return;
  if (object.m_engine != this) throw std::logic_error("'" + object.name() + "' is not in this world");
  mark_destroy_pending(object);
  m_destroy_objects.emplace_back(&object);
  m_live_dirty = true;
}

void Engine::destroy(Behaviour& component) {
  if (component.m_destroy_pending) return;
  component.m_destroy_pending = true;
  component.stop_all_routines();  // as for objects: no step after the destroy
  m_destroy_components.emplace_back(&component);
  m_live_dirty = true;
}

void Engine::leave_world(GameObject& object) {
  // Switched off first, the whole tree, then destroyed: a destroy hook sees its neighbours already off.
  std::vector<Ref<Behaviour>> created;
  std::vector<Ref<GameObject>> objects;
  // clear() and scene loads come here without destroy(); marking first makes a destroy() of the
  // same tree from one of its own hooks do nothing.
  mark_destroy_pending(object);
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    objects.emplace_back(&o);
    // A component whose object was never active has had no on_create, so it is left out and gets
    // no on_destroy.
    for (const auto& c : o.m_components)
      if (c->m_created) created.emplace_back(c.get());
    for (const auto& child : o.m_children) walk(*child);
  };
  walk(object);
  for (auto& c : created)
    if (c && c->m_live) {
      c->m_live = false;
      run_guarded(c.get(), "on_disable", [&] { c->on_disable(); });
    }
  for (auto& c : created)
    if (c) {
      c->stop_all_routines();
      run_guarded(c.get(), "on_destroy", [&] { c->on_destroy(); });
    }
  for (auto& o : objects)
    if (o)
      for (const auto& s : m_systems) s->object_removed(*o);
  m_live_dirty = true;
}

void Engine::destroy_now(GameObject& object) {
  Ref<GameObject> keep(&object);
  leave_world(object);
  if (!keep) return;
  auto& list = object.m_parent ? object.m_parent->m_children : m_roots;
  // Searched for only now, because the hooks above may have changed the list. The object is taken
  // out before it is freed, so its destructor runs when it is no longer among its siblings.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &object; });
  if (it == list.end()) return;
  std::unique_ptr<GameObject> doomed = std::move(*it);
  list.erase(it);
  m_live_dirty = true;
  doomed.reset();
}

void Engine::remove_component_now(Behaviour& component) {
  Ref<Behaviour> keep(&component);
  if (component.m_live) {
    component.m_live = false;
    run_guarded(&component, "on_disable", [&] { component.on_disable(); });
  }
  if (keep && component.m_created) run_guarded(&component, "on_destroy", [&] { component.on_destroy(); });
  if (!keep) return;
  component.stop_all_routines();
  auto& list = component.m_object->m_components;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
  if (it == list.end()) return;
  std::unique_ptr<Behaviour> doomed = std::move(*it);
  list.erase(it);
  m_live_dirty = true;
}

void Engine::process_destroy_queue() {
  // Destroy hooks may destroy more; keep going until nothing is left.
  while (!m_destroy_objects.empty() || !m_destroy_components.empty()) {
    // Moved out because the hooks run below may add to the queue. Objects go before components: if
    // a component and its object were both destroyed, the component is freed with the object and
    // its Ref is empty by its turn.
    auto objects = std::move(m_destroy_objects);
    m_destroy_objects.clear();
    for (auto& o : objects)
      if (o) destroy_now(*o);
    auto components = std::move(m_destroy_components);
    m_destroy_components.clear();
    for (auto& c : components)
      if (c) remove_component_now(*c);
  }
  m_scheduler.drop_dead();
}

// Starts from the last root and repeats until none is left, so roots made by destroy hooks go too.
void Engine::clear() {
  while (!m_roots.empty()) destroy_now(*m_roots.back());
  m_destroy_objects.clear();
  m_destroy_components.clear();
  m_start_queue.clear();
  m_live.clear();
  m_live_dirty = true;
  m_scheduler.drop_dead();
}

// ---- lookups ----

namespace {
template <class Visit>
bool walk_active(const GameObject& o, Visit& visit) {
  // True means carry on: an inactive branch is skipped whole, and the search moves on to its
  // siblings.
  if (!o.active_in_hierarchy() || o.destroy_pending()) return true;
  if (!visit(const_cast<GameObject&>(o))) return false;
  for (const auto& c : o.children())
    if (!walk_active(*c, visit)) return false;
  return true;
}

template <class Visit>
bool walk_all(const GameObject& o, Visit& visit) {
  if (!visit(const_cast<GameObject&>(o))) return false;
  for (const auto& c : o.children())
    if (!walk_all(*c, visit)) return false;
  return true;
}
}  // namespace

GameObject* Engine::find(std::string_view name) const {
  // A lone name may sit at any depth; a path with a slash starts at a root object.
  const PathStart start = name.find('/') == std::string_view::npos ? PathStart::Anywhere : PathStart::Root;
  return find_path(m_roots, name, {.active_only = true, .start = start});
}

GameObject* Engine::find_with_tag(std::string_view tag) const {
  GameObject* found = nullptr;
  auto visit = [&](GameObject& o) {
    if (o.tag() != tag) return true;
    found = &o;
    return false;
  };
  for (const auto& r : m_roots)
    if (!walk_active(*r, visit)) break;
  return found;
}

std::vector<GameObject*> Engine::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto visit = [&](GameObject& o) {
    if (o.tag() == tag) out.push_back(&o);
    return true;
  };
  for (const auto& r : m_roots) walk_active(*r, visit);
  return out;
}

void Engine::for_each_object(const std::function<bool(GameObject&)>& visit) const {
  for (std::size_t i = 0; i < m_roots.size(); ++i)
    if (!walk_all(*m_roots[i], visit)) return;
}

// ---- the frame ----

void Engine::rebuild_live_list() {
  m_live.clear();
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (!o.m_active_in_hierarchy || o.m_destroy_pending) return;
    for (const auto& c : o.m_components)
      if (c->m_live && !c->m_destroy_pending) m_live.push_back(c.get());
    for (const auto& child : o.m_children) walk(*child);
  };
  for (const auto& r : m_roots) walk(*r);
  m_live_dirty = false;
}

void Engine::for_each_live(const char* hook, void (Behaviour::*fn)()) {
  if (m_live_dirty) rebuild_live_list();
  // A copy: hooks may switch components on and off; pointers stay valid because nothing is freed before
  // the end of the frame.
  const std::vector<Behaviour*> list = m_live;
  for (Behaviour* b : list) {
    // Tested again at each turn, as an earlier hook may have changed things: if A's on_update
    // disables B, B is skipped in the same pass. A component switched on for the first time stays
    // out until the start phase sets m_started.
    if (!b->m_live || !b->m_started || b->m_destroy_pending) continue;
    run_guarded(b, hook, [&] { (b->*fn)(); });
  }
}

void Engine::run_start_phase() {
  // Behaviours switched on by a start hook start in the next frame.
  auto queue = std::move(m_start_queue);
  m_start_queue.clear();
  for (auto& ref : queue) {
    Behaviour* b = ref.get();
    if (!b || !b->m_start_queued) continue;
    // Cleared even when the start is refused, or sync_behaviour would not queue the component
    // again. Switched on during the updates of frame 5 and off later in that frame, it is dropped
    // in frame 6; switched on during the updates of frame 8, it starts in frame 9.
    b->m_start_queued = false;
    if (!b->m_live || b->m_started || b->m_destroy_pending) continue;  // queued again when switched on again
    b->m_started = true;
    run_guarded(b, "on_start", [&] { b->on_start(); });
  }
}

void Engine::resume_routine(const std::shared_ptr<RoutineState>& routine) {
  std::shared_ptr<RoutineState> keep = routine;  // the routine may be stopped from inside itself
  if (keep->finished || !keep->handle || keep->running) return;
  Behaviour* owner = keep->owner;
  Ref<Behaviour> owner_ref(owner);
  keep->running = true;
  keep->handle.resume();
  keep->running = false;
  const bool done = keep->handle.done();
  // An exception that escaped the body is kept in the promise, so it is rethrown here to read its
  // message.
  if (done && keep->handle.promise().error) {
    try {
      std::rethrow_exception(keep->handle.promise().error);
    } catch (const std::exception& e) {
      log_failure(owner_ref.get(), "routine " + keep->name, e.what());
    } catch (...) {
      log_failure(owner_ref.get(), "routine " + keep->name, "unknown exception");
    }
  }
  // A stop asked for while the body ran is completed here, once it is no longer running. Otherwise
  // the routine is suspended at a wait and stays in its owner's list.
  if (done || keep->stop_requested || keep->finished) {
    keep->stop_requested = false;
    keep->end();
    if (Behaviour* b = owner_ref.get()) b->forget_finished_routines();
  }
}

void Engine::run_routine_phase() {
  for (std::size_t s = 0; s < m_systems.size(); ++s) {
    EngineSystem* system = m_systems[s].get();
    run_guarded(nullptr, "service step", [&] { system->service_step(m_clock.unscaled_time()); });
  }
  m_main_thread.run_pending([](const MainThreadQueue::Work& work) { run_guarded(nullptr, "posted work", work); });
  // While this is set, newly scheduled entries are held for a later frame, so a routine that keeps
  // waiting 0 seconds cannot keep the loop below going.
  m_scheduler.set_in_routine_phase(true);
  Scheduler::Entry entry;
  while (m_scheduler.pop_due(m_clock.time(), m_clock.frame_count(), entry)) {
    if (entry.routine) {
      resume_routine(entry.routine);
    } else if (Behaviour* target = entry.target.get(); target && !target->m_destroy_pending) {
      // A timed call ignores the enabled flag; it is dropped without a log line if its component
      // is gone or marked for destruction.
      call_method(*target, *entry.method, std::monostate{});
    }
    entry = {};
  }
  m_scheduler.set_in_routine_phase(false);
}

void Engine::dispatch_contact(ContactKind kind, GameObject& receiver, GameObject& other) {
  if (receiver.m_engine != this || !receiver.m_active_in_hierarchy || receiver.m_destroy_pending) return;
  Ref<GameObject> keep_other(&other);
  std::vector<Ref<Behaviour>> targets;
  // Listed up front, as a contact hook may add components to the receiver. Once `other` has been
  // freed, the remaining ones are not told.
  for (const auto& c : receiver.m_components) targets.emplace_back(c.get());
  for (auto& ref : targets) {
    Behaviour* b = ref.get();
    if (!b || !b->m_live || !b->m_started || b->m_destroy_pending || !keep_other) continue;
    if (kind == ContactKind::Trigger) {
      run_guarded(b, "on_trigger_enter", [&] { b->on_trigger_enter(other); });
    } else {
      run_guarded(b, "on_collision_enter", [&] { b->on_collision_enter(other); });
    }
  }
}

void Engine::frame(double unscaled_delta) {
  m_input.begin_frame();
  // Time left over carries into the next frame: at time scale 1, a frame of 0.05 s runs 2 steps
  // and keeps 0.01 s, and a second such frame has 0.06 s to spend and runs 3.
  const int steps = m_clock.begin_frame(unscaled_delta);
  m_platform.trace().set_time(m_clock.unscaled_time());
  run_start_phase();
  for (int i = 0; i < steps; ++i) {
    // While set, Clock::delta() gives the fixed step, so a hook reading it gets the delta that
    // fits the phase.
    m_clock.set_in_fixed_step(true);
    for_each_live("on_fixed_update", &Behaviour::on_fixed_update);
    for (std::size_t s = 0; s < m_systems.size(); ++s) m_systems[s]->fixed_step(Clock::k_fixed_delta);
    m_clock.set_in_fixed_step(false);
  }
  for_each_live("on_update", &Behaviour::on_update);
  run_routine_phase();
  for_each_live("on_late_update", &Behaviour::on_late_update);
  if (m_gui_pass) for_each_live("on_gui", &Behaviour::on_gui);
  // Runs after the last hook pass, since those passes hold plain pointers. A pending load follows,
  // so it begins with the destroy queue already empty.
  process_destroy_queue();
  if (m_scenes.m_pending) complete_pending_load();
}

void Engine::complete_pending_load() {
  const std::string name = *m_scenes.m_pending;
  // Cleared before any hook can run, so a load requested by a hook below stays pending until the
  // end of the next frame.
  m_scenes.m_pending.reset();
  std::vector<std::unique_ptr<GameObject>> loaded;
  std::vector<std::string> errors;
  if (m_scenes.m_source) {
    try {
      m_scenes.m_source->build(name, loaded, errors);
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  }
  // Tested before the old scene is touched. One error refuses the load even if some objects were
  // built; those never joined the world and are freed with `loaded`, without hooks.
  if (!errors.empty()) {
    for (const auto& e : errors) log::error("{}", e);
    log::error("scene '{}' not loaded ({} error{}); staying in '{}'", name, errors.size(),
               errors.size() == 1 ? "" : "s", m_scenes.m_current);
    m_scenes.raise_load_failed(name, errors);
    return;
  }
  // The old scene goes, survivors excepted, with its routines and timed calls.
  std::vector<Ref<GameObject>> old;
  for (const auto& r : m_roots)
    if (!r->survives_scene_loads()) old.emplace_back(r.get());
  for (auto& o : old)
    if (o) destroy_now(*o);
  process_destroy_queue();
  m_scenes.m_current = name;
  m_render_settings.reset();
  log::info("scene '{}' loaded", name);

  std::vector<Ref<GameObject>> added;
  // The loaded roots go in front of what is left, which sets the hook order: new objects first,
  // then survivors and anything the destroy hooks created.
  std::vector<std::unique_ptr<GameObject>> survivors = std::move(m_roots);
  m_roots.clear();
  for (auto& r : loaded) {
    r->m_parent = nullptr;
    added.emplace_back(r.get());
    m_roots.push_back(std::move(r));
  }
  for (auto& s : survivors) m_roots.push_back(std::move(s));
  m_live_dirty = true;
  // All new roots get their engine and active flags before the first hook runs, so an on_create in
  // the first root can find an object in the last.
  for (auto& r : added) {
    if (!r) continue;
    set_world(*r);
    refresh_active(*r, true);
  }
  for (auto& r : added)
    if (r) sync_tree(*r);
  m_scenes.raise_loaded(name);
}

}  // namespace lp
