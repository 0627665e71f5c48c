#pragma once
// The countdown of an Elevated-mode level, on the gameplay scene's main camera beside the level and dialog
// controllers. The level start sets the time and switches it on (Ramp levels never do); from then on it
// counts down once per frame, shows minutes and seconds, and raises the time-up dialog once the time has
// run out. It also owns the pause button's action.

#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/media/ui.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

class TimeManager_ZR61 : public lp::Behaviour {
 public:
  /** The countdown stands still while true: set by every path that stops play. */
  static bool isGamePaused;
  /** The time-up dialog has been raised. */
  static bool isTimeOver;

  /** Seconds left; the level start sets 40 before it switches the countdown on. */
  float timeToCompleteLevel = 40;
  lp::Ref<lp::Text> timeTM;
  lp::Ref<lp::GameObject> buttonPaused;
  lp::Ref<lp::GameObject> GameControls;
  /** May be unset. */
  lp::Ref<lp::GameObject> zoomSprite;

  /** The pause button: banner, pause dialog, controls hidden, time scale 0. */
  void Pasue();

  void on_start() override;
  void on_update() override;

 private:
  bool m_warned_no_text = false;
};

/** "MM:SS" as the countdown shows `seconds_left`: "0" and the whole minutes, then two digits of seconds
 *  (40 s: "00:40", 65 s: "01:05", 600 s: "010:00"). Time past zero shows as "00:00". */
std::string countdown_text(float seconds_left);

void register_time_manager(lp::Registry& registry);

}  // namespace liftpark
