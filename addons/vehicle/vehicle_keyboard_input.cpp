#include "addons/vehicle/vehicle_keyboard_input.hpp"

#include "addons/vehicle/vehicle_controller.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"

namespace lp {

void VehicleKeyboardInput::register_class(Registry& registry) {
  registry.add<VehicleKeyboardInput>("VehicleKeyboardInput").field("vehicle", &VehicleKeyboardInput::vehicle);
}

VehicleController* VehicleKeyboardInput::target() const {
  if (VehicleController* v = vehicle.get()) return v;
  return game_object().get_component_in_parent<VehicleController>();
}

void VehicleKeyboardInput::on_update() {
  const Input& in = engine().input();
  const bool left = in.key(Key::LeftArrow) || in.key(Key::A);
  const bool right = in.key(Key::RightArrow) || in.key(Key::D);
  const bool up = in.key(Key::UpArrow) || in.key(Key::W);
  const bool down = in.key(Key::DownArrow) || in.key(Key::S);
  const bool space = in.key(Key::Space);
  if (!(left || right || up || down || space)) {
    if (m_writing) release();
    return;
  }
  VehicleController* v = target();
  if (!v) return;
  v->steering = static_cast<float>(right) - static_cast<float>(left);
  v->throttle = static_cast<float>(up) - static_cast<float>(down);
  v->brake = 0;
  v->handbrake = space ? 1.0f : 0.0f;
  m_writing = true;
}

void VehicleKeyboardInput::on_disable() {
  if (m_writing) release();
}

void VehicleKeyboardInput::release() {
  m_writing = false;
  if (VehicleController* v = target()) v->steering = v->throttle = v->brake = v->handbrake = 0;
}

}  // namespace lp
