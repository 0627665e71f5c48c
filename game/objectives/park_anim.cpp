/*
 * Runs the automatic parking: the car's trigger handler lets go of the controls, places the car on
 * the zone, starts the delayed drive and then switches the zone's camera, ramp and countdown. The
 * handler is a chain of checks that ends at the first one to fail and keeps the effects of the
 * steps before it, so the order decides how much still happens when an object is missing. The
 * delayed routine later sets the same forward flag that the handler cleared.
 */
#include "game/objectives/park_anim.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/required.hpp"
#include "game/objectives/win_steps.hpp"

namespace liftpark {

// ---- ParkAnimContt ----

void ParkAnimContt::on_trigger_enter(lp::GameObject& other) {
  if (!other.compare_tag("ParkAnim")) return;
  lp::log::info("park Anim Start");
  lp::GameObject* camera = win::tagged(*this, k_class, "MainCamera");
  if (!camera) return;
  auto* level = win::component_on<missionstart_ZR61>(*this, k_class, *camera, "missionstart_ZR61");
  if (!level || !present(*level, "missionstart_ZR61", "gamecontrols", level->gamecontrols)) return;
  level->gamecontrols->set_active(false);
  if (!let_go_of_controls()) return;

  if (!present(*this, k_class, "car", car)) return;
  auto* body = win::component_on<lp::RigidBody>(*this, k_class, *car, "rigid body");
  if (!body) return;
  // The pose is written while the body is frozen, and the release follows at once, so the car is
  // free again during the wait for the drive.
  body->freeze();
  car->transform().set_position_and_rotation(other.transform().position(), other.transform().rotation());
  body->release();
  // Started before the zone's own parts are looked up, so the car still drives on after 3.5 s if
  // the camera or ramp checks below end the handler early.
  start_routine("Animparkdelay");

  auto* zone = win::component_on<ParkAnimScript>(*this, k_class, other, "ParkAnimScript");
  if (!zone) return;
  if (!present(*zone, ParkAnimScript::k_class, "parkanimcam", zone->parkanimcam)) return;
  zone->parkanimcam->set_active(true);
  if (zone->animcontent1) zone->animcontent1->set_active(false);
  if (!present(*zone, ParkAnimScript::k_class, "truckramp", zone->truckramp)) return;
  auto* ramp_animation = win::component_on<lp::Animator>(*this, k_class, *zone->truckramp, "Animator");
  if (!ramp_animation) return;
  ramp_animation->set_enabled(true);
  auto* ramp_sound = win::component_on<lp::AudioSource>(*this, k_class, *zone->truckramp, "AudioSource");
  if (!ramp_sound) return;
  ramp_sound->set_enabled(true);

  if (!win::stop_countdown(*this, k_class, win::tagged(*this, k_class, "MainCamera"))) return;
  // Done last: a run that ended at a check above leaves the box on, and the zone can react to
  // another contact.
  if (auto* box = other.get_component<lp::BoxCollider>()) box->set_enabled(false);
}

// Returns false at the first missing piece, which makes the caller stop before it moves the car.
// SteeringEular is class-wide and is what Vechiclemmobileinputs reads each physics step, so it is
// zeroed together with the control's own Steeringtemp.
bool ParkAnimContt::let_go_of_controls() {
  if (!present(*this, k_class, "racebtn", racebtn)) return false;
  auto* forward = win::component_on<Controlsvertical>(*this, k_class, *racebtn, "Controlsvertical");
  if (!forward) return false;
  forward->left = false;
  forward->Steeringtemp = 0;
  Controlsvertical::SteeringEular = 0;
  auto* steering = win::component_on<Controlshorizontal>(*this, k_class, *racebtn, "Controlshorizontal");
  if (!steering) return false;
  steering->left = false;
  steering->right = false;
  steering->Steeringtemp = 0;
  Controlshorizontal::SteeringEular = 0;
  return true;
}

lp::Routine ParkAnimContt::Animparkdelay() {
  co_await wait(k_drive_after);
  // The references are checked again and the components looked up anew, since the objects may have
  // gone during the wait.
  if (!present(*this, k_class, "car", car)) co_return;
  auto* body = win::component_on<lp::RigidBody>(*this, k_class, *car, "rigid body");
  if (!body) co_return;
  body->release();
  if (!present(*this, k_class, "racebtn", racebtn)) co_return;
  auto* forward = win::component_on<Controlsvertical>(*this, k_class, *racebtn, "Controlsvertical");
  if (!forward) co_return;
  // Held as a pressed forward button would be: the car drives on until a goal stops it.
  forward->left = true;
  // The other flag is cleared too, so that only the forward one is set.
  forward->right = false;
}

void ParkAnimContt::register_class(lp::Registry& registry) {
  // on_trigger_enter starts the routine by the string registered here, so the two must stay the
  // same.
  registry.add<ParkAnimContt>(k_class)
      .field("car", &ParkAnimContt::car)
      .required()
      .field("racebtn", &ParkAnimContt::racebtn)
      .required()
      .field("carbody", &ParkAnimContt::carbody)
      .field("elevator", &ParkAnimContt::elevator)
      .field("elevatormover", &ParkAnimContt::elevatormover)
      .routine("Animparkdelay", &ParkAnimContt::Animparkdelay);
}

// ---- ParkAnimScript ----

void ParkAnimScript::on_start() {
  lp::log::info("Ramp Hide");
  // Without truckramp the method ends here, so truckramp0 is hidden only once the ramp that takes
  // its place is shown.
  if (!present(*this, k_class, "truckramp", truckramp)) return;
  truckramp->set_active(true);
  if (truckramp0) truckramp0->set_active(false);
}

void ParkAnimScript::register_class(lp::Registry& registry) {
  registry.add<ParkAnimScript>(k_class)
      .field("animcontent1", &ParkAnimScript::animcontent1)
      .field("truckramp", &ParkAnimScript::truckramp)
      .required()
      .field("racebtn", &ParkAnimScript::racebtn)
      .field("parkanimcam", &ParkAnimScript::parkanimcam)
      .required()
      .field("truckramp0", &ParkAnimScript::truckramp0);
}

}  // namespace liftpark
