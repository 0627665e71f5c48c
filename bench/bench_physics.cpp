// One physics step of a parking level: three cars driving over the ground among 300 static boxes and 40
// triggers, through the engine's world (pose sync and contact diff included) and through a bare Bullet world
// stepping the same bodies, so the cost of the engine's layer shows as a ratio.

#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/setup/engine_setup.hpp"

namespace {

constexpr int k_cars = 3;
constexpr int k_static_boxes = 300;
constexpr int k_triggers = 40;
constexpr float k_car_mass = 1200;
const btVector3 k_car_half(0.9f, 0.7f, 2.2f);
constexpr float k_drive_force = 6000;  // N forward, keeps the cars rolling at a steady speed with drag
constexpr float k_lane = 60;           // cars drive back and forth within this

struct Layout {
  std::vector<lp::Vec3> boxes, box_sizes, triggers;
};

// Kerbs, pillars and parked obstacles off the three lanes, triggers across them.
Layout make_layout() {
  Layout out;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> along(-k_lane, k_lane), size(0.5f, 3);
  for (int i = 0; i < k_static_boxes; ++i) {
    const float side = (i % 2 ? 1 : -1) * (12 + static_cast<float>(i % 7) * 4);
    const lp::Vec3 s(size(random), size(random), size(random));
    out.boxes.push_back({side, s.y / 2, along(random)});
    out.box_sizes.push_back(s);
  }
  for (int i = 0; i < k_triggers; ++i) out.triggers.push_back({static_cast<float>(i % 3 - 1) * 5, 1, along(random)});
  return out;
}

lp::Vec3 car_start(int i) { return {static_cast<float>(i - 1) * 5, k_car_half.y() + 0.001f, -k_lane + 5}; }

// Turns a car around at the end of its lane, so every step of the run has the same work.
template <class Push>
void drive(float z, float vz, Push&& push) {
  const float dir = z > k_lane ? -1 : z < -k_lane ? 1 : (vz >= 0 ? 1 : -1);
  push(dir * k_drive_force);
}

// Argument 0: every static box a root object; 1: each inside a level group and two sub-groups, as the
// gameplay scene nests them (the world follows every static collider's object at each step).
void BM_EngineWorldStep(benchmark::State& state) {
  const std::unique_ptr<lp::Engine> ready = lp::make_engine();
  lp::Engine& engine = *ready;
  lp::PhysicsWorld& world = *engine.system<lp::PhysicsWorld>();
  const Layout layout = make_layout();
  lp::GameObject* group = nullptr;
  if (state.range(0) == 1) {
    group = &engine.create_object("Level");
    group = &engine.create_object("Props", group);
    group = &engine.create_object("Obstacles", group);
  }
  auto add_box = [&](const char* name, lp::Vec3 at, lp::Vec3 size, bool trigger) {
    lp::GameObject& o = engine.create_object(name, group);
    o.transform().set_position(at);
    o.transform().set_local_scale(size);  // a unit box scaled, as scenes place them
    o.add_component<lp::BoxCollider>()->is_trigger = trigger;
    o.get_component<lp::BoxCollider>()->refresh();
  };
  add_box("Ground", {0, -0.5f, 0}, {200, 1, 200}, false);
  for (int i = 0; i < k_static_boxes; ++i) add_box("Obstacle", layout.boxes[i], layout.box_sizes[i], false);
  for (int i = 0; i < k_triggers; ++i) add_box("Checkpoint", layout.triggers[i], {4, 2, 1}, true);
  std::vector<lp::RigidBody*> cars;
  for (int i = 0; i < k_cars; ++i) {
    lp::GameObject& car = engine.create_object("Car");
    car.transform().set_position(car_start(i));
    auto* body = car.add_component<lp::RigidBody>();
    body->mass = k_car_mass;
    body->drag = 0.5f;
    body->freeze_rotation_x = body->freeze_rotation_z = true;
    car.add_component<lp::BoxCollider>()->size = lp::Vec3(1.8f, 1.4f, 4.4f);
    car.get_component<lp::BoxCollider>()->refresh();
    cars.push_back(body);
  }
  auto push_cars = [&] {
    for (lp::RigidBody* car : cars)
      drive(car->transform().position().z, car->velocity().z, [&](float f) { car->add_force({0, 0, f}); });
  };
  for (int i = 0; i < 200; ++i) {  // settle onto the ground and get going
    push_cars();
    world.fixed_step(lp::Clock::k_fixed_delta);
  }
  for (auto _ : state) {
    push_cars();
    world.fixed_step(lp::Clock::k_fixed_delta);
  }
  state.counters["contacts"] = static_cast<double>(world.contact_count());
}
BENCHMARK(BM_EngineWorldStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2);

// The same scene made straight in Bullet, the cars as one-child compounds like the engine's. Argument 0: Bullet's
// defaults; 1: tuned as the engine's world is (static bounds not recomputed every step, statics asleep), which
// isolates the cost of the engine's own layer.
void BM_BareBulletStep(benchmark::State& state) {
  const bool tuned = state.range(0) != 0;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(!tuned);
  const Layout layout = make_layout();
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  auto add_static = [&](lp::Vec3 at, lp::Vec3 size, bool trigger) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
    info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    if (trigger) {
      btRigidBody& b = *bodies.back();
      b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    world.addRigidBody(bodies.back().get());
    if (tuned) bodies.back()->forceActivationState(ISLAND_SLEEPING);
  };
  add_static({0, -0.5f, 0}, {200, 1, 200}, false);
  for (int i = 0; i < k_static_boxes; ++i) add_static(layout.boxes[i], layout.box_sizes[i], false);
  for (int i = 0; i < k_triggers; ++i) add_static(layout.triggers[i], {4, 2, 1}, true);
  std::vector<btRigidBody*> cars;
  for (int i = 0; i < k_cars; ++i) {
    shapes.push_back(std::make_unique<btBoxShape>(k_car_half));
    btCollisionShape* box = shapes.back().get();
    auto compound = std::make_unique<btCompoundShape>();
    compound->addChildShape(btTransform::getIdentity(), box);
    btVector3 inertia;
    compound->calculateLocalInertia(k_car_mass, inertia);
    const lp::Vec3 at = car_start(i);
    const btTransform start(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z));
    motions.push_back(std::make_unique<btDefaultMotionState>(start));
    btRigidBody::btRigidBodyConstructionInfo info(k_car_mass, motions.back().get(), compound.get(), inertia);
    shapes.push_back(std::move(compound));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* car = bodies.back().get();
    car->setDamping(0.5f / 1.5f, 0.05f / 1.05f);
    car->setAngularFactor(btVector3(0, 1, 0));
    world.addRigidBody(car);
    cars.push_back(car);
  }
  auto push_cars = [&] {
    for (btRigidBody* car : cars)
      drive(car->getWorldTransform().getOrigin().z(), car->getLinearVelocity().z(), [&](float f) {
        car->applyCentralForce(btVector3(0, 0, f));
        car->activate();
      });
  };
  for (int i = 0; i < 200; ++i) {
    push_cars();
    world.stepSimulation(lp::Clock::k_fixed_delta, 0);
  }
  for (auto _ : state) {
    push_cars();
    world.stepSimulation(lp::Clock::k_fixed_delta, 0);
  }
  for (auto& b : bodies) world.removeRigidBody(b.get());
}
BENCHMARK(BM_BareBulletStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace
