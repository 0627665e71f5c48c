#pragma once
// The single reflection point: each component class lists its fields, class-wide fields, methods and
// routines under the names the scenes use. Scene files, bindings, timed calls and scripts reach classes
// only through it.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/value.hpp"

namespace lp {

/** An unknown class, field, method or routine, or a value of the wrong kind. */
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FieldInfo {
  std::string name;
  ValueKind kind = ValueKind::Int;
  bool array = false;
  bool is_static = false;
  std::type_index ref_type = typeid(void);            // for component references: the C++ type the component must have
  std::function<Value(const Behaviour*)> get;         // the behaviour is null for class-wide fields
  std::function<void(Behaviour*, const Value&)> set;  // throws RegistryError for a wrong kind
  std::function<Behaviour*(const GameObject&)> pick;  // for component references: the component on an object
  /** Optional: "" when a value read from a scene file is fine, else why not (e.g. a sound file that is missing). */
  std::function<std::string(const Value&)> check;
  /** The class cannot do its work without this reference (or, for a list, without `min_count` entries, none
   *  of them empty). Loading still accepts a scene that leaves it unset; content checks report it. */
  bool required = false;
  std::size_t min_count = 0;
};

/** Why a required field of `behaviour` is not as its class needs it ("is not set", "holds 3 entries, 6 are
 *  needed", "entry 2 is not set"); "" when it is fine or not required. */
std::string required_field_fault(const Behaviour& behaviour, const FieldInfo& field);

enum class ArgKind { None, Bool, Int, Float, String };

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Behaviour&, const Scalar&)> call;
};

struct RoutineInfo {
  std::string name;
  std::function<Routine(Behaviour&)> make;
};

struct ClassInfo {
  std::string name;
  std::type_index type = typeid(void);
  const ClassInfo* base = nullptr;
  std::function<std::unique_ptr<Behaviour>()> create;
  std::function<bool(const Behaviour&)> is_instance;
  std::vector<FieldInfo> fields;
  std::vector<FieldInfo> statics;
  std::vector<MethodInfo> methods;
  std::vector<RoutineInfo> routines;

  // Lookups search this class, then its bases.
  const FieldInfo* find_field(std::string_view n) const;
  const FieldInfo* find_static(std::string_view n) const;
  const MethodInfo* find_method(std::string_view n) const;
  const RoutineInfo* find_routine(std::string_view n) const;
  /** Like the find_ functions, but an unknown name throws a RegistryError naming class and member. */
  const FieldInfo& field(std::string_view n) const;
  const FieldInfo& static_field(std::string_view n) const;
  const MethodInfo& method(std::string_view n) const;
  bool derives_from(const ClassInfo& other) const;
};

/** Parses a method argument given as text (a binding's or a script's); throws RegistryError when it does not fit. */
Scalar parse_argument(ArgKind kind, std::string_view text);
const char* arg_kind_name(ArgKind kind);

namespace detail {
template <class T>
struct FieldTraits;
/** The value kind a C++ field type is stored as. */
template <ValueKind K>
struct KindIs {
  static constexpr ValueKind kind = K;
};
template <>
struct FieldTraits<bool> : KindIs<ValueKind::Bool> {};
template <>
struct FieldTraits<int> : KindIs<ValueKind::Int> {};
template <>
struct FieldTraits<float> : KindIs<ValueKind::Float> {};
template <>
struct FieldTraits<std::string> : KindIs<ValueKind::String> {};
template <>
struct FieldTraits<Vec3> : KindIs<ValueKind::Vec3> {};
template <>
struct FieldTraits<Color> : KindIs<ValueKind::Color> {};
template <>
struct FieldTraits<Event> : KindIs<ValueKind::Event> {};
template <>
struct FieldTraits<Template> : KindIs<ValueKind::Template> {};
template <>
struct FieldTraits<Ref<GameObject>> : KindIs<ValueKind::Object> {};
template <class C>
struct FieldTraits<Ref<C>> {
  static_assert(std::is_base_of_v<Behaviour, C>, "a reference field holds an object or a component");
  static constexpr ValueKind kind = ValueKind::Component;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};

template <class T>
T from_scalar(const Scalar& s, std::string_view field);
template <class T>
Scalar to_scalar(const T& v) {
  if constexpr (FieldTraits<T>::kind == ValueKind::Component)
    return Ref<Behaviour>(v.get());
  else
    return Scalar(v);
}

[[noreturn]] void wrong_kind(std::string_view field, ValueKind want);

template <class T>
T from_scalar(const Scalar& s, std::string_view field) {
  constexpr ValueKind kind = FieldTraits<T>::kind;
  if constexpr (kind == ValueKind::Component) {
    if (std::holds_alternative<std::monostate>(s)) return T();
    if (const auto* r = std::get_if<Ref<Behaviour>>(&s)) {
      using C = std::remove_pointer_t<decltype(std::declval<T>().get())>;
      if (!r->get()) return T();
      if (auto* c = dynamic_cast<C*>(r->get())) return T(c);
    }
    wrong_kind(field, kind);
  } else if constexpr (kind == ValueKind::Object) {
    if (std::holds_alternative<std::monostate>(s)) return T();
    if (const auto* r = std::get_if<Ref<GameObject>>(&s)) return *r;
    wrong_kind(field, kind);
  } else if constexpr (kind == ValueKind::Template) {
    if (std::holds_alternative<std::monostate>(s)) return T();
    if (const auto* t = std::get_if<Template>(&s)) return *t;
    wrong_kind(field, kind);
  } else if constexpr (kind == ValueKind::Float) {
    if (const auto* f = std::get_if<float>(&s)) return *f;
    if (const auto* i = std::get_if<int>(&s)) return static_cast<float>(*i);
    wrong_kind(field, kind);
  } else {
    if (const auto* v = std::get_if<T>(&s)) return *v;
    wrong_kind(field, kind);
  }
}

template <class T>
void fill_component_pick(FieldInfo& f) {
  if constexpr (FieldTraits<T>::kind == ValueKind::Component) {
    using C = std::remove_pointer_t<decltype(std::declval<T>().get())>;
    f.ref_type = typeid(C);
    f.pick = [](const GameObject& o) -> Behaviour* { return o.get_component<C>(); };
  }
}

template <class T>
void fill_field_info(FieldInfo& f) {
  if constexpr (IsVector<T>::value) {
    using E = typename IsVector<T>::Element;
    f.kind = FieldTraits<E>::kind;
    f.array = true;
    fill_component_pick<E>(f);
  } else {
    f.kind = FieldTraits<T>::kind;
    fill_component_pick<T>(f);
  }
}
}  // namespace detail

/** Fluent registration of one class: `registry.add<Lift>("Lift").field("speed", &Lift::speed);`. */
template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : m_info(info) {}

  template <class T, class B>
  ClassBuilder& field(std::string name, T B::*member);
  /** A field read and written through the class's own functions, for values the class checks or acts on
   *  when set (a clamped fraction, a name that must be known). */
  template <class G, class S, class B>
  ClassBuilder& property(std::string name, G (B::*get)() const, void (B::*set)(S));
  template <class T>
  ClassBuilder& static_field(std::string name, T* variable);
  template <class R, class B, class... A>
  ClassBuilder& method(std::string name, R (B::*fn)(A...));
  template <class B>
  ClassBuilder& routine(std::string name, Routine (B::*fn)());
  /** Adds a scene-load check to the field registered last. */
  ClassBuilder& checked(std::function<std::string(const Value&)> check) {
    if (!m_info.fields.empty()) m_info.fields.back().check = std::move(check);
    return *this;
  }
  /** Marks the field registered last as one the class needs set; for a list, with at least `min_count`
   *  entries. */
  ClassBuilder& required(std::size_t min_count = 0) {
    if (!m_info.fields.empty()) {
      m_info.fields.back().required = true;
      m_info.fields.back().min_count = min_count;
    }
    return *this;
  }
  ClassBuilder& base(const ClassInfo& base_class) {
    m_info.base = &base_class;
    return *this;
  }
  const ClassInfo& info() const { return m_info; }

 private:
  ClassInfo& m_info;
};

/** Every registered class, by name and by C++ type. Filled once at start-up, read-only afterwards. */
struct Registry {
  static Registry& global();

  template <class C>
  ClassBuilder<C> add(std::string name);
  /** A class by name; null when unknown. */
  const ClassInfo* find(std::string_view name) const;
  /** A class by name; an unknown name throws a RegistryError naming it. */
  const ClassInfo& get(std::string_view name) const;
  const ClassInfo* find(std::type_index type) const;
  std::vector<const ClassInfo*> classes() const;
  /** A new component of a registered class, tagged with its class. */
  std::unique_ptr<Behaviour> create(const ClassInfo& info) const;

 private:
  ClassInfo& insert(std::string name, std::type_index type);
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> m_by_name;
  std::map<std::type_index, ClassInfo*> m_by_type;
};

// ---- implementation of the templates ----

namespace detail {
template <class T>
Value to_value(const T& v) {
  Value out;
  if constexpr (IsVector<T>::value) {
    for (const auto& e : v) out.many.push_back(to_scalar(e));
  } else {
    out.one = to_scalar(v);
  }
  return out;
}

template <class T>
void assign_value(T& target, const Value& v, std::string_view field) {
  if constexpr (IsVector<T>::value) {
    using E = typename IsVector<T>::Element;
    T items;
    items.reserve(v.many.size());
    for (const auto& s : v.many) items.push_back(from_scalar<E>(s, field));
    target = std::move(items);
  } else {
    target = from_scalar<T>(v.one, field);
  }
}

template <class A>
constexpr ArgKind arg_kind() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    return ArgKind::String;
  else
    static_assert(sizeof(A) == 0, "a registered method takes no argument, or one bool, int, float or string");
}
}  // namespace detail

template <class C>
template <class T, class B>
ClassBuilder<C>& ClassBuilder<C>::field(std::string name, T B::*member) {
  static_assert(std::is_base_of_v<B, C>);
  FieldInfo f;
  f.name = std::move(name);
  detail::fill_field_info<T>(f);
  f.get = [member](const Behaviour* b) { return detail::to_value(static_cast<const C*>(b)->*member); };
  f.set = [member, n = f.name](Behaviour* b, const Value& v) {
    detail::assign_value(static_cast<C*>(b)->*member, v, n);
  };
  m_info.fields.push_back(std::move(f));
  return *this;
}

template <class C>
template <class G, class S, class B>
ClassBuilder<C>& ClassBuilder<C>::property(std::string name, G (B::*get)() const, void (B::*set)(S)) {
  static_assert(std::is_base_of_v<B, C>);
  using T = std::decay_t<G>;
  static_assert(std::is_same_v<T, std::decay_t<S>>, "a property's getter and setter take the same type");
  FieldInfo f;
  f.name = std::move(name);
  detail::fill_field_info<T>(f);
  f.get = [get](const Behaviour* b) { return detail::to_value((static_cast<const C*>(b)->*get)()); };
  f.set = [set, n = f.name](Behaviour* b, const Value& v) {
    T value{};
    detail::assign_value(value, v, n);
    (static_cast<C*>(b)->*set)(std::move(value));
  };
  m_info.fields.push_back(std::move(f));
  return *this;
}

template <class C>
template <class T>
ClassBuilder<C>& ClassBuilder<C>::static_field(std::string name, T* variable) {
  FieldInfo f;
  f.name = std::move(name);
  f.is_static = true;
  detail::fill_field_info<T>(f);
  f.get = [variable](const Behaviour*) { return detail::to_value(*variable); };
  f.set = [variable, n = f.name](Behaviour*, const Value& v) { detail::assign_value(*variable, v, n); };
  m_info.statics.push_back(std::move(f));
  return *this;
}

template <class C>
template <class R, class B, class... A>
ClassBuilder<C>& ClassBuilder<C>::method(std::string name, R (B::*fn)(A...)) {
  static_assert(std::is_base_of_v<B, C>);
  static_assert(sizeof...(A) <= 1, "a registered method takes no argument or one");
  MethodInfo m;
  m.name = std::move(name);
  if constexpr (sizeof...(A) == 0) {
    m.arg = ArgKind::None;
    m.call = [fn](Behaviour& b, const Scalar&) { (static_cast<C&>(b).*fn)(); };
  } else {
    using Arg = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
    m.arg = detail::arg_kind<Arg>();
    // A missing or mistyped argument is the caller's error; say which method wanted what, not
    // "wrong index for variant".
    m.call = [fn, n = m.name](Behaviour& b, const Scalar& s) {
      using Held = std::conditional_t<std::is_same_v<Arg, std::string_view>, std::string, Arg>;
      const Held* v = std::get_if<Held>(&s);
      if (!v) throw RegistryError("method '" + n + "' takes a " + arg_kind_name(detail::arg_kind<Arg>()) + " argument");
      (static_cast<C&>(b).*fn)(*v);
    };
  }
  m_info.methods.push_back(std::move(m));
  return *this;
}

template <class C>
template <class B>
ClassBuilder<C>& ClassBuilder<C>::routine(std::string name, Routine (B::*fn)()) {
  static_assert(std::is_base_of_v<B, C>);
  m_info.routines.push_back({std::move(name), [fn](Behaviour& b) { return (static_cast<C&>(b).*fn)(); }});
  return *this;
}

template <class C>
ClassBuilder<C> Registry::add(std::string name) {
  static_assert(std::is_base_of_v<Behaviour, C>, "only components are registered");
  ClassInfo& info = insert(std::move(name), typeid(C));
  if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
    info.create = [] { return std::unique_ptr<Behaviour>(std::make_unique<C>()); };
  }
  info.is_instance = [](const Behaviour& b) { return dynamic_cast<const C*>(&b) != nullptr; };
  return ClassBuilder<C>(info);
}

}  // namespace lp
