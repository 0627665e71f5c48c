/*
 * Handles cars that touch a parking spot. An intermediate parking moves the stored car slot on,
 * which the vehicle manager answers by switching cars; a final one sets both stored keys to 0,
 * starts a routine that leads to the success dialog and stops the countdown. Both classes work
 * through chains of checks that end at the first failure and keep what was done before it, so the
 * order of the steps decides what state a partly handled contact leaves behind.
 */
#include "game/objectives/parking.hpp"

#include <array>

#include "addons/camera/follow_camera.hpp"
#include "addons/tween/position_tween.hpp"
#include "addons/vehicle/vehicle_camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/log.hpp"
#include "game/gameplay/cameras.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/panels_handler.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/finish.hpp"
#include "game/objectives/park_anim.hpp"
#include "game/objectives/required.hpp"
#include "game/objectives/win_steps.hpp"
#include "game/state/stored_keys.hpp"

namespace liftpark {

namespace {

/** Asks the vehicle manager for the next slot; returns the slot parked in. */
int ask_for_next_car() {
  // With 1 stored as the selected slot, the previous slot becomes 1, the selected one 2, and 1 is
  // returned; with nothing stored, the default 0 gives 0 and 1. The keys then differ, which is the
  // sign to switch. The number of cars is not checked here, so callers should ask only where a
  // next car exists.
  lp::Settings& stored = lp::engine().settings();
  const int selected = stored.get_int(keys::SelectedPlayer, 0);
  stored.set_int(keys::PreviousPlayer, selected);
  stored.set_int(keys::SelectedPlayer, selected + 1);
  return selected;
}

/** Both keys 0: equal, so the vehicle manager switches no car. */
void keep_current_car() {
  lp::Settings& stored = lp::engine().settings();
  stored.set_int(keys::PreviousPlayer, 0);
  stored.set_int(keys::SelectedPlayer, 0);
}

// For optional objects: an empty reference is skipped without a log line.
void hide(const lp::Ref<lp::GameObject>& o) {
  if (o) o->set_active(false);
}

}  // namespace

// The match is exact, so a suffixed copy such as "Car blue_1(Clone)" is not a parking car.
bool is_parking_car(const std::string& name) {
  return name == "Car blue_1" || name == "Car blue_2" || name == "Car blue_3";
}

// ---- Parking_ZR61 ----

void Parking_ZR61::on_start() {
  // Each by itself: a missing extra is skipped and the next one is still hidden.
  for (const auto* extra : {&P2_L1, &P3_L1, &P2_L2, &P3_L2, &P2_L3, &P3_L3, &P2_L4, &P3_L4}) hide(*extra);
}

void Parking_ZR61::on_collision_enter(lp::GameObject& other) {
  win::log_loaded_level();
  if (other.name() == "Car blue_1") intermediate(other);
  if (other.name() == "Car blue_2") final_parking(other);
}

void Parking_ZR61::intermediate(lp::GameObject& car) {
  // Both steps come before any visible change: if one fails, the spot stays shown and the stored
  // slot stays as it was, so a further contact can try again.
  if (!win::reset_hits(*this, k_class, counterBack) || !win::freeze_body(*this, k_class, car)) return;
  game_object().set_active(false);
  // `One` is hidden even when `Two` is empty, but with `One` empty neither of them changes.
  if (One && Two) {
    One->set_active(false);
    Two->set_active(true);
  } else if (One) {
    One->set_active(false);
  }
  // The extras of the scenes at build indexes 4 to 7; any other scene shows none.
  const std::array<const lp::Ref<lp::GameObject>*, 4> extras = {&P2_L1, &P2_L2, &P2_L3, &P2_L4};
  // Build index 4 gives 0 (P2_L1) and 7 gives 3 (P2_L4); 3 gives -1 and 8 gives 4, which the range
  // test rejects. That test must stay ahead of the array access in the condition.
  const int index = lp::engine().scenes().current_index() - 4;
  if (index >= 0 && index < static_cast<int>(extras.size()) && *extras[index]) (*extras[index])->set_active(true);
  selectedPlayer = ask_for_next_car();
}

void Parking_ZR61::final_parking(lp::GameObject& car) {
  if (!win::reset_hits(*this, k_class, counterBack) || !win::freeze_body(*this, k_class, car)) return;
  lp::GameObject* camera = win::tagged(*this, k_class, "MainCamera");
  if (!camera) return;
  auto* driving_view = win::component_on<lp::VehicleCamera>(*this, k_class, *camera, "VehicleCamera");
  if (!driving_view) return;
  // Both cameras sit on the same object, so the driving view goes off before the follow camera
  // comes on and the two are not enabled together.
  driving_view->set_enabled(false);
  auto* follow = win::component_on<lp::FollowCamera>(*this, k_class, *camera, "FollowCamera");
  if (!follow) return;
  follow->set_enabled(true);

  lp::GameObject* manager_holder = win::tagged(*this, k_class, "VManager");
  if (!manager_holder) return;
  auto* manager = win::component_on<VehicleManager_ZR61>(*this, k_class, *manager_holder, "VehicleManager_ZR61");
  if (!manager) return;
  manager->FreezeVehicle();

  // Reached only when the camera and vehicle manager lookups have all succeeded; an earlier return
  // leaves the stored keys alone and starts neither routine.
  keep_current_car();
  // The tour and the dialog run side by side, so a tour that ends early at a missing rig does not
  // hold back the success dialog.
  start_routine("displayfirstcam");
  start_routine("success");
  // The win is registered: the countdown must not end the level during the tour.
  win::stop_countdown(*this, k_class, win::named(*this, k_class, "Main Camera"));
}

namespace {

/** The follow camera of the object tagged "MainCamera" aimed at `target` from the tour's distance and height. */
bool aim_tour_camera(const lp::Behaviour& self, const lp::Ref<lp::GameObject>& target) {
  // The follow camera's fields change only after both lookups succeed, so a failed call leaves the
  // view as it was. Switching the camera on is not done here: final_parking does it before it
  // starts the tour.
  lp::GameObject* camera = win::tagged(self, Parking_ZR61::k_class, "MainCamera");
  if (!camera) return false;
  auto* follow = win::component_on<lp::FollowCamera>(self, Parking_ZR61::k_class, *camera, "FollowCamera");
  if (!follow) return false;
  follow->target = target;
  follow->distance = Parking_ZR61::k_tour_distance;
  follow->height = Parking_ZR61::k_tour_height;
  return true;
}

}  // namespace

lp::Routine Parking_ZR61::displayfirstcam() {
  lp::log::info("displayfirstcam");
  // Both rigs are set moving before the first view is aimed. A missing second rig ends the tour
  // with the first tween already on.
  for (const char* tag : {"truckCam1", "truckCam2"}) {
    lp::GameObject* rig = win::tagged(*this, k_class, tag);
    if (!rig) co_return;
    auto* tween = win::component_on<lp::PositionTween>(*this, k_class, *rig, "PositionTween");
    if (!tween) co_return;
    tween->set_enabled(true);
  }
  if (!aim_tour_camera(*this, cam11)) co_return;
  // The second view starts 5 s in, which leaves it about 5 s before success() opens the dialog at
  // 10 s.
  co_await wait(k_second_view_after);
  start_routine("displaysecondcam");
}

lp::Routine Parking_ZR61::displaysecondcam() {
  if (!aim_tour_camera(*this, cam22)) co_return;
  co_await wait(1);
}

lp::Routine Parking_ZR61::success() {
  co_await wait(k_success_after);
  win::open_success(*this, k_class, win::tagged(*this, k_class, "MainCamera"));
}

void Parking_ZR61::register_class(lp::Registry& registry) {
  // counterBack is the required field because both kinds of parking begin by resetting the hit
  // count through it. The routine names are the strings passed to start_routine and must match
  // them.
  registry.add<Parking_ZR61>(k_class)
      .field("cam11", &Parking_ZR61::cam11)
      .field("cam22", &Parking_ZR61::cam22)
      .field("P2_L1", &Parking_ZR61::P2_L1)
      .field("P3_L1", &Parking_ZR61::P3_L1)
      .field("One", &Parking_ZR61::One)
      .field("P2_L2", &Parking_ZR61::P2_L2)
      .field("P3_L2", &Parking_ZR61::P3_L2)
      .field("Two", &Parking_ZR61::Two)
      .field("P2_L3", &Parking_ZR61::P2_L3)
      .field("P3_L3", &Parking_ZR61::P3_L3)
      .field("Three", &Parking_ZR61::Three)
      .field("P2_L4", &Parking_ZR61::P2_L4)
      .field("P3_L4", &Parking_ZR61::P3_L4)
      .field("counterBack", &Parking_ZR61::counterBack)
      .required()
      .routine("displayfirstcam", &Parking_ZR61::displayfirstcam)
      .routine("displaysecondcam", &Parking_ZR61::displaysecondcam)
      .routine("success", &Parking_ZR61::success);
}

// ---- Parkingtwoo_ZR61 ----

void Parkingtwoo_ZR61::on_collision_enter(lp::GameObject& other) {
  win::log_loaded_level();
  if (is_parking_car(other.name())) {
    // The spot's own setup picks the path, so the same car name can mean a chain step at one spot
    // and the win at another.
    const bool through = nextprk ? chain_step(other) : last_spot(other);
    if (!through) return;
  }
  lp::log::info("STart2 Cal");
}

bool Parkingtwoo_ZR61::chain_step(lp::GameObject& car) {
  lp::GameObject* arrow = win::tagged(*this, k_class, "arrow");
  if (!arrow) return false;
  arrow->set_active(false);
  lp::GameObject* marker = win::tagged(*this, k_class, "parkpointt");
  if (!marker) return false;
  marker->set_active(false);
  if (!win::reset_hits(*this, k_class, counterBack) || !win::freeze_body(*this, k_class, car)) return false;
  // The spot hides itself partway through its own handling; the steps below still run, as they
  // belong to the same call.
  game_object().set_active(false);
  if (nextprk) nextprk->set_active(true);
  selectedPlayer = ask_for_next_car();

  // The stored slot has already moved on by now, so a missing `objcont` or lift button affects the
  // button swap but not the change of car.
  if (!present(*this, k_class, "objcont", objcont)) return false;
  auto* lift_buttons = win::component_on<Objconttt_ZR61>(*this, k_class, *objcont, "Objconttt_ZR61");
  if (!lift_buttons) return false;
  if (!present(*lift_buttons, "Objconttt_ZR61", "elvatebtn3", lift_buttons->elvatebtn3)) return false;
  lift_buttons->elvatebtn3->set_active(false);
  if (!present(*lift_buttons, "Objconttt_ZR61", "elvatebtn2", lift_buttons->elvatebtn2)) return false;
  lift_buttons->elvatebtn2->set_active(true);
  return true;
}

bool Parkingtwoo_ZR61::last_spot(lp::GameObject& car) {
  lp::GameObject* camera = win::tagged(*this, k_class, "MainCamera");
  if (!camera) return false;
  auto* level = win::component_on<missionstart_ZR61>(*this, k_class, *camera, "missionstart_ZR61");
  if (!level) return false;
  if (!present(*level, "missionstart_ZR61", "gamecontrols", level->gamecontrols)) return false;
  level->gamecontrols->set_active(false);
  if (!present(*level, "missionstart_ZR61", "parkingbar", level->parkingbar)) return false;
  level->parkingbar->set_active(true);

  lp::GameObject* manager = win::tagged(*this, k_class, "VManager");
  if (!manager) return false;
  auto* forward = win::component_on<Controlsvertical>(*this, k_class, *manager, "Controlsvertical");
  if (!forward) return false;
  // Let go by code because the controls were hidden above, and a finger still on the button might
  // not report its release.
  forward->OnBtnRightRelease();

  if (FinishCamOuter) {
    // Moved before it is shown, so it does not appear at its old place first.
    FinishCamOuter->transform().set_position(transform().position());
    FinishCamOuter->set_active(true);
  }
  auto* driving_view = win::component_on<lp::VehicleCamera>(*this, k_class, *camera, "VehicleCamera");
  if (!driving_view || !present(*this, k_class, "FinishCam", FinishCam)) return false;
  // The target is set before the mode, so the fixed view does not start on an older target.
  driving_view->fixed_target = FinishCam;
  driving_view->mode = lp::VehicleCamera::k_fixed;

  // The spot fires once.
  if (auto* mesh = game_object().get_component<lp::MeshCollider>()) mesh->set_enabled(false);
  // A spot may carry either kind of collider; each is tried, and an absent one is skipped.
  if (auto* box = game_object().get_component<lp::BoxCollider>()) box->set_enabled(false);

  // The colliders are already off here, so a failure from this point on is not retried by another
  // contact, while one further up can be.
  if (!win::reset_hits(*this, k_class, counterBack) || !win::freeze_body(*this, k_class, car)) return false;
  keep_current_car();
  start_routine("success2");
  // The routine is already running, so a false result here only keeps the caller from writing its
  // closing log line.
  return win::stop_countdown(*this, k_class, win::named(*this, k_class, "Main Camera"));
}

lp::Routine Parkingtwoo_ZR61::success2() {
  // Suspends until the next frame, so the rest of last_spot, with the countdown stop, is through
  // before the panel shows.
  co_await wait(0);
  lp::GameObject* camera = win::tagged(*this, k_class, "MainCamera");
  if (!camera) co_return;
  auto* dialogs = win::component_on<PanelsHandler_ZR61>(*this, k_class, *camera, "PanelsHandler_ZR61");
  if (!dialogs) co_return;
  if (!present(*dialogs, "PanelsHandler_ZR61", "Victoryanimation_panel", dialogs->Victoryanimation_panel)) co_return;
  dialogs->Victoryanimation_panel->set_active(true);
  co_await wait(k_success_after_panel);
  // Looked up again instead of reusing `camera`, since that object may have gone during the 3.5 s.
  win::open_success(*this, k_class, win::tagged(*this, k_class, "MainCamera"));
}

void Parkingtwoo_ZR61::register_class(lp::Registry& registry) {
  // nextprk and FinishCamOuter are not marked required because the code gives their empty state a
  // meaning: no next spot, and no outer camera to move.
  registry.add<Parkingtwoo_ZR61>(k_class)
      .field("cam11", &Parkingtwoo_ZR61::cam11)
      .field("cam22", &Parkingtwoo_ZR61::cam22)
      .field("FinishCam", &Parkingtwoo_ZR61::FinishCam)
      .required()
      .field("FinishCamOuter", &Parkingtwoo_ZR61::FinishCamOuter)
      .field("nextprk", &Parkingtwoo_ZR61::nextprk)
      .field("objcont", &Parkingtwoo_ZR61::objcont)
      .required()
      .field("counterBack", &Parkingtwoo_ZR61::counterBack)
      .required()
      .routine("success2", &Parkingtwoo_ZR61::success2);
}

// Each class adds its own name, fields and routines, so a new way to win needs its register_class
// called here too.
void register_win_routes(lp::Registry& registry) {
  Parking_ZR61::register_class(registry);
  Parkingtwoo_ZR61::register_class(registry);
  MissionComplete_ZR61::register_class(registry);
  Finish_ZR61::register_class(registry);
  FinishLine_ZR61::register_class(registry);
  ParkAnimContt::register_class(registry);
  ParkAnimScript::register_class(registry);
}

}  // namespace liftpark
