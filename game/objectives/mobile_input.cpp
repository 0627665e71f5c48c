/*
 * Feeds the drive controls' class-wide values and the keyboard into a vehicle. The frame update
 * only notes a reset press in m_doReset; the physics step reads the inputs, splits the drive value
 * through pedals(), writes the four inputs and then carries out a noted reset. The flag keeps a
 * press made between two physics steps from being lost.
 */
#include "game/objectives/mobile_input.hpp"

#include <algorithm>

#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "game/objectives/controls.hpp"

namespace liftpark {

Pedals Vechiclemmobileinputs::pedals(bool continuous, float f, float s) {
  if (!continuous) return {f, 0};
  if (f < -0.1f) return {f, 0};
  if (s > 0.1f) return {f, 0};
  if (f <= 0.1f) return {0, 0};
  if (s >= -0.1f) return {f, 0};
  // With `continuous`, f = 0.5 at s = -3 passes every test above and brakes with 0.5; at s = 0 the
  // line before this one has already returned throttle 0.5.
  return {0, f};
}

void Vechiclemmobileinputs::set_reset_key_name(std::string name) {
  // The name is parsed before either member changes, so an unknown one throws with the old key and
  // name intact.
  const std::optional<lp::Key> key = lp::key_from_name(name);
  if (!key) throw lp::RegistryError("resetVehicleKey: '" + name + "' is not a key name");
  m_reset_key = *key;
  m_reset_key_name = std::move(name);
}

void Vechiclemmobileinputs::on_enable() {
  if (!target) target = game_object().get_component<lp::VehicleController>();
}

void Vechiclemmobileinputs::on_update() {
  if (target && lp::engine().input().key_down(m_reset_key)) m_doReset = true;
}

void Vechiclemmobileinputs::on_fixed_update() {
  lp::VehicleController* car = target.get();
  if (!car) return;
  const lp::Input& in = lp::engine().input();
  float steer = Controlshorizontal::SteeringEular;
  float f = Controlsvertical::SteeringEular;
  float handbrake = std::clamp(in.axis(handbrakeAxis), 0.0f, 1.0f);
  // The keyboard adds to the buttons; the side arrows already act through the drive controls.
  const lp::KeyboardDrive keys = lp::VehicleKeyboardInput::read(in, false);
  // Without a key the value passes unclamped: 1.1 stays 1.1. With key +1 it becomes 1, with key -1
  // about 0.1.
  auto add = [](float value, float key) { return key == 0 ? value : std::clamp(value + key, -1.0f, 1.0f); };
  steer = add(steer, keys.steering);
  f = add(f, keys.throttle);
  handbrake = std::max(handbrake, keys.handbrake);
  const Pedals p = pedals(continuousForwardAndReverse, f, car->speed());
  car->steering = steer;
  car->throttle = p.throttle;
  car->brake = p.brake;
  car->handbrake = handbrake;
  if (m_doReset) {
    car->reset();
    m_doReset = false;
  }
}

void Vechiclemmobileinputs::register_class(lp::Registry& registry) {
  registry.add<Vechiclemmobileinputs>("Vechiclemmobileinputs")
      .field("target", &Vechiclemmobileinputs::target)
      .field("continuousForwardAndReverse", &Vechiclemmobileinputs::continuousForwardAndReverse)
      .field("steerAxis", &Vechiclemmobileinputs::steerAxis)
      .field("throttleAndBrakeAxis", &Vechiclemmobileinputs::throttleAndBrakeAxis)
      .field("handbrakeAxis", &Vechiclemmobileinputs::handbrakeAxis)
      .property("resetVehicleKey", &Vechiclemmobileinputs::reset_key_name, &Vechiclemmobileinputs::set_reset_key_name)
      .field("m_doReset", &Vechiclemmobileinputs::m_doReset);
}

}  // namespace liftpark
