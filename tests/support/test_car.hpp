#pragma once
// The test car shared by the vehicle tests, the driving tests and the vehicle benchmark: 1200 kg, built like
// the game's cars (four wheel objects named as the controller looks for them, a box body), and the box
// colliders they drive on.

#include <string>

#include "addons/vehicle/vehicle_controller.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"

namespace lp::testing {

/** A box collider of `size` on `o` (the shape is read when it joins the world, so read it again). */
inline BoxCollider& box(GameObject& o, const Vec3& size) {
  BoxCollider& b = *o.add_component<BoxCollider>();
  b.size = size;
  b.refresh();
  return b;
}

/** "Ground": a flat static box `size` wide and deep and 1 thick, its top at height 0, where a test car at 0.7 m
 *  stands on its wheels. */
inline GameObject& flat_ground(Engine& engine, float size = 400) {
  GameObject& g = engine.create_object("Ground");
  g.transform().set_position({0, -0.5f, 0});
  box(g, {size, 1, size});
  return g;
}

/** A car with its chassis centre at `position`: at 0.7 m above flat ground its wheels touch at full
 *  extension. Inputs, if any, go on after the controller. */
inline VehicleController& make_test_car(Engine& engine, const std::string& name, const Vec3& position,
                                        const Quat& rotation = Quat(1, 0, 0, 0)) {
  GameObject& c = engine.create_object(name);
  c.transform().set_position_and_rotation(position, rotation);
  const struct {
    const char* name;
    Vec3 at;
  } wheels[] = {{"WheelFL", {-0.8f, -0.35f, 1.3f}},
                {"WheelFR", {0.8f, -0.35f, 1.3f}},
                {"WheelRL", {-0.8f, -0.35f, -1.3f}},
                {"WheelRR", {0.8f, -0.35f, -1.3f}}};
  for (const auto& w : wheels) engine.create_object(w.name, &c).transform().set_local_position(w.at);
  box(c, {1.8f, 0.7f, 4.0f});
  c.add_component<RigidBody>()->mass = 1200;
  return *c.add_component<VehicleController>();
}

}  // namespace lp::testing
