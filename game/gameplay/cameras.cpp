/*
 * Moves, turns and tints objects around the gameplay camera. The view buttons only write a mode
 * and a target to the vehicle camera, while a rig copies the driven car's pose so that view points
 * placed under it travel along. The spin, the turn-to-target and the fader each work on their own
 * object every frame. None of these classes calls another; what links them is the objects their
 * fields refer to.
 */
#include "game/gameplay/cameras.hpp"

#include <algorithm>

#include "addons/vehicle/vehicle_camera.hpp"
#include "addons/vehicle/vehicle_manager.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/ui.hpp"
#include "engine/platform/log.hpp"

namespace liftpark {

// ---- view buttons ----

void CameraControlls_ZR61::open_view(const char* method, int mode, lp::GameObject* view,
                                     const lp::Ref<lp::GameObject>& hide, const lp::Ref<lp::GameObject>& show) {
  lp::GameObject* holder = MainCamera.get();
  lp::VehicleCamera* camera = holder ? holder->get_component<lp::VehicleCamera>() : nullptr;
  // Leaving before any button is switched keeps the shown button in step with the view, so the
  // same press can be tried again.
  if (!camera) {
    lp::log::warn("{}: CameraControlls_ZR61.{}: no VehicleCamera on MainCamera ({})", game_object().path(), method,
                  holder ? holder->path() : "empty");
    return;
  }
  camera->mode = mode;
  // Fixed and chase views keep separate targets. Only the one for the new mode is written; the
  // other keeps its last value until its own button is pressed.
  if (mode == lp::VehicleCamera::k_fixed) camera->fixed_target = lp::Ref<lp::GameObject>(view);
  else camera->follow_target = lp::Ref<lp::GameObject>(view);
  // Either button may be unset and is then skipped, with the view already changed. The three
  // callers form a ring: front shows the back button, back shows the follow button, follow shows
  // the front one.
  if (lp::GameObject* b = hide.get()) b->set_active(false);
  if (lp::GameObject* b = show.get()) b->set_active(true);
}

void CameraControlls_ZR61::frontCam() {
  open_view("frontCam", lp::VehicleCamera::k_fixed, frontFixed.get(), frontBtn, backFixedbtn);
}

void CameraControlls_ZR61::backCam() {
  open_view("backCam", lp::VehicleCamera::k_fixed, BackFixedcam.get(), backFixedbtn, smoothFollowbtn);
}

void CameraControlls_ZR61::smooothFollowCam() {
  open_view("smooothFollowCam", lp::VehicleCamera::k_follow, SmoothFollowCam.get(), smoothFollowbtn, frontBtn);
}

void CameraControlls_ZR61::register_class(lp::Registry& registry) {
  registry.add<CameraControlls_ZR61>("CameraControlls_ZR61")
      .field("MainCamera", &CameraControlls_ZR61::MainCamera)
      .field("frontBtn", &CameraControlls_ZR61::frontBtn)
      .field("backFixedbtn", &CameraControlls_ZR61::backFixedbtn)
      .field("smoothFollowbtn", &CameraControlls_ZR61::smoothFollowbtn)
      .field("frontFixed", &CameraControlls_ZR61::frontFixed)
      .field("BackFixedcam", &CameraControlls_ZR61::BackFixedcam)
      .field("SmoothFollowCam", &CameraControlls_ZR61::SmoothFollowCam)
      .method("frontCam", &CameraControlls_ZR61::frontCam)
      .method("backCam", &CameraControlls_ZR61::backCam)
      .method("smooothFollowCam", &CameraControlls_ZR61::smooothFollowCam);
}

// The manager and its car are looked up on each call and not kept, so a newly selected car is
// followed from the next update.
void ViewRig::follow_driven_car() {
  lp::GameObject* holder = manager.get();
  const lp::VehicleManager* vehicles = holder ? holder->get_component<lp::VehicleManager>() : nullptr;
  const lp::GameObject* car = vehicles ? vehicles->current_object() : nullptr;
  if (!car) return;
  // Position and rotation are both copied, so children of the rig keep their offsets relative to
  // the car as it turns.
  transform().set_position_and_rotation(car->transform().position(), car->transform().rotation());
}

void ViewRig::on_update() { follow_driven_car(); }

// Again after the cars have moved this frame, so a fixed view does not trail its car by a frame whichever
// late update runs first.
void ViewRig::on_late_update() { follow_driven_car(); }

void ViewRig::register_class(lp::Registry& registry) {
  registry.add<ViewRig>("ViewRig").field("manager", &ViewRig::manager);
}

// ---- spin and look-at ----

void RotateCam_ZR61::on_update() {
  // Scaling by the frame's length keeps the speed the same at any frame rate: a frame of 0.02 s
  // turns the object 1 degree.
  const float step = k_degrees_per_second * static_cast<float>(lp::engine().clock().delta());
  transform().rotate(lp::Vec3(0, step, 0), lp::Space::Self);
}

void RotateCam_ZR61::register_class(lp::Registry& registry) { registry.add<RotateCam_ZR61>("RotateCam_ZR61"); }

void Lookat_ZR61::on_update() {
  lp::GameObject* target = player.get();
  if (!target) return;
  const lp::Vec3 at = target->transform().position();
  // With both objects at the same point there is no direction to face, so the object keeps its
  // last facing.
  if (glm::length(at - transform().position()) > 1e-5f) transform().look_at(at);
}

void Lookat_ZR61::register_class(lp::Registry& registry) {
  registry.add<Lookat_ZR61>("Lookat_ZR61").field("player", &Lookat_ZR61::player);
}

// ---- fader ----

void ScreenFader_ZR61::on_start() {
  // Replaces whatever references the fields held with the components found on this object.
  FadeImg = game_object().get_component<lp::Image>();
  sr = game_object().get_component<lp::SpriteRenderer>();
  // Both flags are set here, so a fade must be asked for after the start to keep its direction.
  DoFade = false;
  UnDoFade = true;
}

void ScreenFader_ZR61::FadeToBlack(float setfadespeed) {
  fadeSpeed = setfadespeed;
  // One flag goes on as the other goes off; with both on, the two blends would pull against each
  // other every frame.
  DoFade = true;
  UnDoFade = false;
}

void ScreenFader_ZR61::FadeToClear(float setfadespeed) {
  fadeSpeed = setfadespeed;
  DoFade = false;
  UnDoFade = true;
}

namespace {
// Moves each channel by a share `k` of the distance left, so repeated calls slow down as they near
// the target: from 1 toward 0 with k = 0.25 gives 0.75, then 0.5625. Only k = 1 lands on it at
// once.
lp::Color toward(const lp::Color& c, float to, float k) {
  return {c.r + (to - c.r) * k, c.g + (to - c.g) * k, c.b + (to - c.b) * k, c.a + (to - c.a) * k};
}
}  // namespace

void ScreenFader_ZR61::on_update() {
  // Points into the component itself, so the blends below change the shown colour directly. It is
  // looked up anew each frame and not kept.
  lp::Color* color = nullptr;
  if (lp::SpriteRenderer* s = sr.get()) color = &s->color;
  else if (lp::Image* i = FadeImg.get()) color = &i->color;
  if (!color) return;
  // Unscaled on purpose: the fade runs on while the time scale is 0.
  const float k = std::clamp(fadeSpeed * static_cast<float>(lp::engine().clock().unscaled_delta()), 0.0f, 1.0f);
  // The upper clamp makes a long frame land on the target and not pass it: speed 2 over 0.6 s
  // gives 1.2, cut to 1.
  if (DoFade) *color = toward(*color, 0, k);
  if (UnDoFade) *color = toward(*color, 1, k);
}

void ScreenFader_ZR61::register_class(lp::Registry& registry) {
  registry.add<ScreenFader_ZR61>("ScreenFader_ZR61")
      .field("fadeSpeed", &ScreenFader_ZR61::fadeSpeed)
      .field("FadeImg", &ScreenFader_ZR61::FadeImg)
      .field("sr", &ScreenFader_ZR61::sr)
      .field("DoFade", &ScreenFader_ZR61::DoFade)
      .field("UnDoFade", &ScreenFader_ZR61::UnDoFade)
      .method("FadeToClear", &ScreenFader_ZR61::FadeToClear)
      .method("FadeToBlack", &ScreenFader_ZR61::FadeToBlack);
}

// ---- lift buttons ----

void Objconttt_ZR61::register_class(lp::Registry& registry) {
  registry.add<Objconttt_ZR61>("Objconttt_ZR61")
      .field("elvatebtn2", &Objconttt_ZR61::elvatebtn2)
      .field("elvatebtn3", &Objconttt_ZR61::elvatebtn3)
      .field("ObjL1", &Objconttt_ZR61::ObjL1);
}

}  // namespace liftpark
