#pragma once
// Small behaviours around the gameplay camera: the view buttons, a constant spin, a turn-to-target, the
// full-screen colour fader and the holder of two car-lift buttons. The chase view that other behaviours aim
// for their camera shots is the vehicle package's FollowCamera on the main camera.

#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"

namespace lp {
struct Registry;
class GameObject;
class Image;
class SpriteRenderer;
class VehicleCamera;
}  // namespace lp

namespace liftpark {

/**
 * Three view buttons, one shown at a time; each opens its view on the VehicleCamera of `MainCamera` (mode
 * first, then the view's transform) and shows the button of the view after it:
 * frontCam: fixed from `frontFixed`, shows `backFixedbtn`; backCam: fixed from `BackFixedcam`, shows
 * `smoothFollowbtn`; smooothFollowCam: following `SmoothFollowCam`, shows `frontBtn`.
 * With no vehicle camera on `MainCamera` the press is logged and nothing changes.
 */
class CameraControlls_ZR61 final : public lp::Behaviour {
 public:
  lp::Ref<lp::GameObject> MainCamera;
  lp::Ref<lp::GameObject> frontBtn;
  lp::Ref<lp::GameObject> backFixedbtn;
  lp::Ref<lp::GameObject> smoothFollowbtn;
  lp::Ref<lp::GameObject> frontFixed;
  lp::Ref<lp::GameObject> BackFixedcam;
  lp::Ref<lp::GameObject> SmoothFollowCam;

  void frontCam();
  void backCam();
  void smooothFollowCam();

  static void register_class(lp::Registry& registry);

 private:
  void open_view(const char* method, int mode, lp::GameObject* view, const lp::Ref<lp::GameObject>& hide,
                 const lp::Ref<lp::GameObject>& show);
};

/**
 * Keeps its object on the car the vehicle manager on `manager` drives, at its position and facing, so the
 * view points under it (the camera buttons' fixed views and chase target) follow whichever car is selected.
 * With no manager or no car selected it stays where it is.
 */
class ViewRig final : public lp::Behaviour {
 public:
  lp::Ref<lp::GameObject> manager;
  void on_update() override;
  void on_late_update() override;
  static void register_class(lp::Registry& registry);

 private:
  void follow_driven_car();
};

/** Turns its object about its own vertical axis at 50 degrees per second of scaled time. */
class RotateCam_ZR61 final : public lp::Behaviour {
 public:
  static constexpr float k_degrees_per_second = 50;
  void on_update() override;
  static void register_class(lp::Registry& registry);
};

/** Turns its object each frame to face `player`; with none set it stays as it is. */
class Lookat_ZR61 final : public lp::Behaviour {
 public:
  lp::Ref<lp::GameObject> player;
  void on_update() override;
  static void register_class(lp::Registry& registry);
};

/**
 * Fades the colour of the UI image or sprite renderer on its own object, on unscaled time so it goes on
 * while the game is paused. Each frame, with k = fadeSpeed * unscaled delta clamped to 0..1, while `DoFade`
 * the colour (alpha included) moves a fraction k toward (0, 0, 0, 0), then while `UnDoFade` toward
 * (1, 1, 1, 1). FadeToBlack sets the first, FadeToClear the second: black fades the overlay to transparent,
 * clear makes it opaque white. A sprite renderer wins over an image when the object has both. Nothing
 * changes until one of the two is called, since `fadeSpeed` starts at 0.
 */
class ScreenFader_ZR61 final : public lp::Behaviour {
 public:
  float fadeSpeed = 0;
  lp::Ref<lp::Image> FadeImg;
  lp::Ref<lp::SpriteRenderer> sr;
  bool DoFade = false;
  bool UnDoFade = false;

  void FadeToClear(float setfadespeed);
  void FadeToBlack(float setfadespeed);

  void on_start() override;
  void on_update() override;

  static void register_class(lp::Registry& registry);
};

/** Holds the two car-lift buttons that the parking spots switch; `ObjL1` is kept for the scenes. */
class Objconttt_ZR61 final : public lp::Behaviour {
 public:
  lp::Ref<lp::GameObject> elvatebtn2;
  lp::Ref<lp::GameObject> elvatebtn3;
  std::vector<lp::Ref<lp::GameObject>> ObjL1;

  static void register_class(lp::Registry& registry);
};

}  // namespace liftpark
