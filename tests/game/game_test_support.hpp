#pragma once
// What the game's unit tests share: a fresh engine with the game's classes registered and every class-wide
// field at its start value, the gameplay dialog controller with a hidden panel behind each of its fields, and
// an ad manager stand-in that records (or fails) every operation the screen ad facade forwards.

#include <memory>
#include <string_view>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_script.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/ui.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/panels_handler.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "game/objectives/controls.hpp"
#include "game/register.hpp"

namespace liftpark::test {

/** Records every forwarded operation; the ones named in `failing` throw after being recorded. */
class AdsStandIn final : public AdsScript {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> failing;

  void Show_TopLeftB() override { note("Show_TopLeftB"); }
  void Show_TopRightB() override { note("Show_TopRightB"); }
  void Show_TopLeftLargeB() override { note("Show_TopLeftLargeB"); }
  void Show_BottomLeftLargeB() override { note("Show_BottomLeftLargeB"); }
  void Hide_TopLeftB() override { note("Hide_TopLeftB"); }
  void Hide_TopRightB() override { note("Hide_TopRightB"); }
  void Hide_BottomLeftB() override { note("Hide_BottomLeftB"); }
  void Hide_TopLeftLargeB() override { note("Hide_TopLeftLargeB"); }
  void Hide_TopRightLargeB() override { note("Hide_TopRightLargeB"); }
  void Hide_BottomLeftLargeB() override { note("Hide_BottomLeftLargeB"); }
  void Hide_BottomRightLargeB() override { note("Hide_BottomRightLargeB"); }
  void Show_Interstitial() override { note("Show_Interstitial"); }
  void Show_Rewarded() override { note("Show_Rewarded"); }

 private:
  void note(const std::string& what) {
    calls.push_back(what);
    for (const auto& f : failing)
      if (f == what) throw std::runtime_error("no fill for " + what);
  }
};

/** The game's behaviours on their own: every class registered, no physics world, so that contacts come only
 *  from the test. */
inline std::unique_ptr<lp::Engine> make_game_test_engine() {
  lp::EngineSetup setup = game_setup();
  setup.physics = false;
  return lp::make_engine(setup);
}

/** A fresh engine per test, class-wide fields at their start values, and an empty log record. */
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lp::log::clear_memory();
    AdsScript::instance = nullptr;
    TimeManager_ZR61::isGamePaused = false;
    TimeManager_ZR61::isTimeOver = false;
    Controlshorizontal::SteeringEular = 0;
    Controlsvertical::SteeringEular = 0;
    missionstart_ZR61::IsElevated_Game = false;
    missionstart_ZR61::again = true;
    PanelsHandler_ZR61::show_even_ad = 1;
    HitParkingCar_ZR61::counter = 0;
    HitParkingCar_ZR61::lastHittedcar.clear();
  }
  void TearDown() override { AdsScript::instance = nullptr; }

  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) m_engine.frame(dt);
  }

  /** Calls a registered method as a button would: a scene error inside it is logged, not thrown. */
  bool call(lp::Behaviour& target, std::string_view cls, std::string_view method, const lp::Scalar& arg = {}) {
    return m_engine.call_method(target, lp::Registry::global().get(cls).method(method), arg);
  }

  std::unique_ptr<lp::Engine> m_ready = make_game_test_engine();
  lp::Engine& m_engine = *m_ready;
};

/** The dialog controller's panels and controls, each a child of a "Canvas" root, all hidden except the play
 *  controls; `dialogs` is the controller they are given to. */
struct DialogPanels {
  PanelsHandler_ZR61* dialogs = nullptr;
  lp::GameObject* success = nullptr;
  lp::GameObject* failed = nullptr;
  lp::GameObject* timesup = nullptr;
  lp::GameObject* gameover = nullptr;
  lp::GameObject* paused = nullptr;
  lp::GameObject* nitros = nullptr;
  lp::GameObject* health = nullptr;
  lp::GameObject* direction = nullptr;
  lp::GameObject* mission = nullptr;
  lp::GameObject* loading = nullptr;
  lp::GameObject* pause_button = nullptr;
  lp::GameObject* timebar = nullptr;
  lp::GameObject* controls = nullptr;
  lp::GameObject* zoom = nullptr;
  lp::Text* final_time = nullptr;
};

/** Puts a dialog controller on `camera` (which should carry an AudioSource) and builds its panels. */
inline DialogPanels add_dialogs(lp::Engine& engine, lp::GameObject& camera) {
  DialogPanels p;
  lp::GameObject& canvas = engine.create_object("Canvas");
  auto panel = [&](const char* name, bool shown) {
    lp::GameObject& o = engine.create_object(name, &canvas);
    o.set_active(shown);
    return &o;
  };
  p.success = panel("success", false);
  p.failed = panel("failed", false);
  p.timesup = panel("timesup", false);
  p.gameover = panel("gameover", false);
  p.paused = panel("paused", false);
  p.nitros = panel("GetMoreNitros", false);
  p.health = panel("DiagetHealth", false);
  p.direction = panel("DirectionPanal", false);
  p.mission = panel("missionDialoge", false);
  p.loading = panel("Loadingpanelll", false);
  p.pause_button = panel("pauseButton", false);
  p.timebar = panel("Timebar", false);
  p.controls = panel("gamecontrols", false);
  p.zoom = panel("zoomSprite", true);
  p.final_time = engine.create_object("finalTime", p.success).add_component<lp::Text>();

  PanelsHandler_ZR61* d = camera.add_component<PanelsHandler_ZR61>();
  d->success = p.success;
  d->failed = p.failed;
  d->timesup = p.timesup;
  d->gameover = p.gameover;
  d->paused = p.paused;
  d->GetMoreNitros = p.nitros;
  d->DiagetHealth = p.health;
  d->DirectionPanal = p.direction;
  d->DialogMission = p.mission;
  d->Loadingpanelll = p.loading;
  d->btn_Paused = p.pause_button;
  d->timebg = p.timebar;
  d->GameControls = p.controls;
  d->zoomSprite = p.zoom;
  d->finalTime = p.final_time;
  d->lvlfail = "lvlfail";
  d->buttonSound = "click";
  p.dialogs = d;
  return p;
}

}  // namespace liftpark::test
