#pragma once
// Base of everything that lives in a scene, and the handle that can tell when its target has died.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace lp {

class Object;

namespace detail {
/** Shared by an object and every handle to it; cleared when the object is freed. */
struct Life {
  Object* ptr = nullptr;
};
}  // namespace detail

/** Thrown when a handle to an object that no longer exists (or never did) is dereferenced. */
class MissingReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/** A scene object or a component: non-copyable, with a life token that handles share. */
class Object {
 public:
  Object() : m_life(std::make_shared<detail::Life>(detail::Life{this})) {}
  virtual ~Object() { m_life->ptr = nullptr; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<detail::Life>& life() const { return m_life; }

 private:
  std::shared_ptr<detail::Life> m_life;
};

/**
 * A handle to an object of type T. It reads as null once the object is freed, and dereferencing a null
 * handle throws MissingReference, which the engine logs at the hook that tripped over it.
 */
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : m_life(object ? object->life() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : m_life(other.get() ? other.get()->life() : nullptr) {}

  T* get() const { return m_life && m_life->ptr ? static_cast<T*>(m_life->ptr) : nullptr; }
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T& deref() const {
    T* p = get();
    if (!p) throw MissingReference("reference to a missing object");
    return *p;
  }

  std::shared_ptr<detail::Life> m_life;
};

}  // namespace lp
