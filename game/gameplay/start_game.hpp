#pragma once
// The gameplay scene between its load and the start button: the mission dialog is put up and the main
// camera goes to the vehicle camera (Start_game_ZR61). Also two small objects that run on their own timers:
// an alternative start controller with a briefly visible second vehicle (StartGameMission_ZR61) and a ship
// horn (shippppsound_ZR61). Every wait is on the scaled clock, so a pause holds them.

#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/** Lives for one frame: when it starts it skips the intro and deactivates its own object, so it sits alone
 *  on that object. */
class Start_game_ZR61 : public lp::Behaviour {
 public:
  lp::Ref<lp::GameObject> dialogmission;
  /** The button that skips the intro; bound to stopstartanim too. */
  lp::Ref<lp::GameObject> animationstopbt;

  /** Shows the mission dialog, hands the main camera to the vehicle camera and switches itself off. */
  void stopstartanim();

  void on_start() override;
};

/** A start dialog of its own that releases the player's car and shows a second vehicle 1 s after the
 *  start, for 60 s. Pressed twice, it shows and hides that vehicle twice. */
class StartGameMission_ZR61 : public lp::Behaviour {
 public:
  lp::Ref<lp::GameObject> dialogMission;
  lp::Ref<lp::GameObject> Controlls;
  lp::Ref<lp::GameObject> carPlayer;
  lp::Ref<lp::GameObject> MainCamera1;
  lp::Ref<lp::GameObject> MainCamerA2;
  lp::Ref<lp::GameObject> EnemyCar;

  /** The start button of its dialog. */
  void startGame();
  lp::Routine enableEnemyCar();
  lp::Routine disableEnemyCar();

  void on_start() override;
};

/** Sounds the horn 10 s after it starts and every 10 s after that while its object is active. */
class shippppsound_ZR61 : public lp::Behaviour {
 public:
  /** The horn clip. */
  std::string sound1;

  /** Plays the horn once on the object's own audio source. */
  void playshisound();
  lp::Routine playshippsound();

  void on_start() override;
};

void register_start_game(lp::Registry& registry);

}  // namespace liftpark
