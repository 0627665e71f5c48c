/*
 * Answers lookups of registered classes and their members, turns text into method arguments and
 * explains why a required field is not filled in. The name map owns each ClassInfo, while the type
 * map and the base links only point at such records. `insert` starts a record that the builder
 * templates then fill, and `create` later runs its factory and tags the new component with it.
 * Member lookups climb from a class through its bases.
 */
#include "engine/core/registry.hpp"

#include <charconv>
#include <cmath>

namespace lp {

namespace {
// Tries the most derived class first, so a member hides one of the same name in a base.
template <class T, class Find>
const T* search(const ClassInfo* c, Find find) {
  for (; c; c = c->base)
    if (const T* hit = find(*c)) return hit;
  return nullptr;
}

// The result points into the vector, so adding another member to that class may invalidate it.
// Among equal names the first one registered wins.
template <class T>
const T* by_name(const std::vector<T>& items, std::string_view n) {
  for (const T& item : items)
    if (item.name == n) return &item;
  return nullptr;
}
}  // namespace

const FieldInfo* ClassInfo::find_field(std::string_view n) const {
  return search<FieldInfo>(this, [&](const ClassInfo& c) { return by_name(c.fields, n); });
}
const FieldInfo* ClassInfo::find_static(std::string_view n) const {
  return search<FieldInfo>(this, [&](const ClassInfo& c) { return by_name(c.statics, n); });
}
const MethodInfo* ClassInfo::find_method(std::string_view n) const {
  return search<MethodInfo>(this, [&](const ClassInfo& c) { return by_name(c.methods, n); });
}
const RoutineInfo* ClassInfo::find_routine(std::string_view n) const {
  return search<RoutineInfo>(this, [&](const ClassInfo& c) { return by_name(c.routines, n); });
}

const FieldInfo& ClassInfo::field(std::string_view n) const {
  if (const FieldInfo* f = find_field(n)) return *f;
  throw RegistryError("class '" + name + "' has no field '" + std::string(n) + "'");
}
const FieldInfo& ClassInfo::static_field(std::string_view n) const {
  if (const FieldInfo* f = find_static(n)) return *f;
  throw RegistryError("class '" + name + "' has no class-wide field '" + std::string(n) + "'");
}
const MethodInfo& ClassInfo::method(std::string_view n) const {
  if (const MethodInfo* m = find_method(n)) return *m;
  throw RegistryError("class '" + name + "' has no method '" + std::string(n) + "'");
}

// Starts at the class itself, so a class counts as deriving from itself. Records are compared by
// address, not by name.
bool ClassInfo::derives_from(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

const char* arg_kind_name(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "none";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::String:
      return "string";
  }
  return "?";
}

Scalar parse_argument(ArgKind kind, std::string_view text) {
  // Only builds the error; each caller throws it.
  auto bad = [&]() -> RegistryError {
    const char* article = kind == ArgKind::Int ? "an " : "a ";
    return RegistryError("'" + std::string(text) + "' is not " + article + arg_kind_name(kind) + " argument");
  };
  switch (kind) {
    case ArgKind::None:
      if (!text.empty()) throw RegistryError("the method takes no argument, but was given '" + std::string(text) + "'");
      return std::monostate{};
    case ArgKind::Bool:
      if (text == "true" || text == "1") return true;
      if (text == "false" || text == "0") return false;
      throw bad();
    case ArgKind::Int: {
      int v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // The whole text must be used up: "12" gives 12, but "12x" stops at the x and is refused, as
      // is a number too large for int.
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) throw bad();
      return v;
    }
    case ArgKind::Float: {
      float v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // from_chars also reads "inf" and "nan", so finiteness needs its own test.
      if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(v)) throw bad();
      return v;
    }
    case ArgKind::String:
      return std::string(text);
  }
  // Reached only by a kind outside the enumerators, which the message then calls "?".
  throw bad();
}

namespace {
// A reference, a sound or text name, a list of them: unset when it leads nowhere.
bool scalar_is_set(const Scalar& s) {
  if (std::holds_alternative<std::monostate>(s)) return false;
  if (const auto* o = std::get_if<Ref<GameObject>>(&s)) return o->get() != nullptr;
  if (const auto* c = std::get_if<Ref<Behaviour>>(&s)) return c->get() != nullptr;
  if (const auto* t = std::get_if<std::string>(&s)) return !t->empty();
  if (const auto* t = std::get_if<Template>(&s)) return t->is_set();
  // Numbers and bools count as set whatever their value, so 0 and false pass.
  return true;
}
}  // namespace

std::string required_field_fault(const Behaviour& behaviour, const FieldInfo& field) {
  // A field without a getter cannot be inspected and is reported as fine.
  if (!field.required || !field.get) return {};
  const Value v = field.get(&behaviour);
  if (!field.array) return scalar_is_set(v.one) ? std::string() : std::string("is not set");
  if (v.many.size() < field.min_count)
    return "holds " + std::to_string(v.many.size()) + (v.many.size() == 1 ? " entry, " : " entries, ") +
           std::to_string(field.min_count) + " are needed";
  // Only the first unset entry is reported, counted from 0. An empty list gets here only when
  // `min_count` is 0, and passes.
  for (std::size_t i = 0; i < v.many.size(); ++i)
    if (!scalar_is_set(v.many[i])) return "entry " + std::to_string(i) + " is not set";
  return {};
}

namespace detail {
// Must not return: the from_scalar branches that end in this call have no value to give back.
void wrong_kind(std::string_view field, ValueKind want) {
  throw RegistryError("field '" + std::string(field) + "' takes a value of kind " + kind_name(want));
}
}  // namespace detail

Registry& Registry::global() {
  // Built on the first call, so registration during static initialisation works in whatever order
  // the source files are initialised.
  static Registry registry;
  return registry;
}

ClassInfo& Registry::insert(std::string name, std::type_index type) {
  if (m_by_name.count(name)) throw RegistryError("class '" + name + "' is registered twice");
  auto info = std::make_unique<ClassInfo>();
  info->name = name;
  info->type = type;
  // Taken before `info` is moved away. The record stays at its heap address as the maps grow, so
  // builders and base links can hold on to it.
  ClassInfo& ref = *info;
  m_by_name.emplace(std::move(name), std::move(info));
  m_by_type[type] = &ref;
  return ref;
}

const ClassInfo* Registry::find(std::string_view name) const {
  auto it = m_by_name.find(name);
  return it == m_by_name.end() ? nullptr : it->second.get();
}

const ClassInfo& Registry::get(std::string_view name) const {
  if (const ClassInfo* c = find(name)) return *c;
  throw RegistryError("no class named '" + std::string(name) + "' is registered");
}

// Matches the exact C++ type; an unregistered subclass of a registered class gives null.
const ClassInfo* Registry::find(std::type_index type) const {
  auto it = m_by_type.find(type);
  return it == m_by_type.end() ? nullptr : it->second;
}

// Sorted by class name, the map's order, not by order of registration.
std::vector<const ClassInfo*> Registry::classes() const {
  std::vector<const ClassInfo*> out;
  for (const auto& [name, info] : m_by_name) out.push_back(info.get());
  return out;
}

std::unique_ptr<Behaviour> Registry::create(const ClassInfo& info) const {
  // `add` leaves the factory empty for a class that is abstract or has no default constructor.
  if (!info.create) throw RegistryError("class '" + info.name + "' cannot be created from a scene");
  auto b = info.create();
  // The component keeps this pointer, so `info` must outlive it, as the registry's own records do
  // while the registry exists.
  b->m_class = &info;
  return b;
}

}  // namespace lp
