/*
 * Names the value kinds for messages and fires events. An event's bindings are resolved anew on
 * each invoke: target, component and text argument are looked up in turn, and a binding that fails
 * one of these steps is skipped without stopping those after it. The call itself goes through the
 * current engine.
 */
#include "engine/core/value.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"

namespace lp {

const char* kind_name(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool:
      return "bool";
    case ValueKind::Int:
      return "int";
    case ValueKind::Float:
      return "float";
    case ValueKind::String:
      return "string";
    case ValueKind::Vec3:
      return "vector";
    case ValueKind::Color:
      return "colour";
    case ValueKind::Object:
      return "object reference";
    case ValueKind::Component:
      return "component reference";
    case ValueKind::Event:
      return "event";
    case ValueKind::Template:
      return "template";
  }
  // Reached only by a number that matches no enumerator, which a cast can produce.
  return "?";
}

void Event::invoke() const {
  // A copy: a bound method may change the event it was called from.
  const std::vector<EventBinding> calls = bindings;
  for (const EventBinding& b : calls) {
    // Skipped without a message, since the warnings below need both names.
    if (!b.cls || !b.method) continue;
    GameObject* target = b.target.get();
    if (!target) {
      log::warn("event: {}.{}: its target object is gone", b.cls->name, b.method->name);
      continue;
    }
    Behaviour* component = target->get_component(*b.cls);
    if (!component) {
      log::warn("event: '{}' has no {} component for {}", target->path(), b.cls->name, b.method->name);
      continue;
    }
    Scalar arg;
    try {
      arg = parse_argument(b.method->arg, b.argument);
    } catch (const std::exception& e) {
      log::error("event: {}.{} on '{}': {}", b.cls->name, b.method->name, target->path(), e.what());
      continue;
    }
    // Asked again before each call, because earlier bindings have run by then; with no engine the
    // rest of the list is dropped.
    if (!Engine::exists()) return;
    Engine::current().call_method(*component, *b.method, arg);
  }
}

}  // namespace lp
