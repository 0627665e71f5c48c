#include "game/gameplay/mission_start.hpp"

#include <array>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "addons/vehicle/vehicle_camera.hpp"
#include "addons/vehicle/vehicle_controller.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/media/camera.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/screen_ads.hpp"
#include "game/gameplay/panels_handler.hpp"
#include "game/gameplay/start_game.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/gameplay/top_bar.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "game/state/stored_keys.hpp"

namespace liftpark {

bool missionstart_ZR61::IsElevated_Game = false;
bool missionstart_ZR61::again = true;

namespace {

constexpr float k_level_seconds = 40;
constexpr float k_far_follow_height = 34;
constexpr float k_far_follow_distance = 16;
constexpr float k_ramp_far_clip = 1000;
// Ramp cars are tuned to a top speed of 100 km/h; the vehicle package counts in m/s. A drive-slip limit of
// 0 means no limit there, so the cars still accelerate.
constexpr float k_ramp_top_speed = 100.0f / 3.6f;
constexpr float k_ramp_drive_slip = 0;

// ---- the level tables, written as the designers wrote them ----

using Steps = std::vector<LevelStep>;

Steps operator+(Steps a, const Steps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Steps each(LevelOp op, std::initializer_list<std::string_view> names) {
  Steps out;
  for (auto n : names) out.push_back({op, n});
  return out;
}
Steps show(std::initializer_list<std::string_view> names) { return each(LevelOp::Show, names); }
Steps hide(std::initializer_list<std::string_view> names) { return each(LevelOp::Hide, names); }
Steps place(std::string_view what, std::string_view marker) { return {{LevelOp::Place, what, marker}}; }
Steps settle(std::string_view what) { return {{LevelOp::Settle, what}}; }
Steps hand_over(std::string_view what, int slot) { return {{LevelOp::HandOver, what, {}, slot}}; }
Steps select_slot_0() { return {{LevelOp::SelectSlot0}}; }
Steps follow_target(std::string_view what) { return {{LevelOp::FollowTarget, what}}; }
Steps follow_far() { return {{LevelOp::FollowFar}}; }
Steps start_countdown() { return {{LevelOp::Countdown}}; }

Steps hills() { return hide({"Cityenv"}) + show({"HillsEnv"}); }
Steps city() { return show({"Cityenv"}) + hide({"HillsEnv"}); }
Steps clear_loads() { return hide({"loaded2", "loaded3", "loaded4"}); }
Steps truck_start(std::string_view group) {
  return hide({"car2", "car1", "car3", "car4", "Dummytruck"}) + show({"LoadedTruck"}) + show({group}) +
         hand_over("LoadedTruck", 0) + follow_far();
}
Steps ship_start() {
  return hide({"car2", "car1", "car3", "car4", "Dummytruck"}) + show({"Shipp"}) + hand_over("Shipp", 0) +
         follow_far();
}
Steps ship_deck() { return hide({"lftbtn", "rghtbtn"}) + show({"Shipp", "L4Data"}); }
Steps two_car_hand_over() { return hand_over("car3", 0) + hand_over("car4", 1) + select_slot_0(); }
Steps ambulance_hand_over() { return hand_over("ambu", 0) + select_slot_0(); }
Steps two_car_layout() { return hide({"car1", "car2"}) + show({"car3", "car4"}); }
Steps no_cars() { return hide({"car1", "car2", "car3", "car4"}); }
Steps body_swap(std::string_view body) {
  return hide({"ElevateButtons", "lefttyre", "righttyre", "car1body"}) + show({body});
}
Steps layout_A() {
  return show({"PPL1"}) + place("car1", "L1CP1") + place("car2", "L1cp2") + settle("car1") + start_countdown();
}
Steps layout_B() {
  return hide({"L3Hidefnce"}) + clear_loads() + show({"car1", "car2", "PPL6"}) + place("car1", "L6CP1") +
         place("car2", "L6cp2") + place("Dummytruck", "L6truckpos") + settle("car1") + start_countdown();
}
Steps layout_C() {
  return hills() + hide({"L3Hidefnce"}) + show({"PPL5N"}) + place("Dummytruck", "dummytruckpose") +
         place("car1", "L5NCP1") + place("car2", "L5Ncp2") + settle("car1") + start_countdown();
}
Steps layout_D() {
  return hills() + hide({"L3Hidefnce"}) + clear_loads() + show({"car1", "car2", "PPL7N"}) +
         place("car1", "L7NCP1") + place("car2", "L7Ncp2") + place("Dummytruck", "L7Ntruckpos") + settle("car1") +
         start_countdown();
}
Steps layout_E() { return hills() + place("LoadedTruck", "loadedtruckposeL6") + start_countdown(); }

std::vector<ElevatedLevel> build_elevated_levels() {
  const Steps none;
  return {
      // 0 to 6: cars.
      {none, layout_A()},
      {truck_start("PPL5"), start_countdown()},
      {none, layout_B()},
      {ship_start(), ship_deck() + start_countdown()},
      {none, layout_C()},
      {truck_start("PPL6N"), layout_E()},
      {none, layout_D()},
      // 7 to 13: two cars and ambulance loads.
      {none, hide({"ElevateButtons"}) + hills() + hide({"L3Hidefnce"}) + clear_loads() + two_car_hand_over() +
                 two_car_layout() + show({"PPL8N"}) + place("car3", "L8NCP1") + place("car4", "L8Ncp2") +
                 place("Dummytruck", "L8Ntruckpos") + settle("car3") + start_countdown()},
      {truck_start("PPL9N"), hide({"ElevateButtons"}) + show({"LoadedAmbulance"}) + hide({"LoadedCar"}) + hills() +
                                 place("LoadedTruck", "loadedtruckposeL9") + start_countdown()},
      {none, hide({"ElevateButtons"}) + hills() + hide({"L3Hidefnce"}) + two_car_hand_over() + follow_target("car3") +
                 two_car_layout() + show({"PPL10N"}) + place("Dummytruck", "dummytruckposeL10N") +
                 place("car3", "L10NCP1") + place("car4", "L10Ncp2") + settle("car3") + start_countdown()},
      {ship_start(), hide({"ElevateButtons"}) + show({"ShipAmbulance"}) + hide({"ShipCar"}) + city() + ship_deck() +
                         start_countdown()},
      {none, hide({"ElevateButtons"}) + city() + hide({"L3Hidefnce"}) + two_car_hand_over() + follow_target("car3") +
                 two_car_layout() + show({"PPL11N"}) + place("Dummytruck", "dummytruckposeL11N") +
                 place("car3", "L11NCP1") + place("car4", "L11Ncp2") + settle("car3") + start_countdown()},
      {truck_start("PPL12N"), hide({"ElevateButtons"}) + show({"LoadedAmbulance"}) + hide({"LoadedCar"}) + city() +
                                  place("LoadedTruck", "loadedtruckposeL12N") + start_countdown()},
      {none, hide({"ElevateButtons"}) + clear_loads() + city() + two_car_hand_over() + two_car_layout() +
                 show({"PPL8"}) + place("car3", "L14CP1") + place("car4", "L14cp2") +
                 show({"L6DummyCars", "L7DummyCars"}) + place("Dummytruck", "L14truckpos") + settle("car3") +
                 start_countdown()},
      // 14 to 20: ambulance.
      {none, hide({"ElevateButtons"}) + show({"PPL1", "ambu"}) + no_cars() + place("ambu", "L1CP1") + settle("ambu") +
                 ambulance_hand_over() + start_countdown()},
      {truck_start("PPL5"), start_countdown() + show({"ambudummies"}) + hide({"ElevateButtons", "LoadedCar"})},
      {none, hide({"ElevateButtons"}) + show({"ambu"}) + no_cars() + hide({"L3Hidefnce"}) + clear_loads() +
                 show({"PPL6"}) + place("ambu", "L6CP1") + place("Dummytruck", "L6truckpos") + settle("ambu") +
                 ambulance_hand_over() + start_countdown()},
      {ship_start(), ship_deck() + start_countdown() + show({"ambudummiesship"}) + hide({"ShipCar", "ElevateButtons"})},
      {none, hide({"ElevateButtons"}) + show({"ambu"}) + ambulance_hand_over() + no_cars() + hills() +
                 hide({"L3Hidefnce"}) + show({"PPL5N"}) + place("Dummytruck", "dummytruckpose") +
                 place("ambu", "L5NCP1") + settle("ambu") + start_countdown()},
      {truck_start("PPL6N"), layout_E() + show({"ambudummies"}) + hide({"ElevateButtons", "LoadedCar"})},
      {none, hide({"ElevateButtons"}) + show({"ambu"}) + ambulance_hand_over() + no_cars() + hills() +
                 hide({"L3Hidefnce"}) + clear_loads() + show({"PPL7N"}) + place("ambu", "L7NCP1") +
                 place("Dummytruck", "L7Ntruckpos") + settle("ambu") + start_countdown()},
      // 21 to 27: a car with a helicopter body.
      {none, body_swap("heli") + layout_A()},
      {truck_start("PPL5"), start_countdown() + show({"helidummies"}) + hide({"ElevateButtons", "LoadedCar"})},
      {none, body_swap("heli") + layout_B()},
      {ship_start(), hide({"ElevateButtons"}) + show({"helidummiesship"}) + hide({"ShipCar"}) + ship_deck() +
                         start_countdown()},
      {none, body_swap("heli") + layout_C()},
      {truck_start("PPL6N"), layout_E() + show({"helidummies"}) + hide({"ElevateButtons", "LoadedCar"})},
      {none, body_swap("heli") + layout_D()},
      // 28 to 34: a car with a tank body.
      {none, body_swap("tank") + layout_A()},
      {truck_start("PPL5"), start_countdown() + show({"tankdummies"}) + hide({"ElevateButtons", "LoadedCar"})},
      {none, body_swap("tank") + layout_B()},
      {ship_start(), hide({"ElevateButtons"}) + show({"tankdummiesship"}) + hide({"ShipCar"}) + ship_deck() +
                         start_countdown()},
      {none, body_swap("tank") + layout_C()},
      {truck_start("PPL6N"), layout_E() + show({"tankdummies"}) + hide({"ElevateButtons", "LoadedCar"})},
      {none, body_swap("tank") + layout_D()},
  };
}

constexpr std::array<RampVehicleRange, 6> k_ramp_vehicles{{
    {0, 4, "car1"},
    {5, 9, "ambu"},
    {10, 14, "car3"},
    {15, 19, "car1"},
    {20, 24, "ambu"},
    {25, 29, "car3"},
}};

// The Ramp cars the start step tunes and places, in this order.
constexpr std::array<std::string_view, 5> k_ramp_cars{"car1", "car2", "car3", "car4", "ambu"};
// The Ramp vehicles of which one is shown and the others hidden.
constexpr std::array<std::string_view, 3> k_ramp_drivers{"car1", "car3", "ambu"};

// ---- the object fields, by the names the scenes and the tables use ----

struct NamedField {
  std::string_view name;
  ObjectField member;
};

#define LP_OBJECT_FIELD(n) NamedField{#n, &missionstart_ZR61::n}
constexpr std::array k_object_fields{
    LP_OBJECT_FIELD(Elevated_Game_Contents), LP_OBJECT_FIELD(MegaRamp_Game_Contents),
    LP_OBJECT_FIELD(missionDialoge), LP_OBJECT_FIELD(pauseButton), LP_OBJECT_FIELD(Timebar),
    LP_OBJECT_FIELD(gamecontrols), LP_OBJECT_FIELD(ElevateButtons), LP_OBJECT_FIELD(lftbtn), LP_OBJECT_FIELD(rghtbtn),
    LP_OBJECT_FIELD(parkingbar),
    LP_OBJECT_FIELD(car1), LP_OBJECT_FIELD(car2), LP_OBJECT_FIELD(car3), LP_OBJECT_FIELD(car4), LP_OBJECT_FIELD(ambu),
    LP_OBJECT_FIELD(LoadedTruck), LP_OBJECT_FIELD(Dummytruck), LP_OBJECT_FIELD(Shipp),
    LP_OBJECT_FIELD(LoadedCar), LP_OBJECT_FIELD(LoadedAmbulance), LP_OBJECT_FIELD(ShipCar),
    LP_OBJECT_FIELD(ShipAmbulance), LP_OBJECT_FIELD(ambudummies), LP_OBJECT_FIELD(helidummies),
    LP_OBJECT_FIELD(tankdummies), LP_OBJECT_FIELD(ambudummiesship), LP_OBJECT_FIELD(helidummiesship),
    LP_OBJECT_FIELD(tankdummiesship), LP_OBJECT_FIELD(heli), LP_OBJECT_FIELD(tank), LP_OBJECT_FIELD(car1body),
    LP_OBJECT_FIELD(lefttyre), LP_OBJECT_FIELD(righttyre), LP_OBJECT_FIELD(L4Data),
    LP_OBJECT_FIELD(Cityenv), LP_OBJECT_FIELD(HillsEnv), LP_OBJECT_FIELD(L3Hidefnce), LP_OBJECT_FIELD(loaded2),
    LP_OBJECT_FIELD(loaded3), LP_OBJECT_FIELD(loaded4), LP_OBJECT_FIELD(L6DummyCars), LP_OBJECT_FIELD(L7DummyCars),
    LP_OBJECT_FIELD(PPL1), LP_OBJECT_FIELD(PPL5), LP_OBJECT_FIELD(PPL6), LP_OBJECT_FIELD(PPL8), LP_OBJECT_FIELD(PPL5N),
    LP_OBJECT_FIELD(PPL6N), LP_OBJECT_FIELD(PPL7N), LP_OBJECT_FIELD(PPL8N), LP_OBJECT_FIELD(PPL9N),
    LP_OBJECT_FIELD(PPL10N), LP_OBJECT_FIELD(PPL11N), LP_OBJECT_FIELD(PPL12N),
    LP_OBJECT_FIELD(L1CP1), LP_OBJECT_FIELD(L1cp2), LP_OBJECT_FIELD(L6CP1), LP_OBJECT_FIELD(L6cp2),
    LP_OBJECT_FIELD(L6truckpos), LP_OBJECT_FIELD(dummytruckpose), LP_OBJECT_FIELD(L5NCP1), LP_OBJECT_FIELD(L5Ncp2),
    LP_OBJECT_FIELD(loadedtruckposeL6), LP_OBJECT_FIELD(L7NCP1), LP_OBJECT_FIELD(L7Ncp2),
    LP_OBJECT_FIELD(L7Ntruckpos), LP_OBJECT_FIELD(L8NCP1), LP_OBJECT_FIELD(L8Ncp2), LP_OBJECT_FIELD(L8Ntruckpos),
    LP_OBJECT_FIELD(loadedtruckposeL9), LP_OBJECT_FIELD(dummytruckposeL10N), LP_OBJECT_FIELD(L10NCP1),
    LP_OBJECT_FIELD(L10Ncp2), LP_OBJECT_FIELD(dummytruckposeL11N), LP_OBJECT_FIELD(L11NCP1),
    LP_OBJECT_FIELD(L11Ncp2), LP_OBJECT_FIELD(loadedtruckposeL12N), LP_OBJECT_FIELD(L14CP1),
    LP_OBJECT_FIELD(L14cp2), LP_OBJECT_FIELD(L14truckpos),
    LP_OBJECT_FIELD(MREndPoint),
};
#undef LP_OBJECT_FIELD

/** A scene error inside a handling: the engine logs it with the object, class and method, and the handling
 *  ends at that step. */
[[noreturn]] void scene_error(const std::string& what) { throw std::runtime_error(what); }

VehicleManager_ZR61& vehicle_manager() {
  VehicleManager_ZR61* manager = VehicleManager_ZR61::find("missionstart_ZR61");
  if (!manager) scene_error("no VehicleManager_ZR61 on an object tagged VManager");
  return *manager;
}

bool valid_entry(const std::vector<lp::Ref<lp::GameObject>>& list, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.size() && list[static_cast<std::size_t>(index)];
}

}  // namespace

// ---- tables ----

std::span<const ElevatedLevel> elevated_levels() {
  static const std::vector<ElevatedLevel> levels = build_elevated_levels();
  return levels;
}

const ElevatedLevel* elevated_level(int level_number) {
  if (level_number < 0 || level_number >= 2 * k_elevated_setups) return nullptr;
  return &elevated_levels()[static_cast<std::size_t>(level_number % k_elevated_setups)];
}

std::span<const RampVehicleRange> ramp_vehicle_ranges() { return k_ramp_vehicles; }

std::string_view ramp_vehicle(int level_number) {
  // The ranges are tested as unsigned numbers, so a negative level matches none.
  const auto n = static_cast<unsigned>(level_number);
  for (const auto& r : k_ramp_vehicles)
    if (n >= static_cast<unsigned>(r.first) && n <= static_cast<unsigned>(r.last)) return r.vehicle;
  return {};
}

ObjectField mission_object_field(std::string_view name) {
  for (const auto& f : k_object_fields)
    if (f.name == name) return f.member;
  return nullptr;
}

// ---- the player vehicle ----

void freeze_player_vehicle() {
  if (VehicleManager_ZR61* manager = VehicleManager_ZR61::find("freeze the player vehicle")) manager->FreezeVehicle();
}

void release_player_vehicle() {
  if (VehicleManager_ZR61* manager = VehicleManager_ZR61::find("release the player vehicle")) manager->ReleaseVehicle();
}

// ---- the controller ----

lp::GameObject& missionstart_ZR61::object(std::string_view field) const {
  const ObjectField member = mission_object_field(field);
  if (!member) scene_error(fmt::format("missionstart_ZR61 has no object field '{}'", field));
  lp::GameObject* o = (this->*member).get();
  if (!o) scene_error(fmt::format("missionstart_ZR61 on '{}': field '{}' is not set", game_object().path(), field));
  return *o;
}

lp::RigidBody& missionstart_ZR61::body_of(std::string_view field) const {
  lp::GameObject& o = object(field);
  auto* body = o.get_component<lp::RigidBody>();
  if (!body) scene_error(fmt::format("missionstart_ZR61: '{}' ({}) has no RigidBody", o.path(), field));
  return *body;
}

void missionstart_ZR61::run_steps(std::span<const LevelStep> steps) {
  for (const auto& s : steps) run_step(s);
}

void missionstart_ZR61::run_step(const LevelStep& step) {
  switch (step.op) {
    case LevelOp::Show:
      object(step.a).set_active(true);
      break;
    case LevelOp::Hide:
      object(step.a).set_active(false);
      break;
    case LevelOp::Place: {
      lp::GameObject& what = object(step.a);
      const lp::GameObject& marker = object(step.b);
      what.transform().set_position(marker.transform().position());
      what.transform().set_rotation(marker.transform().rotation());
      break;
    }
    case LevelOp::Settle: {
      lp::RigidBody& body = body_of(step.a);
      body.freeze();
      body.set_velocity_zero();
      body.set_angular_velocity(lp::Vec3(0));
      body.release();
      break;
    }
    case LevelOp::HandOver:
      vehicle_manager().hand_over(step.slot, object(step.a));
      break;
    case LevelOp::SelectSlot0:
      vehicle_manager().select(0);
      break;
    case LevelOp::FollowTarget:
    case LevelOp::FollowFar: {
      auto* camera = game_object().get_component<lp::VehicleCamera>();
      if (!camera) scene_error(fmt::format("missionstart_ZR61: no VehicleCamera on '{}'", game_object().path()));
      if (step.op == LevelOp::FollowTarget) {
        camera->set_follow_target(&object(step.a));
      } else {
        camera->follow_height = k_far_follow_height;
        camera->follow_distance = k_far_follow_distance;
      }
      break;
    }
    case LevelOp::Countdown: {
      auto* countdown = lp::engine().find_component<TimeManager_ZR61>("Main Camera");
      if (!countdown) scene_error("no TimeManager_ZR61 on an object named Main Camera");
      countdown->timeToCompleteLevel = k_level_seconds;
      countdown->set_enabled(true);
      break;
    }
  }
}

void missionstart_ZR61::on_create() {
  if (IsElevated_Game) {
    object("Elevated_Game_Contents").set_active(true);
    object("MegaRamp_Game_Contents").set_active(false);
  } else {
    object("Elevated_Game_Contents").set_active(false);
    object("MegaRamp_Game_Contents").set_active(true);
    game_object().engine()->render_settings().skybox = skymat1;
    object("Timebar").set_active(false);
  }

  lp::Settings& settings = lp::engine().settings();
  Num = settings.get_int(keys::level_number, 0);
  Num2 = settings.get_int(keys::level_numberMR, 0);

  if (IsElevated_Game) {
    if (const ElevatedLevel* level = elevated_level(Num)) run_steps(level->creation);
    return;
  }
  const std::string_view vehicle = ramp_vehicle(Num2);
  if (vehicle.empty()) return;
  body_of(vehicle).freeze();
  vehicle_manager().hand_over(0, object(vehicle));
  auto* camera = lp::engine().find_component<lp::Camera>("Main Camera");
  if (!camera) scene_error("no Camera on an object named Main Camera");
  camera->far_clip_plane = k_ramp_far_clip;
}

void missionstart_ZR61::on_start() { lp::engine().clock().set_target_frame_rate(60); }

lp::Routine missionstart_ZR61::mission() {
  co_await wait(0);
  again = false;
}

void missionstart_ZR61::StartMission() {
  object("missionDialoge").set_active(false);
  start_routine("mission");

  object("pauseButton").set_active(true);
  object("Timebar").set_active(true);
  object("gamecontrols").set_active(true);

  release_player_vehicle();

  auto* dialogs = lp::engine().find_component<PanelsHandler_ZR61>("Main Camera");
  if (!dialogs) scene_error("no PanelsHandler_ZR61 on an object named Main Camera");
  dialogs->ShowUI();

  for (std::size_t i = 0; i < enemyCar.size(); ++i) {
    if (!enemyCar[i]) scene_error(fmt::format("missionstart_ZR61 on '{}': enemyCar[{}] is not set", game_object().path(), i));
    enemyCar[i]->set_active(true);
  }
  // The scene guarantees a body on every element; the first one without ends the list quietly.
  for (const auto& car : myCars) {
    auto* body = car ? car->get_component<lp::RigidBody>() : nullptr;
    if (!body) break;
    body->release();
  }

  if (IsElevated_Game) StartGamePlay();
  else StartGamePlayMR();

  ScreenAds::showBanner();
  ScreenAds::hideBanner2();
  ScreenAds::hideBigBanner();
}

void missionstart_ZR61::StartGamePlay() {
  if (const ElevatedLevel* level = elevated_level(Num)) run_steps(level->start);
}

void missionstart_ZR61::StartGamePlayMR() {
  body_of("car3").release();
  body_of("ambu").release();
  body_of("car1").release();

  for (auto name : k_ramp_cars) {
    lp::GameObject& car = object(name);
    auto* controller = car.get_component<lp::VehicleController>();
    if (!controller) scene_error(fmt::format("missionstart_ZR61: '{}' ({}) has no VehicleController", car.path(), name));
    controller->max_speed_forward = k_ramp_top_speed;
    controller->max_drive_slip = k_ramp_drive_slip;
  }

  object("car2").set_active(false);
  object("car4").set_active(false);
  const std::string_view driven = ramp_vehicle(Num2);
  if (!driven.empty()) {
    for (auto name : k_ramp_drivers) object(name).set_active(name == driven);
  }

  // A level number outside the level arrays (a damaged store, a mis-bound level button) skips the steps that
  // index them; the rest of the start goes on.
  const bool has_start = valid_entry(MRStartPoses, Num2);
  const bool has_group = valid_entry(MRlevels, Num2);
  const bool has_end = valid_entry(MREndtPoses, Num2);
  if (!has_start || !has_group || !has_end) {
    lp::log::warn("missionstart_ZR61: Ramp level {} is outside the level arrays ({} start markers, {} level groups, "
                  "{} end markers); its placing is skipped",
                  Num2, MRStartPoses.size(), MRlevels.size(), MREndtPoses.size());
  }
  if (has_start) {
    const lp::GameObject& marker = *MRStartPoses[static_cast<std::size_t>(Num2)];
    for (auto name : k_ramp_cars) {
      lp::GameObject& car = object(name);
      car.transform().set_position(marker.transform().position());
      car.transform().set_rotation(marker.transform().rotation());
    }
  }

  object("ElevateButtons").set_active(false);
  if (has_group) MRlevels[static_cast<std::size_t>(Num2)]->set_active(true);
  if (has_end) {
    const lp::GameObject& marker = *MREndtPoses[static_cast<std::size_t>(Num2)];
    lp::GameObject& end = object("MREndPoint");
    end.transform().set_position(marker.transform().position());
    end.transform().set_rotation(marker.transform().rotation());
  }
  object("Timebar").set_active(false);
}

void register_mission_start(lp::Registry& registry) {
  auto cls = registry.add<missionstart_ZR61>("missionstart_ZR61");
  cls.static_field("IsElevated_Game", &missionstart_ZR61::IsElevated_Game)
      .static_field("again", &missionstart_ZR61::again)
      .field("Num", &missionstart_ZR61::Num)
      .field("Num2", &missionstart_ZR61::Num2)
      .field("skymat1", &missionstart_ZR61::skymat1);
  for (const auto& f : k_object_fields) cls.field(std::string(f.name), f.member);
  cls.field("MRlevels", &missionstart_ZR61::MRlevels)
      .field("MRStartPoses", &missionstart_ZR61::MRStartPoses)
      .field("MREndtPoses", &missionstart_ZR61::MREndtPoses)
      .field("enemyCar", &missionstart_ZR61::enemyCar)
      .field("myCars", &missionstart_ZR61::myCars)
      .method("StartMission", &missionstart_ZR61::StartMission)
      .method("StartGamePlay", &missionstart_ZR61::StartGamePlay)
      .method("StartGamePlayMR", &missionstart_ZR61::StartGamePlayMR)
      .routine("mission", &missionstart_ZR61::mission);
}

void register_gameplay_level(lp::Registry& registry) {
  register_mission_start(registry);
  register_panels_handler(registry);
  register_start_game(registry);
  register_top_bar(registry);
  register_hit_parking_car(registry);
}

}  // namespace liftpark
