/*
 * Works out world-space transforms from parent-relative ones and edits the object tree and
 * component lists. Only local position, rotation and scale are stored; world values are recomputed
 * on each call by recursing through the parents, so moving a parent needs no update below it. Tree
 * edits pass unique_ptr ownership along first and then notify the engine if m_engine is set.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"

namespace lp {

// ---- Transform ----

glm::mat4 Transform::local_matrix() const {
  // Equals translate * rotate * scale: scaling the rotation's columns makes scale act first. With
  // no rotation, scale x 2 and position x 5, a point at x 1 lands at 1 * 2 + 5 = 7.
  glm::mat4 m = glm::mat4_cast(m_rotation);
  m[0] *= m_scale.x;
  m[1] *= m_scale.y;
  m[2] *= m_scale.z;
  m[3] = glm::vec4(m_position, 1);
  return m;
}

glm::mat4 Transform::world_matrix() const {
  const GameObject* parent = m_owner.parent();
  return parent ? parent->transform().world_matrix() * local_matrix() : local_matrix();
}

Vec3 Transform::position() const {
  const GameObject* parent = m_owner.parent();
  return parent ? parent->transform().transform_point(m_position) : m_position;
}

Quat Transform::rotation() const {
  const GameObject* parent = m_owner.parent();
  return parent ? parent->transform().rotation() * m_rotation : m_rotation;
}

void Transform::set_position(const Vec3& world) {
  const GameObject* parent = m_owner.parent();
  m_position = parent ? parent->transform().inverse_transform_point(world) : world;
}

void Transform::set_rotation(const Quat& world) {
  const GameObject* parent = m_owner.parent();
  // World is parent * local, so local is inverse(parent) * world; normalizing keeps rounding
  // errors from building up over repeated turns.
  m_rotation = glm::normalize(parent ? glm::inverse(parent->transform().rotation()) * world : world);
}

void Transform::set_position_and_rotation(const Vec3& world_position, const Quat& world_rotation) {
  set_position(world_position);
  set_rotation(world_rotation);
}

void Transform::translate(const Vec3& delta, Space space) {
  // The sum is made in world space: a Self delta is rotated but not scaled, so a scaled parent
  // does not stretch the distance.
  set_position(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& degrees, Space space) {
  const Quat q = euler_to_quat(degrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the World branch multiplies on
    // the left.
    m_rotation = glm::normalize(m_rotation * q);
  } else {
    const Quat world = rotation();
    set_rotation(q * world);
  }
}

void Transform::look_at(const Vec3& target, const Vec3& world_up) {
  const Vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  const Vec3 f = glm::normalize(dir);
  Vec3 up = world_up;
  // Looking straight along the up axis: any roll will do, so pick one that keeps the maths defined.
  if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = std::abs(f.z) < 0.9f ? k_forward : k_right;
  set_rotation(glm::quatLookAtLH(f, up));
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : m_name(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::set_active(bool active) {
  if (m_active_self == active) return;
  m_active_self = active;
  if (m_engine) {
    m_engine->activation_changed(*this);
  } else {
    // Detached trees (being built by a loader) keep their cached state consistent for later attachment.
    m_active_in_hierarchy = active && (!m_parent || m_parent->m_active_in_hierarchy);
  }
}

int GameObject::sibling_index() const {
  if (!m_parent) {
    if (!m_engine) return 0;
    const auto& roots = m_engine->roots();
    for (std::size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == this) return static_cast<int>(i);
    return 0;
  }
  for (std::size_t i = 0; i < m_parent->m_children.size(); ++i)
    if (m_parent->m_children[i].get() == this) return static_cast<int>(i);
  return 0;
}

GameObject* GameObject::find_child(std::string_view path) const { return find_path(*this, path); }

std::string GameObject::path() const { return m_parent ? m_parent->path() + "/" + m_name : m_name; }

GameObject& GameObject::add_child(std::unique_ptr<GameObject> child) {
  GameObject& c = *child;
  c.m_parent = this;
  m_children.push_back(std::move(child));
  if (m_engine) {
    m_engine->child_added(c);
  } else {
    c.m_active_in_hierarchy = c.m_active_self && m_active_in_hierarchy;
  }
  return c;
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == m_parent) return;
  // Starts at `parent` itself, so an object is also refused as its own parent. This and the other
  // checks throw before anything is changed, so a refused move leaves the tree intact.
  for (const GameObject* p = parent; p; p = p->m_parent)
    if (p == this) throw std::invalid_argument("cannot move '" + path() + "' under its own child");
  if (parent && parent->m_engine != m_engine)
    throw std::invalid_argument("cannot move '" + path() + "' under an object of another world");
  if (!parent && !m_engine) throw std::invalid_argument("a detached object has no root list to join");
  // A detached root belongs to whoever built it (a loader's unique_ptr); there is nothing here to move it
  // out of, so it joins a parent through add_child instead.
  if (!m_parent && !m_engine)
    throw std::invalid_argument("cannot move detached root '" + m_name + "': add it with add_child");

  // Read while the old parent is still linked, since both values are derived from it.
  const Vec3 world_position = m_transform.position();
  const Quat world_rotation = m_transform.rotation();
  std::unique_ptr<GameObject> self;
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    // The pointer is moved out before the slot is erased; erasing first would destroy this object.
    self = std::move(*it);
    siblings.erase(it);
  } else {
    self = m_engine->take_root(*this);
  }
  m_parent = parent;
  if (parent) {
    parent->m_children.push_back(std::move(self));
  } else {
    m_engine->put_root(std::move(self));
  }
  // Runs after m_parent changes so the local values are solved against the new parent: world x 12
  // under an unrotated, unscaled parent at x 10 becomes local x 2. Local scale is untouched, so
  // world size can change.
  if (keep_world) m_transform.set_position_and_rotation(world_position, world_rotation);
  if (m_engine) m_engine->activation_changed(*this);
}

Behaviour* GameObject::get_component(const ClassInfo& info) const {
  // Components waiting for destruction are passed over, and a class without is_instance matches
  // nothing.
  for (const auto& c : m_components)
    if (!c->destroy_pending() && info.is_instance && info.is_instance(*c)) return c.get();
  return nullptr;
}

Behaviour& GameObject::add_component(const ClassInfo& info) { return add_component(Registry::global().create(info)); }

Behaviour& GameObject::add_component(std::unique_ptr<Behaviour> component) {
  Behaviour& c = *component;
  c.m_object = this;
  // typeid on the reference yields the component's derived class, not Behaviour, so the lookup
  // gets the actual type.
  if (!c.m_class) c.m_class = Registry::global().find(typeid(c));
  m_components.push_back(std::move(component));
  if (m_engine) m_engine->component_added(c);
  return c;
}

}  // namespace lp
