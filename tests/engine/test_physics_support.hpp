#pragma once
// A small physics scene for the physics tests: an engine with a world, ways to build bodies and
// colliders and to run the clock.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/setup/engine_setup.hpp"

namespace lp::test {

/** Writes down every contact begin its object receives, by the other object's name. */
class ContactLog : public Behaviour {
 public:
  std::vector<std::string> triggers;
  std::vector<std::string> collisions;
  std::function<void(GameObject&)> on_trigger;  // run after logging

  void on_trigger_enter(GameObject& other) override {
    triggers.push_back(other.name());
    if (on_trigger) on_trigger(other);
  }
  void on_collision_enter(GameObject& other) override { collisions.push_back(other.name()); }
};

class PhysicsScene : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> m_ready = make_engine();
  Engine& engine = *m_ready;
  PhysicsWorld& world = *engine.system<PhysicsWorld>();

  /** Frames of 1/60 s (two physics steps every three frames). */
  void run(double seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) engine.frame(1.0 / 60);
  }

  GameObject& object(const std::string& name, const Vec3& position, GameObject* parent = nullptr) {
    GameObject& o = engine.create_object(name, parent);
    o.transform().set_position(position);
    o.add_component<ContactLog>();
    return o;
  }

  /** A box collider, static unless `mass` > 0. */
  GameObject& box(const std::string& name, const Vec3& position, const Vec3& size, float mass = 0,
                  bool trigger = false) {
    GameObject& o = object(name, position);
    if (mass > 0) o.add_component<RigidBody>()->mass = mass;
    auto* c = o.add_component<BoxCollider>();
    c->size = size;
    c->is_trigger = trigger;
    c->refresh();
    return o;
  }

  GameObject& ball(const std::string& name, const Vec3& position, float mass = 1) {
    GameObject& o = object(name, position);
    o.add_component<RigidBody>()->mass = mass;
    o.add_component<SphereCollider>();
    return o;
  }

  GameObject& ground() { return box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }

  static ContactLog& log_of(GameObject& o) { return *o.get_component<ContactLog>(); }
};

}  // namespace lp::test
