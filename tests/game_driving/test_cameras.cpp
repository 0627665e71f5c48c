// The view buttons, the spin, the look-at and the screen fader.

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_camera.hpp"
#include "driving_test_support.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/ui.hpp"
#include "game/gameplay/cameras.hpp"

namespace liftpark::test {
namespace {

using Cameras = DrivingTest;

// The steps form a ring: each press is made on the button that the step before left visible, so
// the order of the table matters and the last row must lead back to button 0. The car stays
// unturned at the origin, so the local offsets of its child views are also the world positions
// expected of the camera.
TEST_F(Cameras, ViewButtonsCycleFrontBackFollow) {
  lp::GameObject& main = m_engine.create_object("Main Camera");
  lp::VehicleCamera& vc = *main.add_component<lp::VehicleCamera>();
  // The camera's place is checked one frame after each press, so no damping may be left to spread
  // the move over several frames.
  vc.follow_damping = 0;
  lp::GameObject& car = m_engine.create_object("Car");
  lp::GameObject& front = m_engine.create_object("FrontView", &car);
  front.transform().set_local_position({0, 1.5f, 3});
  lp::GameObject& back = m_engine.create_object("BackView", &car);
  back.transform().set_local_position({0, 2, -6});
  lp::GameObject& buttons = m_engine.create_object("ViewButtons");
  CameraControlls_ZR61& views = *buttons.add_component<CameraControlls_ZR61>();
  lp::GameObject* btn[3] = {&m_engine.create_object("frontBtn", &buttons),
                            &m_engine.create_object("backFixedbtn", &buttons),
                            &m_engine.create_object("smoothFollowbtn", &buttons)};
  // Leaves frontBtn as the one visible button, which is what `shown = 0` below starts from.
  btn[1]->set_active(false);
  btn[2]->set_active(false);
  views.MainCamera = &main;
  views.frontBtn = btn[0];
  views.backFixedbtn = btn[1];
  views.smoothFollowbtn = btn[2];
  views.frontFixed = &front;
  views.BackFixedcam = &back;
  views.SmoothFollowCam = &car;
  frames(1);

  // One press and the state expected after it. A null `follow` means that the follow target is not
  // compared in that step.
  struct Step {
    void (CameraControlls_ZR61::*press)();
    int mode;
    lp::GameObject* fixed;
    lp::GameObject* follow;
    int visible;  // the one button shown afterwards
    lp::Vec3 camera_at;
  };
  // Mode 0 is a fixed view and mode 1 the smooth follow. The last row still names the back view as
  // the fixed target, because going over to follow leaves that reference as backCam set it.
  const Step steps[] = {
      {&CameraControlls_ZR61::frontCam, 0, &front, nullptr, 1, {0, 1.5f, 3}},
      {&CameraControlls_ZR61::backCam, 0, &back, nullptr, 2, {0, 2, -6}},
      {&CameraControlls_ZR61::smooothFollowCam, 1, &back, &car, 0, {0, vc.follow_height, -vc.follow_distance}},
  };
  int shown = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.visible);
    ASSERT_TRUE(btn[shown]->active_self()) << "the press goes to the visible button";
    (views.*s.press)();
    EXPECT_EQ(vc.mode, s.mode);
    EXPECT_EQ(vc.fixed_target.get(), s.fixed);
    if (s.follow) {
      EXPECT_EQ(vc.follow_target.get(), s.follow);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(btn[i]->active_self(), i == s.visible) << "button " << i;
    frames(1);
    const lp::Vec3 at = main.transform().position();
    EXPECT_NEAR(at.x, s.camera_at.x, 1e-3f);
    EXPECT_NEAR(at.y, s.camera_at.y, 1e-3f);
    EXPECT_NEAR(at.z, s.camera_at.z, 1e-3f);
    shown = s.visible;
  }
  EXPECT_TRUE(btn[0]->active_self()) << "three presses come back to the front view's button";
}

// The main camera object exists but carries no VehicleCamera. The press must log that and leave
// both buttons alone, or the button on show would no longer match the view in use.
TEST_F(Cameras, ViewButtonWithoutVehicleCameraChangesNothing) {
  lp::GameObject& main = m_engine.create_object("Main Camera");
  lp::GameObject& b = m_engine.create_object("frontBtn");
  lp::GameObject& next = m_engine.create_object("backFixedbtn");
  next.set_active(false);
  CameraControlls_ZR61& views = *m_engine.create_object("Views").add_component<CameraControlls_ZR61>();
  views.MainCamera = &main;
  views.frontBtn = &b;
  views.backFixedbtn = &next;
  views.frontCam();
  EXPECT_TRUE(b.active_self());
  EXPECT_FALSE(next.active_self());
  EXPECT_EQ(lp::log::count_containing("CameraControlls_ZR61.frontCam: no VehicleCamera"), 1u);
}

// 60 frames of 1/60 s make one second, hence the 50 degrees. The start angle holds at most one
// frame's turn, so the difference is taken far from the wrap at 360.
TEST_F(Cameras, SpinRunsOnScaledTime) {
  lp::GameObject& o = m_engine.create_object("Spinner");
  o.add_component<RotateCam_ZR61>();
  frames(1);
  const float start = o.transform().euler_angles().y;
  frames(60);
  EXPECT_NEAR(o.transform().euler_angles().y - start, 50, 0.01f);
  m_engine.clock().set_time_scale(0);
  const lp::Quat still = o.transform().rotation();
  frames(120);
  EXPECT_NEAR(glm::dot(o.transform().rotation(), still), 1.0f, 1e-6f);
}

TEST_F(Cameras, LookAtFacesThePlayer) {
  lp::GameObject& o = m_engine.create_object("Arrow");
  lp::GameObject& player = m_engine.create_object("Player");
  Lookat_ZR61& look = *o.add_component<Lookat_ZR61>();
  frames(2);  // no player: stays as it is
  EXPECT_NEAR(glm::dot(o.transform().rotation(), lp::Quat(1, 0, 0, 0)), 1.0f, 1e-6f);
  look.player = &player;
  // The arrow stands at the origin, so the player's normalised position is the direction wanted.
  // The second point lies 4 up, so turning about the vertical axis alone would not pass.
  for (const lp::Vec3 at : {lp::Vec3(10, 0, 0), lp::Vec3(-3, 4, -5)}) {
    player.transform().set_position(at);
    frames(1);
    const lp::Vec3 f = o.transform().forward();
    const lp::Vec3 want = glm::normalize(at);
    EXPECT_NEAR(glm::dot(f, want), 1.0f, 1e-5f);
  }
}

class Fader : public DrivingTest {
 protected:
  // The image and the sprite go on before the fader, and one frame is run so that the fader has
  // started before a test sets colours.
  ScreenFader_ZR61& fader(bool image, bool sprite) {
    lp::GameObject& o = m_engine.create_object("Fade");
    if (image) m_image = o.add_component<lp::Image>();
    if (sprite) m_sprite = o.add_component<lp::SpriteRenderer>();
    ScreenFader_ZR61& f = *o.add_component<ScreenFader_ZR61>();
    frames(1);
    return f;
  }
  lp::Image* m_image = nullptr;
  lp::SpriteRenderer* m_sprite = nullptr;
};

TEST_F(Fader, FadeToBlackMovesAThirtiethOfTheWayEachFrameEvenPaused) {
  for (double scale : {1.0, 0.0}) {
    SCOPED_TRACE(scale);
    // Drops the objects of the previous scale; fader() then builds new ones and points m_image at
    // the new image.
    m_engine.clear();
    m_engine.clock().set_time_scale(scale);
    ScreenFader_ZR61& f = fader(true, false);
    EXPECT_FALSE(f.DoFade);
    EXPECT_TRUE(f.UnDoFade);
    m_image->color = {0.8f, 0.6f, 0.4f, 0.9f};
    frames(3);
    EXPECT_EQ(m_image->color, (lp::Color{0.8f, 0.6f, 0.4f, 0.9f})) << "nothing moves before a fade is asked for";

    // Speed 2 gives a share of 2/60 per frame, so red goes from 0.8 to about 0.7733 in the first
    // one. Alpha shrinks along with the colours. The pass at scale 0 expects the same numbers, so
    // the fade has to run on unscaled time.
    f.FadeToBlack(2);
    lp::Color before = m_image->color;
    for (int i = 0; i < 30; ++i) {
      frames(1);
      const float left = 1 - 2.0f / 60;  // about 3.3 % of the remaining way each frame
      EXPECT_NEAR(m_image->color.r, before.r * left, 1e-6f);
      EXPECT_NEAR(m_image->color.g, before.g * left, 1e-6f);
      EXPECT_NEAR(m_image->color.b, before.b * left, 1e-6f);
      EXPECT_NEAR(m_image->color.a, before.a * left, 1e-6f);
      // Measuring from the last frame's colour keeps rounding errors from adding up over the 30
      // frames.
      before = m_image->color;
    }
    f.FadeToClear(60);  // k clamps to 1: opaque white in one frame
    frames(1);
    EXPECT_EQ(m_image->color, (lp::Color{1, 1, 1, 1}));
  }
}

TEST_F(Fader, SpriteRendererWinsOverImage) {
  ScreenFader_ZR61& f = fader(true, true);
  EXPECT_EQ(f.sr.get(), m_sprite);
  m_image->color = m_sprite->color = {1, 1, 1, 1};
  // 6/60 is a tenth of the way, which takes the sprite's alpha from 1 to 0.9 in one frame.
  f.FadeToBlack(6);
  frames(1);
  EXPECT_NEAR(m_sprite->color.a, 0.9f, 1e-6f);
  EXPECT_EQ(m_image->color, (lp::Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace liftpark::test
