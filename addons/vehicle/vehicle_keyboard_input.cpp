/*
 * Turns held keys into a vehicle's inputs each frame. m_writing records that this component wrote
 * last, so letting go of the keys, or switching it off, zeroes the inputs once and then leaves
 * them to other writers.
 */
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

KeyboardDrive VehicleKeyboardInput::read(const Input& in, bool side_arrows) {
  const bool left = (side_arrows && in.key(Key::LeftArrow)) || in.key(Key::A);
  const bool right = (side_arrows && in.key(Key::RightArrow)) || in.key(Key::D);
  const bool up = in.key(Key::UpArrow) || in.key(Key::W);
  const bool down = in.key(Key::DownArrow) || in.key(Key::S);
  const bool space = in.key(Key::Space);
  KeyboardDrive drive;
  // Opposite keys cancel: left and right together give 1 - 1 = 0. They still count as held below,
  // so that 0 is written to the car.
  drive.steering = static_cast<float>(right) - static_cast<float>(left);
  drive.throttle = static_cast<float>(up) - static_cast<float>(down);
  drive.handbrake = space ? 1.0f : 0.0f;
  drive.any = left || right || up || down || space;
  return drive;
}

void VehicleKeyboardInput::on_update() {
  const KeyboardDrive drive = read(engine().input());
  if (!drive.any) {
    if (m_writing) release();
    return;
  }
  VehicleController* v = target();
  if (!v) return;
  v->steering = drive.steering;
  v->throttle = drive.throttle;
  v->brake = 0;
  v->handbrake = drive.handbrake;
  // Set only after a real write, so keys pressed with no vehicle to drive leave nothing to clear.
  m_writing = true;
}

void VehicleKeyboardInput::on_disable() {
  if (m_writing) release();
}

// Looks the vehicle up again rather than keeping a pointer, so one that has gone since the last
// write is skipped.
void VehicleKeyboardInput::release() {
  m_writing = false;
  if (VehicleController* v = target()) v->steering = v->throttle = v->brake = v->handbrake = 0;
}

}  // namespace lp
