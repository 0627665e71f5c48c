#pragma once
// The level controller of the gameplay scene, on its main camera. The gameplay scene holds the objects of
// every level of both modes at once; this controller turns it into one level. When the scene loads it picks
// the mode's contents and, for some levels, the player vehicle; when the mission dialog's start button is
// pressed it lays the level out from the per-level table, releases the vehicle, shows the controls and, in
// Elevated mode, starts the 40-second countdown. The level number alone decides what differs between levels.
//
// Every level's setup is data: a row of steps for the creation and the start of each of the 35 Elevated
// setups (level n + 35 is set up as n), and the vehicle ranges of Ramp mode. The steps name the controller's
// own fields, so a misspelt one does not compile. A step that names a scene object the scene left unset ends
// that handling there, with a log line naming the field.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace lp {
struct Registry;
class RigidBody;
}  // namespace lp

namespace liftpark {

class missionstart_ZR61;
struct LevelStep;

/** An object field of the level controller. */
using ObjectField = lp::Ref<lp::GameObject> missionstart_ZR61::*;

/** An object field as the level tables name it: the member, and the name the scenes bind it under, which log
 *  lines quote. It reads as that name. */
struct LevelObject {
  std::string_view name;
  ObjectField member = nullptr;
  constexpr operator std::string_view() const { return name; }
};

class missionstart_ZR61 : public lp::Behaviour {
 public:
  /** The mode: true for Elevated levels, false for Ramp levels. Set by the mission selection. */
  static bool IsElevated_Game;
  /** True while play is not running: before the start button, while a dialog is up, after the level. */
  static bool again;

  /** The stored Elevated level number and the stored Ramp level number, read when the scene loads. */
  int Num = 0;
  int Num2 = 0;

  // Mode contents.
  lp::Ref<lp::GameObject> Elevated_Game_Contents, MegaRamp_Game_Contents;
  /** The skybox material of Ramp mode. */
  std::string skymat1;

  // Play interface.
  lp::Ref<lp::GameObject> missionDialoge, pauseButton, Timebar, gamecontrols, ElevateButtons, lftbtn, rghtbtn;
  lp::Ref<lp::GameObject> parkingbar;

  // Vehicles.
  lp::Ref<lp::GameObject> car1, car2, car3, car4, ambu, LoadedTruck, Dummytruck, Shipp;

  // Loads and bodies.
  lp::Ref<lp::GameObject> LoadedCar, LoadedAmbulance, ShipCar, ShipAmbulance;
  lp::Ref<lp::GameObject> ambudummies, helidummies, tankdummies, ambudummiesship, helidummiesship, tankdummiesship;
  lp::Ref<lp::GameObject> heli, tank, car1body, lefttyre, righttyre, L4Data;

  // Scenery.
  lp::Ref<lp::GameObject> Cityenv, HillsEnv, L3Hidefnce, loaded2, loaded3, loaded4, L6DummyCars, L7DummyCars;

  // Level object groups.
  lp::Ref<lp::GameObject> PPL1, PPL5, PPL6, PPL8, PPL5N, PPL6N, PPL7N, PPL8N, PPL9N, PPL10N, PPL11N, PPL12N;

  // Markers: only their position and rotation are used.
  lp::Ref<lp::GameObject> L1CP1, L1cp2, L6CP1, L6cp2, L6truckpos, dummytruckpose, L5NCP1, L5Ncp2, loadedtruckposeL6;
  lp::Ref<lp::GameObject> L7NCP1, L7Ncp2, L7Ntruckpos, L8NCP1, L8Ncp2, L8Ntruckpos, loadedtruckposeL9;
  lp::Ref<lp::GameObject> dummytruckposeL10N, L10NCP1, L10Ncp2, dummytruckposeL11N, L11NCP1, L11Ncp2;
  lp::Ref<lp::GameObject> loadedtruckposeL12N, L14CP1, L14cp2, L14truckpos;

  // Ramp mode: one entry per Ramp level.
  std::vector<lp::Ref<lp::GameObject>> MRlevels, MRStartPoses, MREndtPoses;
  lp::Ref<lp::GameObject> MREndPoint;

  /** Switched on at the start step. */
  std::vector<lp::Ref<lp::GameObject>> enemyCar;
  /** Their bodies' constraints are cleared at the start step. */
  std::vector<lp::Ref<lp::GameObject>> myCars;

  /** The mission dialog's start button: lays the level out and starts play. */
  void StartMission();
  /** The start column of the Elevated table for `Num`. */
  void StartGamePlay();
  /** The start step of Ramp level `Num2`. */
  void StartGamePlayMR();
  /** One frame after the start: play runs (`again` false). */
  lp::Routine mission();

  /** The creation step: the mode's contents and, for some levels, the player vehicle. */
  void on_create() override;
  /** The target frame rate of 60. */
  void on_start() override;

 private:
  void run_steps(std::span<const LevelStep> steps);
  void run_step(const LevelStep& step);
  lp::GameObject& object(const LevelObject& field) const;
  lp::RigidBody& body_of(const LevelObject& field) const;
};

/** The object field of the level controller registered under `name`; null when there is none. */
ObjectField mission_object_field(std::string_view name);

// ---- the level tables ----

/** What one step of a level setup does; `a` and `b` are object fields of the level controller. */
enum class LevelOp {
  Show,          ///< show a
  Hide,          ///< hide a
  Place,         ///< copy b's position, then its rotation, to a
  Settle,        ///< a's body: all axes frozen, velocity zero, then no axis frozen
  HandOver,      ///< a into slot `slot` of the vehicle manager
  SelectSlot0,   ///< the vehicle manager drives slot 0
  FollowTarget,  ///< the vehicle camera on the controller's object follows a
  FollowFar,     ///< the vehicle camera's follow height 34 and distance 16
  Countdown,     ///< the countdown on "Main Camera": 40 s, switched on
};

struct LevelStep {
  LevelOp op;
  LevelObject a{};
  LevelObject b{};
  int slot = 0;
};

/** One distinct Elevated setup: what the creation step and the start step do. */
struct ElevatedLevel {
  std::vector<LevelStep> creation;
  std::vector<LevelStep> start;
};

/** The distinct Elevated setups, 0 to 34; stored level n and n + 35 use row n. */
inline constexpr int k_elevated_setups = 35;
std::span<const ElevatedLevel> elevated_levels();
/** The row for a stored Elevated level number, or null outside 0 to 69. */
const ElevatedLevel* elevated_level(int level_number);

/** A range of Ramp level numbers and the vehicle they drive. */
struct RampVehicleRange {
  int first;
  int last;
  LevelObject vehicle;
};
std::span<const RampVehicleRange> ramp_vehicle_ranges();
/** The vehicle field of Ramp level `level_number`; none (no member, no name) outside 0 to 29, negative
 *  numbers included. */
LevelObject ramp_vehicle(int level_number);

// ---- the player vehicle, as the vehicle manager holds it ----

/** The game's vehicle manager freezes the car being driven (its body kinematic); without a manager the miss
 *  is logged and play goes on. */
void freeze_player_vehicle();
/** The same car is moved by physics again. */
void release_player_vehicle();

void register_mission_start(lp::Registry& registry);

/** Registers the level controller, the dialog controller, the start sequence and the hit count's
 *  class-wide fields. */
void register_gameplay_level(lp::Registry& registry);

}  // namespace liftpark
