#pragma once
// Values of registered fields and method arguments, as scene files, bindings and scripts see them.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace lp {

class Behaviour;
class GameObject;
struct ClassInfo;
struct MethodInfo;

/** One entry of an event: a registered method of the first component of `cls` on `target`. */
struct EventBinding {
  Ref<GameObject> target;
  const ClassInfo* cls = nullptr;
  const MethodInfo* method = nullptr;
  std::string argument;  // empty for methods without an argument; parsed by the method's argument kind
};

/** A list of bindings that a button (or anything else) fires, e.g. a click. */
class Event {
 public:
  std::vector<EventBinding> bindings;
  /** Calls every binding in order; a missing target or component is logged and skipped. */
  void invoke() const;
  bool empty() const { return bindings.empty(); }
};

/** A prefab of content/prefabs that a field names, to be copied into the running scene as often as the game
 *  likes (engine/media/templates.hpp). The scene load builds the prefab once into a detached object tree,
 *  shared by every field and copy that names the same prefab; unset when it holds no tree. */
struct Template {
  std::string prefab;
  std::shared_ptr<const GameObject> prototype;

  bool is_set() const { return prototype != nullptr; }
  friend bool operator==(const Template& a, const Template& b) { return a.prototype == b.prototype; }
};

enum class ValueKind { Bool, Int, Float, String, Vec3, Color, Object, Component, Event, Template };

using Scalar = std::variant<std::monostate, bool, int, float, std::string, Vec3, Color, Ref<GameObject>, Ref<Behaviour>,
                            Event, Template>;

/** A field's value: one scalar, or a list of them for array fields. */
struct Value {
  Scalar one;
  std::vector<Scalar> many;
};

const char* kind_name(ValueKind kind);

}  // namespace lp
