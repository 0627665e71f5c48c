#pragma once
// What the game's unit tests share: a fresh engine with the game's classes registered and every class-wide
// field at its start value, a dialog controller stand-in that records what the countdown asks of it, and an
// ad manager stand-in that records (or fails) every operation the screen ad facade forwards.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_script.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/objectives/controls.hpp"
#include "game/register.hpp"

namespace liftpark::test {

/** Stands in for the gameplay dialog controller, under its registered name, and records each call. */
class DialogStandIn : public lp::Behaviour {
 public:
  std::vector<std::string> calls;
  void Dia_TimesUp() { calls.push_back("Dia_TimesUp"); }
  void Dia_Paused(bool open) { calls.push_back(open ? "Dia_Paused(true)" : "Dia_Paused(false)"); }
  void ClearUI() { calls.push_back("ClearUI"); }
};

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

inline void register_game_test_classes() {
  static const bool done = [] {
    lp::Registry& r = lp::Registry::global();
    liftpark::register_classes(r);
    r.add<DialogStandIn>("PanelsHandler_ZR61")
        .method("Dia_TimesUp", &DialogStandIn::Dia_TimesUp)
        .method("Dia_Paused", &DialogStandIn::Dia_Paused)
        .method("ClearUI", &DialogStandIn::ClearUI);
    return true;
  }();
  (void)done;
}

/** A fresh engine per test, class-wide fields at their start values, and an empty log record. */
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_game_test_classes();
    lp::log::clear_memory();
    AdsScript::instance = nullptr;
    TimeManager_ZR61::isGamePaused = false;
    TimeManager_ZR61::isTimeOver = false;
    Controlshorizontal::SteeringEular = 0;
    Controlsvertical::SteeringEular = 0;
  }
  void TearDown() override { AdsScript::instance = nullptr; }

  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) m_engine.frame(dt);
  }

  lp::Engine m_engine;
};

}  // namespace liftpark::test
