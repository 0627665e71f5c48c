/*
 * Turns button and arrow-key presses into a ramping drive value, and keeps wheels spinning. Press
 * and release handlers only set flags or zero the value; on_update does the ramping and publishes
 * the result through m_value_out, which is bound to the derived class's static. The wheel spinner
 * is separate and uses a delayed routine to switch itself back on.
 */
#include "game/objectives/controls.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"

namespace liftpark {

float Controlshorizontal::SteeringEular = 0;
float Controlsvertical::SteeringEular = 0;

// Clearing the opposite flag makes the latest press win while both buttons are held.
void DriveControl::OnBtnLeftPress() {
  left = false;
  right = true;
}

void DriveControl::OnBtnRightPress() {
  left = true;
  right = false;
}

// The value drops to 0 even if the other button is still held; that button's flag stays set, so
// the ramp starts again from 0.
void DriveControl::OnBtnLeftRelease() {
  right = false;
  release_to_zero();
}

void DriveControl::OnBtnRightRelease() {
  left = false;
  release_to_zero();
}

void DriveControl::release_to_zero() {
  Steeringtemp = 0;
  m_value_out = 0;
}

// The static copy outlives a single control, so a starting one clears what an earlier one left
// there.
void DriveControl::on_start() { m_value_out = 0; }

void DriveControl::on_update() {
  // Single-precision steps of 0.1 from 0 reach 1.0000001 after ten frames and stop there; turning from one
  // end to the other without a release can end at up to 1.1 either way.
  if (left && Steeringtemp <= 1) {
    Steeringtemp = Steeringtemp + 0.1f;
    m_value_out = Steeringtemp;
  }
  if (right && Steeringtemp > -1) {
    Steeringtemp = Steeringtemp - 0.1f;
    m_value_out = Steeringtemp;
  }
  // Keys are read after the ramp, so a press first changes the value on the next frame, while a
  // release zeroes it in this one.
  const lp::Input& input = lp::engine().input();
  if (input.key_down(lp::Key::LeftArrow)) OnBtnLeftPress();
  if (input.key_up(lp::Key::LeftArrow)) OnBtnLeftRelease();
  if (input.key_down(lp::Key::RightArrow)) OnBtnRightPress();
  if (input.key_up(lp::Key::RightArrow)) OnBtnRightRelease();
}

lp::Routine MoveTires_ZR61::startTireMove() {
  co_await wait(1.0);
  set_enabled(true);
}

void MoveTires_ZR61::on_update() {
  const lp::Clock& clock = lp::engine().clock();
  // m_started_any lets the first routine start even when the clock reads 0, the initial value of
  // m_last_start.
  if (!m_started_any || clock.time() != m_last_start) {
    m_started_any = true;
    m_last_start = clock.time();
    start_routine(startTireMove(), "startTireMove");
  }
  transform().rotate(lp::Vec3(k_degrees_per_second * static_cast<float>(clock.delta()), 0, 0), lp::Space::Self);
}

namespace {
// A template, because each derived class has its own SteeringEular to register.
template <class C>
void register_drive_control(lp::Registry& registry, const char* name) {
  registry.add<C>(name)
      .field("lefttex", &C::lefttex)
      .field("Right", &C::Right)
      .field("LeftRect", &C::LeftRect)
      .field("RightRect", &C::RightRect)
      .field("Steeringtemp", &C::Steeringtemp)
      .field("left", &C::left)
      .field("right", &C::right)
      .static_field("SteeringEular", &C::SteeringEular)
      .method("OnBtnLeftPress", &C::OnBtnLeftPress)
      .method("OnBtnRightPress", &C::OnBtnRightPress)
      .method("OnBtnLeftRelease", &C::OnBtnLeftRelease)
      .method("OnBtnRightRelease", &C::OnBtnRightRelease);
}
}  // namespace

void register_controls(lp::Registry& registry) {
  register_drive_control<Controlshorizontal>(registry, "Controlshorizontal");
  register_drive_control<Controlsvertical>(registry, "Controlsvertical");
  registry.add<MoveTires_ZR61>("MoveTires_ZR61").routine("startTireMove", &MoveTires_ZR61::startTireMove);
}

}  // namespace liftpark
