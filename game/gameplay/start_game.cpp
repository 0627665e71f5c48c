/*
 * Sets up the gameplay scene before driving begins and runs two small timed effects.
 * Start_game_ZR61 does its work as soon as it starts, through a method that is also registered for
 * a button. StartGameMission_ZR61 holds the player's car frozen until startGame, which then sets
 * off a chain of two routines, each started by the name it is registered under. shippppsound_ZR61
 * keeps its horn going with a routine that starts itself again.
 */
#include "game/gameplay/start_game.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "addons/camera/follow_camera.hpp"
#include "addons/vehicle/vehicle_camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"

namespace liftpark {

namespace {

constexpr double k_enemy_car_after = 1;
constexpr double k_enemy_car_for = 60;
constexpr double k_horn_every = 10;

// Returns the car's body, or throws with the field name and the object's path. The reference
// itself is not checked here, so it has to be set.
lp::RigidBody& body_of(const lp::Ref<lp::GameObject>& car, const char* field) {
  auto* body = car->get_component<lp::RigidBody>();
  if (!body) throw std::runtime_error(fmt::format("StartGameMission_ZR61: {} '{}' has no RigidBody", field, car->path()));
  return *body;
}

}  // namespace

// ---- Start_game_ZR61 ----

void Start_game_ZR61::on_start() { stopstartanim(); }

// The dialog goes up before the camera is checked, so when a camera component is missing the
// exception leaves the dialog showing and this object still active.
void Start_game_ZR61::stopstartanim() {
  stop_all_routines();
  dialogmission->set_active(true);
  lp::GameObject* camera = lp::engine().find_with_tag("MainCamera");
  if (!camera) throw std::runtime_error("Start_game_ZR61: no object tagged MainCamera");
  auto* driving_view = camera->get_component<lp::VehicleCamera>();
  if (!driving_view) throw std::runtime_error(fmt::format("Start_game_ZR61: no VehicleCamera on '{}'", camera->path()));
  driving_view->set_enabled(true);
  auto* follow = camera->get_component<lp::FollowCamera>();
  if (!follow) throw std::runtime_error(fmt::format("Start_game_ZR61: no FollowCamera on '{}'", camera->path()));
  follow->set_enabled(false);
  animationstopbt->set_active(false);
  game_object().set_active(false);
}

// ---- StartGameMission_ZR61 ----

void StartGameMission_ZR61::on_start() {
  Controlls->set_active(false);
  body_of(carPlayer, "carPlayer").freeze();
  MainCamera1->set_active(false);
}

// Reverses each step of on_start: controls on, car released, MainCamera1 on. Hiding the dialog and
// MainCamerA2 has no counterpart there.
void StartGameMission_ZR61::startGame() {
  dialogMission->set_active(false);
  Controlls->set_active(true);
  body_of(carPlayer, "carPlayer").release();
  MainCamera1->set_active(true);
  MainCamerA2->set_active(false);
  start_routine("enableEnemyCar");
}

// Starts disableEnemyCar only after showing the vehicle, so the 60 s count from its appearance:
// shown 1 s after the press, hidden at 61 s.
lp::Routine StartGameMission_ZR61::enableEnemyCar() {
  co_await wait(k_enemy_car_after);
  EnemyCar->set_active(true);
  start_routine("disableEnemyCar");
}

lp::Routine StartGameMission_ZR61::disableEnemyCar() {
  co_await wait(k_enemy_car_for);
  EnemyCar->set_active(false);
}

// ---- shippppsound_ZR61 ----

void shippppsound_ZR61::on_start() { start_routine("playshippsound"); }

// The wait comes before the sound, so the horn falls at 10 s, 20 s, 30 s and not at the start.
// Restarting as the last step leaves one wait pending at a time.
lp::Routine shippppsound_ZR61::playshippsound() {
  co_await wait(k_horn_every);
  playshisound();
  start_routine("playshippsound");
}

void shippppsound_ZR61::playshisound() {
  // Without a source only the warning comes out; the routine still schedules its next turn.
  if (auto* source = game_object().get_component<lp::AudioSource>()) source->play_once(sound1);
  else lp::log::warn("shippppsound_ZR61 on '{}': no AudioSource for the horn", game_object().path());
}

void register_start_game(lp::Registry& registry) {
  registry.add<Start_game_ZR61>("Start_game_ZR61")
      .field("dialogmission", &Start_game_ZR61::dialogmission)
      .field("animationstopbt", &Start_game_ZR61::animationstopbt)
      .method("stopstartanim", &Start_game_ZR61::stopstartanim);
  registry.add<StartGameMission_ZR61>("StartGameMission_ZR61")
      .field("dialogMission", &StartGameMission_ZR61::dialogMission)
      .field("Controlls", &StartGameMission_ZR61::Controlls)
      .field("carPlayer", &StartGameMission_ZR61::carPlayer)
      .field("MainCamera1", &StartGameMission_ZR61::MainCamera1)
      .field("MainCamerA2", &StartGameMission_ZR61::MainCamerA2)
      .field("EnemyCar", &StartGameMission_ZR61::EnemyCar)
      .method("startGame", &StartGameMission_ZR61::startGame)
      .routine("enableEnemyCar", &StartGameMission_ZR61::enableEnemyCar)
      .routine("disableEnemyCar", &StartGameMission_ZR61::disableEnemyCar);
  registry.add<shippppsound_ZR61>("shippppsound_ZR61")
      .field("sound1", &shippppsound_ZR61::sound1)
      .method("playshisound", &shippppsound_ZR61::playshisound)
      .routine("playshippsound", &shippppsound_ZR61::playshippsound);
}

}  // namespace liftpark
