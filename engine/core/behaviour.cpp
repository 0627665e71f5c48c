/*
 * Ties a component's routines, timed calls and enabled flag to its object and the engine. A
 * started routine gets a shared state, kept in m_routines, and runs at once through
 * Engine::resume_routine; each wait then finds that state through the coroutine's promise and
 * hands it to the scheduler. Timed calls look up a method name in the registered class and go to
 * the same scheduler. Starting either one needs an object that is in an engine's world.
 */
#include "engine/core/behaviour.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"

namespace lp {

Behaviour::~Behaviour() { stop_all_routines(); }

Transform& Behaviour::transform() const { return m_object->transform(); }

std::string Behaviour::class_name() const { return m_class ? m_class->name : std::string("(unregistered)"); }

void Behaviour::set_enabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  if (m_object && m_object->engine()) m_object->engine()->enabled_changed(*this);
}

namespace {
std::string where(const Behaviour& b) {
  return b.game_object().path() + ": " + b.class_name();
}
}  // namespace

RoutineHandle Behaviour::start_routine(Routine routine, std::string_view name) {
  if (!routine) return {};
  Engine* engine = m_object ? m_object->engine() : nullptr;
  // The enabled flag is not asked: a disabled component on an active object may still start
  // routines.
  if (!engine || !m_object->active_in_hierarchy() || m_destroy_pending) {
    log::warn("{}: routine '{}' not started: the object is not active", where(*this), name);
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  state->handle = routine.release();
  // The awaitables are given only the coroutine handle, so schedule() reaches the shared state
  // through this pointer.
  state->handle.promise().state = state.get();
  state->owner = this;
  state->name = std::string(name);
  // Listed before the first resume, so a routine that ends in its first run is found and removed
  // by forget_finished_routines.
  m_routines.push_back(state);
  engine->resume_routine(state);
  return RoutineHandle(state);
}

RoutineHandle Behaviour::start_routine(std::string_view name) {
  const RoutineInfo* info = m_class ? m_class->find_routine(name) : nullptr;
  if (!info) {
    log::error("{}: no routine named '{}'", where(*this), name);
    return {};
  }
  Routine r;
  try {
    r = info->make(*this);
  } catch (const std::exception& e) {
    log::error("{}.{}: {}", where(*this), name, e.what());
    return {};
  }
  return start_routine(std::move(r), name);
}

void Behaviour::stop_routine(const RoutineHandle& handle) {
  auto state = handle.state();
  if (!state || state->owner != this || state->finished) return;
  state->end();
  std::erase(m_routines, state);
}

void Behaviour::stop_all_routines() {
  // Ending a routine may free its state; work on a copy of the list.
  auto routines = std::move(m_routines);
  m_routines.clear();
  for (auto& state : routines) state->end();
}

std::size_t Behaviour::routine_count() const {
  return static_cast<std::size_t>(
      std::count_if(m_routines.begin(), m_routines.end(), [](const auto& s) { return !s->finished; }));
}

void Behaviour::forget_finished_routines() {
  std::erase_if(m_routines, [](const auto& s) { return s->finished; });
}

void Behaviour::invoke(std::string_view method, double seconds) {
  const MethodInfo* info = m_class ? m_class->find_method(method) : nullptr;
  Engine* engine = m_object ? m_object->engine() : nullptr;
  if (!info || !engine) {
    log::error("{}: cannot call '{}' later: {}", where(*this), method,
               info ? "the object is not in the world" : "no such registered method");
    return;
  }
  // The routine phase calls timed methods with an empty argument, so only methods that take none
  // are accepted.
  if (info->arg != ArgKind::None) {
    log::error("{}: cannot call '{}' later: it takes an argument", where(*this), method);
    return;
  }
  engine->scheduler().schedule_call(*this, *info, engine->clock().time(), engine->clock().frame_count(), seconds);
}

void Behaviour::cancel_invoke(std::string_view method) {
  Engine* engine = m_object ? m_object->engine() : nullptr;
  if (!engine) return;
  const MethodInfo* info = nullptr;
  if (!method.empty()) {
    info = m_class ? m_class->find_method(method) : nullptr;
    // A null `info` stands for every method, so an unknown name must leave here or it would cancel
    // all of this component's calls.
    if (!info) return;
  }
  engine->scheduler().cancel_calls(*this, info);
}

bool Behaviour::is_invoking(std::string_view method) const {
  Engine* engine = m_object ? m_object->engine() : nullptr;
  if (!engine) return false;
  const MethodInfo* info = nullptr;
  if (!method.empty()) {
    info = m_class ? m_class->find_method(method) : nullptr;
    if (!info) return false;
  }
  return engine->scheduler().has_calls(*this, info);
}

// ---- awaitables ----

namespace {
void schedule(Routine::Handle h, double seconds) {
  RoutineState* state = h.promise().state;
  // A routine stopped from inside its own body may still reach a wait; leaving it unscheduled lets
  // resume_routine end it.
  if (!state || state->stop_requested || state->finished) return;
  Engine& e = Engine::current();
  // shared_from_this needs a state held by a shared_ptr, which make_shared in start_routine
  // provides.
  e.scheduler().schedule_routine(state->shared_from_this(), e.clock().time(), e.clock().frame_count(), seconds);
}
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const { schedule(h, seconds); }
void NextFrame::await_suspend(Routine::Handle h) const { schedule(h, 0); }

}  // namespace lp
