#include "game/gameplay/time_manager.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/screen_ads.hpp"

namespace liftpark {

bool TimeManager_ZR61::isGamePaused = false;
bool TimeManager_ZR61::isTimeOver = false;

namespace {

constexpr std::string_view k_dialog_class = "PanelsHandler_ZR61";

// The dialog controller is reached by its registered name, as a button binding would reach it. False, with
// a log line naming what was missing, when there is no such object, component or method.
bool call_dialog(lp::GameObject* object, std::string_view looked_up_as, std::string_view method,
                 const lp::Scalar& argument = {}) {
  const lp::ClassInfo* cls = lp::Registry::global().find(k_dialog_class);
  lp::Behaviour* dialog = object && cls ? object->get_component(*cls) : nullptr;
  const lp::MethodInfo* info = cls ? cls->find_method(method) : nullptr;
  if (!dialog || !info) {
    lp::log::warn("TimeManager_ZR61: no {}.{} on {}", k_dialog_class, method, looked_up_as);
    return false;
  }
  return lp::engine().call_method(*dialog, *info, argument);
}

}  // namespace

std::string countdown_text(float seconds_left) {
  // A frame longer than the time left would otherwise show negative seconds ("00:0-1").
  const float t = std::max(seconds_left, 0.0f);
  // Held to int's range: a countdown a script or a scene set to 1e30 (or to infinity) casts to no int.
  const int seconds = lp::clamp_to_int(t) % 60;
  const int minutes = lp::clamp_to_int(std::abs(t / 60.0f));
  // A leading "0" before the minutes, however many digits they have; seconds below 10 get a "0" too.
  return fmt::format("0{}:{:02}", minutes, seconds);
}

void TimeManager_ZR61::on_start() {
  if (auto* source = game_object().get_component<lp::AudioSource>()) source->loop = true;
  isTimeOver = false;
  isGamePaused = false;
}

void TimeManager_ZR61::on_update() {
  // The display shows the time at the start of the step, so it lags the countdown by one frame.
  const float t = timeToCompleteLevel;
  if (t >= 0 && !isGamePaused) timeToCompleteLevel = t - static_cast<float>(lp::engine().clock().delta());

  if (timeToCompleteLevel < 0 && !isTimeOver) {
    // Raised once even when no dialog controller answers: the scene error is logged once, not every frame.
    call_dialog(lp::engine().find_with_tag("MainCamera"), "the object tagged MainCamera", "Dia_TimesUp");
    isTimeOver = true;
  }

  if (!timeTM) {
    if (!m_warned_no_text) lp::log::warn("TimeManager_ZR61 on '{}': timeTM is not set", game_object().path());
    m_warned_no_text = true;
    return;
  }
  timeTM->text = countdown_text(t);
}

void TimeManager_ZR61::Pasue() {
  ScreenAds::showBanner();
  if (!call_dialog(&game_object(), fmt::format("'{}'", game_object().path()), "Dia_Paused", lp::Scalar(true))) return;
  isGamePaused = true;
  if (buttonPaused) buttonPaused->set_active(false);
  if (GameControls) GameControls->set_active(false);
  if (!call_dialog(lp::engine().find("Main Camera"), "the object named Main Camera", "ClearUI")) return;
  if (zoomSprite) zoomSprite->set_active(false);
  lp::engine().clock().set_time_scale(0);
}

void register_time_manager(lp::Registry& registry) {
  registry.add<TimeManager_ZR61>("TimeManager_ZR61")
      .field("timeToCompleteLevel", &TimeManager_ZR61::timeToCompleteLevel)
      .field("timeTM", &TimeManager_ZR61::timeTM)
      .field("buttonPaused", &TimeManager_ZR61::buttonPaused)
      .field("GameControls", &TimeManager_ZR61::GameControls)
      .field("zoomSprite", &TimeManager_ZR61::zoomSprite)
      .static_field("isGamePaused", &TimeManager_ZR61::isGamePaused)
      .static_field("isTimeOver", &TimeManager_ZR61::isTimeOver)
      .method("Pasue", &TimeManager_ZR61::Pasue);
}

}  // namespace liftpark
