#pragma once
// Scene objects: a name, a tag, an active flag, a place in the hierarchy, a transform and components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace lp {

class Behaviour;
class Engine;
class GameObject;
struct ClassInfo;

enum class Space { Self, World };

/** Where an object is: local position, rotation and scale relative to its parent, and the world view of them. */
class Transform {
 public:
  explicit Transform(GameObject& owner) : m_owner(owner) {}

  const Vec3& local_position() const { return m_position; }
  const Quat& local_rotation() const { return m_rotation; }
  const Vec3& local_scale() const { return m_scale; }
  void set_local_position(const Vec3& p) { m_position = p; }
  void set_local_rotation(const Quat& q) { m_rotation = glm::normalize(q); }
  void set_local_scale(const Vec3& s) { m_scale = s; }
  Vec3 local_euler_angles() const { return quat_to_euler(m_rotation); }
  void set_local_euler_angles(const Vec3& degrees) { m_rotation = euler_to_quat(degrees); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 euler_angles() const { return quat_to_euler(rotation()); }
  void set_position(const Vec3& world);
  void set_rotation(const Quat& world);
  void set_euler_angles(const Vec3& degrees) { set_rotation(euler_to_quat(degrees)); }
  void set_position_and_rotation(const Vec3& world_position, const Quat& world_rotation);

  /** The object's own axes in world space. */
  Vec3 forward() const { return rotation() * k_forward; }
  Vec3 up() const { return rotation() * k_up; }
  Vec3 right() const { return rotation() * k_right; }

  /** Moves by `delta`, read along the object's own axes (Self) or the world's (World). */
  void translate(const Vec3& delta, Space space = Space::Self);
  /** Turns by Euler angles in degrees about the object's own axes (Self) or the world's (World). */
  void rotate(const Vec3& degrees, Space space = Space::Self);
  /** Turns the forward axis toward a world point, keeping `world_up` up. */
  void look_at(const Vec3& target, const Vec3& world_up = k_up);

  glm::mat4 local_matrix() const;
  glm::mat4 world_matrix() const;
  Vec3 transform_point(const Vec3& local) const { return Vec3(world_matrix() * glm::vec4(local, 1)); }
  Vec3 inverse_transform_point(const Vec3& world) const {
    return Vec3(glm::inverse(world_matrix()) * glm::vec4(world, 1));
  }

  GameObject& game_object() const { return m_owner; }

 private:
  GameObject& m_owner;
  Vec3 m_position{0, 0, 0};
  Quat m_rotation{1, 0, 0, 0};
  Vec3 m_scale{1, 1, 1};
};

/**
 * A scene object. Children and components are owned by their object; root objects by the engine.
 * Hooks of its behaviours fire once the object is part of the engine's world (see Engine).
 */
class GameObject final : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  const std::string& name() const { return m_name; }
  void set_name(std::string name) { m_name = std::move(name); }
  const std::string& tag() const { return m_tag; }
  void set_tag(std::string tag) { m_tag = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return m_tag == tag; }

  bool active_self() const { return m_active_self; }
  bool active_in_hierarchy() const { return m_active_in_hierarchy; }
  /** Switches the object on or off; its behaviours and those of its children follow at once. */
  void set_active(bool active);

  GameObject* parent() const { return m_parent; }
  /** Moves the object under `parent` (null: a root object), keeping its world position unless told not to. */
  void set_parent(GameObject* parent, bool keep_world = true);
  std::size_t child_count() const { return m_children.size(); }
  GameObject* child(std::size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }
  int sibling_index() const;
  /** A descendant by a "a/b/c" path of names (the rules: object_path.hpp), inactive ones included; itself
   *  for a path without names; null when there is none. */
  GameObject* find_child(std::string_view path) const;
  /** The names from the root down to this object, joined by '/'. */
  std::string path() const;
  /** Adds a child at the end of the children (the object is new and owned from now on by this one). */
  GameObject& add_child(std::unique_ptr<GameObject> child);

  Transform& transform() { return m_transform; }
  const Transform& transform() const { return m_transform; }

  const std::vector<std::unique_ptr<Behaviour>>& components() const { return m_components; }
  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  /** First component of type T on this object or below it, depth first. */
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  /** First component of type T on this object or above it. */
  template <class T>
  T* get_component_in_parent() const;
  /** The first component whose registered class is `info` or derives from it. */
  Behaviour* get_component(const ClassInfo& info) const;

  template <class T, class... Args>
  T* add_component(Args&&... args);
  /** Adds a component of a registered class. */
  Behaviour& add_component(const ClassInfo& info);
  Behaviour& add_component(std::unique_ptr<Behaviour> component);

  /** Kept when a scene is loaded over the one that holds it (a root object only). */
  bool survives_scene_loads() const { return m_survives; }
  void set_survives_scene_loads(bool keep) { m_survives = keep; }

  /** Null until the object is part of the engine's world. */
  Engine* engine() const { return m_engine; }
  bool destroy_pending() const { return m_destroy_pending; }

 private:
  friend class Engine;

  std::string m_name;
  std::string m_tag = "Untagged";
  bool m_active_self = true;
  bool m_active_in_hierarchy = true;
  bool m_survives = false;
  bool m_destroy_pending = false;
  Engine* m_engine = nullptr;
  GameObject* m_parent = nullptr;
  std::vector<std::unique_ptr<GameObject>> m_children;
  std::vector<std::unique_ptr<Behaviour>> m_components;
  Transform m_transform{*this};
};

}  // namespace lp

#include "engine/core/behaviour.hpp"

namespace lp {

template <class T>
T* GameObject::get_component() const {
  for (const auto& c : m_components)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
  std::vector<T*> out;
  for (const auto& c : m_components)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending()) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !m_active_in_hierarchy) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (const auto& child : m_children)
    if (T* t = child->get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
T* GameObject::get_component_in_parent() const {
  for (const GameObject* o = this; o; o = o->m_parent)
    if (T* t = o->get_component<T>()) return t;
  return nullptr;
}

template <class T, class... Args>
T* GameObject::add_component(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  add_component(std::move(component));
  return raw;
}

}  // namespace lp
