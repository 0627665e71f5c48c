/*
 * Sets up and starts a gameplay level in either of two modes, chosen by the static
 * IsElevated_Game. Elevated levels are data: a table of step lists, built from small helper
 * functions and run in order by run_step. Ramp levels are code: StartGamePlayMR picks a vehicle by
 * level range and indexes three per-level lists. Work happens in two phases: on_create reads the
 * stored level numbers and does what must stand before play, then StartMission releases the
 * vehicle and does the rest. A missing object or component throws, which ends the phase at that
 * step and leaves the earlier steps applied.
 */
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

// Static, so it belongs to no single scene instance: it has to hold the chosen mode before
// on_create runs, because on_create, StartMission and LevelBanner all branch on it.
bool missionstart_ZR61::IsElevated_Game = false;
bool missionstart_ZR61::again = true;

namespace {

// Given to the countdown by the Countdown step, so the Elevated setups all share this limit.
constexpr float k_level_seconds = 40;
constexpr float k_far_follow_height = 34;
constexpr float k_far_follow_distance = 16;
constexpr float k_ramp_far_clip = 1000;
// Ramp cars are tuned to a top speed of 100 km/h; the vehicle package counts in m/s. A drive-slip limit of
// 0 means no limit there, so the cars still accelerate.
constexpr float k_ramp_top_speed = 100.0f / 3.6f;
constexpr float k_ramp_drive_slip = 0;

// ---- the object fields, by the names the scenes bind ----

// The rows below name the level controller's fields as members, `&M::car1`.
using M = missionstart_ZR61;

// Grouped as the class declares them.
// clang-format off
#define LP_OBJECT_FIELD(n) LevelObject{#n, &missionstart_ZR61::n}
// One table serves three uses: the compile-time check in field(), the name lookup in
// mission_object_field and the scene binding in register_mission_start. The macro makes the name
// from the member itself, so the two can't drift apart. A new object field needs a row here before
// a level step can use it.
constexpr std::array k_object_fields{
    // Mode contents.
    LP_OBJECT_FIELD(Elevated_Game_Contents), LP_OBJECT_FIELD(MegaRamp_Game_Contents),
    // Play interface.
    LP_OBJECT_FIELD(missionDialoge), LP_OBJECT_FIELD(pauseButton), LP_OBJECT_FIELD(Timebar),
    LP_OBJECT_FIELD(gamecontrols), LP_OBJECT_FIELD(ElevateButtons), LP_OBJECT_FIELD(lftbtn), LP_OBJECT_FIELD(rghtbtn),
    LP_OBJECT_FIELD(parkingbar),
    // Vehicles.
    LP_OBJECT_FIELD(car1), LP_OBJECT_FIELD(car2), LP_OBJECT_FIELD(car3), LP_OBJECT_FIELD(car4), LP_OBJECT_FIELD(ambu),
    LP_OBJECT_FIELD(LoadedTruck), LP_OBJECT_FIELD(Dummytruck), LP_OBJECT_FIELD(Shipp),
    // Loads and bodies.
    LP_OBJECT_FIELD(LoadedCar), LP_OBJECT_FIELD(LoadedAmbulance), LP_OBJECT_FIELD(ShipCar),
    LP_OBJECT_FIELD(ShipAmbulance),
    LP_OBJECT_FIELD(ambudummies), LP_OBJECT_FIELD(helidummies), LP_OBJECT_FIELD(tankdummies),
    LP_OBJECT_FIELD(ambudummiesship), LP_OBJECT_FIELD(helidummiesship), LP_OBJECT_FIELD(tankdummiesship),
    LP_OBJECT_FIELD(heli), LP_OBJECT_FIELD(tank), LP_OBJECT_FIELD(car1body), LP_OBJECT_FIELD(lefttyre),
    LP_OBJECT_FIELD(righttyre), LP_OBJECT_FIELD(L4Data),
    // Scenery.
    LP_OBJECT_FIELD(Cityenv), LP_OBJECT_FIELD(HillsEnv), LP_OBJECT_FIELD(L3Hidefnce), LP_OBJECT_FIELD(loaded2),
    LP_OBJECT_FIELD(loaded3), LP_OBJECT_FIELD(loaded4), LP_OBJECT_FIELD(L6DummyCars), LP_OBJECT_FIELD(L7DummyCars),
    // Level object groups.
    LP_OBJECT_FIELD(PPL1), LP_OBJECT_FIELD(PPL5), LP_OBJECT_FIELD(PPL6), LP_OBJECT_FIELD(PPL8),
    LP_OBJECT_FIELD(PPL5N), LP_OBJECT_FIELD(PPL6N), LP_OBJECT_FIELD(PPL7N), LP_OBJECT_FIELD(PPL8N),
    LP_OBJECT_FIELD(PPL9N), LP_OBJECT_FIELD(PPL10N), LP_OBJECT_FIELD(PPL11N), LP_OBJECT_FIELD(PPL12N),
    // Markers: only their position and rotation are used.
    LP_OBJECT_FIELD(L1CP1), LP_OBJECT_FIELD(L1cp2), LP_OBJECT_FIELD(L6CP1), LP_OBJECT_FIELD(L6cp2),
    LP_OBJECT_FIELD(L6truckpos), LP_OBJECT_FIELD(dummytruckpose), LP_OBJECT_FIELD(L5NCP1), LP_OBJECT_FIELD(L5Ncp2),
    LP_OBJECT_FIELD(loadedtruckposeL6),
    LP_OBJECT_FIELD(L7NCP1), LP_OBJECT_FIELD(L7Ncp2), LP_OBJECT_FIELD(L7Ntruckpos), LP_OBJECT_FIELD(L8NCP1),
    LP_OBJECT_FIELD(L8Ncp2), LP_OBJECT_FIELD(L8Ntruckpos), LP_OBJECT_FIELD(loadedtruckposeL9),
    LP_OBJECT_FIELD(dummytruckposeL10N), LP_OBJECT_FIELD(L10NCP1), LP_OBJECT_FIELD(L10Ncp2),
    LP_OBJECT_FIELD(dummytruckposeL11N), LP_OBJECT_FIELD(L11NCP1), LP_OBJECT_FIELD(L11Ncp2),
    LP_OBJECT_FIELD(loadedtruckposeL12N), LP_OBJECT_FIELD(L14CP1), LP_OBJECT_FIELD(L14cp2),
    LP_OBJECT_FIELD(L14truckpos),
    // Ramp mode: one entry per Ramp level.
    LP_OBJECT_FIELD(MREndPoint),
};
#undef LP_OBJECT_FIELD
// clang-format on

/** The registered field of `member`, found as the game compiles: a member missing from the list above stops
 *  the build. */
consteval LevelObject field(ObjectField member) {
  for (const LevelObject& f : k_object_fields)
    if (f.member == member) return f;
  // Reaching a throw makes the call no constant expression, so the compiler rejects it; nothing is
  // ever thrown here at run time.
  throw "not a registered object field of missionstart_ZR61";
}

/** A field as the rows write it, `&M::car1`. */
struct Field {
  // Left implicit on purpose of use: a braced list such as {&M::car1, &M::car2} converts entry by
  // entry, and consteval has each entry checked against the table during the build.
  consteval Field(ObjectField member) : object(field(member)) {}
  LevelObject object;
};

// ---- the level tables, written as the designers wrote them ----

using Steps = std::vector<LevelStep>;

// Joins two lists with the left one first, and that order is the order in which the steps run. The
// left list is taken by value, so a chain of + leaves its named operands unchanged.
Steps operator+(Steps a, const Steps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Steps each(LevelOp op, std::initializer_list<Field> fields) {
  Steps out;
  for (const Field& f : fields) out.push_back({op, f.object});
  return out;
}
Steps show(std::initializer_list<Field> fields) { return each(LevelOp::Show, fields); }
Steps hide(std::initializer_list<Field> fields) { return each(LevelOp::Hide, fields); }
// The vehicle or object to move comes first, the marker second; swapping them compiles just as
// well but would move the marker.
Steps place(Field what, Field marker) { return {{LevelOp::Place, what.object, marker.object}}; }
Steps settle(Field what) { return {{LevelOp::Settle, what.object}}; }
// The empty braces fill the second object, which this operation doesn't use, so that the slot
// lands in its own member.
Steps hand_over(Field what, int slot) { return {{LevelOp::HandOver, what.object, {}, slot}}; }
Steps select_slot_0() { return {{LevelOp::SelectSlot0}}; }
Steps follow_target(Field what) { return {{LevelOp::FollowTarget, what.object}}; }
Steps follow_far() { return {{LevelOp::FollowFar}}; }
Steps start_countdown() { return {{LevelOp::Countdown}}; }

Steps hills() { return hide({&M::Cityenv}) + show({&M::HillsEnv}); }
Steps city() { return show({&M::Cityenv}) + hide({&M::HillsEnv}); }
Steps clear_loads() { return hide({&M::loaded2, &M::loaded3, &M::loaded4}); }
// Creation steps for the truck levels, run from on_create. The truck takes slot 0 in place of a
// car, and the camera is pulled back for it. Where the truck stands is left to the start steps or,
// for the PPL5 levels, to the scene.
Steps truck_start(Field group) {
  return hide({&M::car2, &M::car1, &M::car3, &M::car4, &M::Dummytruck}) + show({&M::LoadedTruck}) + show({group}) +
         hand_over(&M::LoadedTruck, 0) + follow_far();
}
Steps ship_start() {
  return hide({&M::car2, &M::car1, &M::car3, &M::car4, &M::Dummytruck}) + show({&M::Shipp}) + hand_over(&M::Shipp, 0) +
         follow_far();
}
Steps ship_deck() { return hide({&M::lftbtn, &M::rghtbtn}) + show({&M::Shipp, &M::L4Data}); }
// Fills both slots before selecting, so that the selection of slot 0 finds car3 there and not the
// vehicle that held the slot before.
Steps two_car_hand_over() { return hand_over(&M::car3, 0) + hand_over(&M::car4, 1) + select_slot_0(); }
Steps ambulance_hand_over() { return hand_over(&M::ambu, 0) + select_slot_0(); }
Steps two_car_layout() { return hide({&M::car1, &M::car2}) + show({&M::car3, &M::car4}); }
Steps no_cars() { return hide({&M::car1, &M::car2, &M::car3, &M::car4}); }
// Changes only the look: car1 itself stays in use, which is why these levels can go on with the
// ordinary layouts that place and settle car1. Hiding car1 here instead of car1body would take the
// player's vehicle away.
Steps body_swap(Field body) {
  return hide({&M::ElevateButtons, &M::lefttyre, &M::righttyre, &M::car1body}) + show({body});
}
// Places before settling, so that speed car1 gathered before the move doesn't carry on from the
// new spot. Unlike layout_B and layout_D it doesn't show car1 and car2, and so relies on the scene
// having them active.
Steps layout_A() {
  return show({&M::PPL1}) + place(&M::car1, &M::L1CP1) + place(&M::car2, &M::L1cp2) + settle(&M::car1) +
         start_countdown();
}
Steps layout_B() {
  return hide({&M::L3Hidefnce}) + clear_loads() + show({&M::car1, &M::car2, &M::PPL6}) + place(&M::car1, &M::L6CP1) +
         place(&M::car2, &M::L6cp2) + place(&M::Dummytruck, &M::L6truckpos) + settle(&M::car1) + start_countdown();
}
Steps layout_C() {
  return hills() + hide({&M::L3Hidefnce}) + show({&M::PPL5N}) + place(&M::Dummytruck, &M::dummytruckpose) +
         place(&M::car1, &M::L5NCP1) + place(&M::car2, &M::L5Ncp2) + settle(&M::car1) + start_countdown();
}
Steps layout_D() {
  return hills() + hide({&M::L3Hidefnce}) + clear_loads() + show({&M::car1, &M::car2, &M::PPL7N}) +
         place(&M::car1, &M::L7NCP1) + place(&M::car2, &M::L7Ncp2) + place(&M::Dummytruck, &M::L7Ntruckpos) +
         settle(&M::car1) + start_countdown();
}
// Needs the truck shown and handed over already, which truck_start does in the creation phase. The
// truck is moved without a Settle step.
Steps layout_E() { return hills() + place(&M::LoadedTruck, &M::loadedtruckposeL6) + start_countdown(); }

// The position of a row is its setup number, so inserting or removing one shifts all later levels.
// Each row holds the creation steps, then the start steps. The groups from 0, 14, 21 and 28 go
// through the same seven courses in the same order: setup 23 is 21 + 2, so it is the third course,
// layout_B, here with the helicopter body.
std::vector<ElevatedLevel> build_elevated_levels() {
  // For rows that need nothing before StartMission; their hand-over, if they have one, is among
  // the start steps.
  const Steps none;
  return {
      // 0 to 6: cars.
      {none, layout_A()},
      {truck_start(&M::PPL5), start_countdown()},
      {none, layout_B()},
      {ship_start(), ship_deck() + start_countdown()},
      {none, layout_C()},
      {truck_start(&M::PPL6N), layout_E()},
      {none, layout_D()},
      // 7 to 13: two cars and ambulance loads.
      {none, hide({&M::ElevateButtons}) + hills() + hide({&M::L3Hidefnce}) + clear_loads() + two_car_hand_over() +
                 two_car_layout() + show({&M::PPL8N}) + place(&M::car3, &M::L8NCP1) + place(&M::car4, &M::L8Ncp2) +
                 place(&M::Dummytruck, &M::L8Ntruckpos) + settle(&M::car3) + start_countdown()},
      {truck_start(&M::PPL9N), hide({&M::ElevateButtons}) + show({&M::LoadedAmbulance}) + hide({&M::LoadedCar}) +
                                   hills() + place(&M::LoadedTruck, &M::loadedtruckposeL9) + start_countdown()},
      {none, hide({&M::ElevateButtons}) + hills() + hide({&M::L3Hidefnce}) + two_car_hand_over() +
                 follow_target(&M::car3) + two_car_layout() + show({&M::PPL10N}) +
                 place(&M::Dummytruck, &M::dummytruckposeL10N) + place(&M::car3, &M::L10NCP1) +
                 place(&M::car4, &M::L10Ncp2) + settle(&M::car3) + start_countdown()},
      {ship_start(), hide({&M::ElevateButtons}) + show({&M::ShipAmbulance}) + hide({&M::ShipCar}) + city() +
                         ship_deck() + start_countdown()},
      {none, hide({&M::ElevateButtons}) + city() + hide({&M::L3Hidefnce}) + two_car_hand_over() +
                 follow_target(&M::car3) + two_car_layout() + show({&M::PPL11N}) +
                 place(&M::Dummytruck, &M::dummytruckposeL11N) + place(&M::car3, &M::L11NCP1) +
                 place(&M::car4, &M::L11Ncp2) + settle(&M::car3) + start_countdown()},
      {truck_start(&M::PPL12N), hide({&M::ElevateButtons}) + show({&M::LoadedAmbulance}) + hide({&M::LoadedCar}) +
                                    city() + place(&M::LoadedTruck, &M::loadedtruckposeL12N) + start_countdown()},
      {none, hide({&M::ElevateButtons}) + clear_loads() + city() + two_car_hand_over() + two_car_layout() +
                 show({&M::PPL8}) + place(&M::car3, &M::L14CP1) + place(&M::car4, &M::L14cp2) +
                 show({&M::L6DummyCars, &M::L7DummyCars}) + place(&M::Dummytruck, &M::L14truckpos) + settle(&M::car3) +
                 start_countdown()},
      // 14 to 20: ambulance.
      {none, hide({&M::ElevateButtons}) + show({&M::PPL1, &M::ambu}) + no_cars() + place(&M::ambu, &M::L1CP1) +
                 settle(&M::ambu) + ambulance_hand_over() + start_countdown()},
      {truck_start(&M::PPL5), start_countdown() + show({&M::ambudummies}) + hide({&M::ElevateButtons, &M::LoadedCar})},
      {none, hide({&M::ElevateButtons}) + show({&M::ambu}) + no_cars() + hide({&M::L3Hidefnce}) + clear_loads() +
                 show({&M::PPL6}) + place(&M::ambu, &M::L6CP1) + place(&M::Dummytruck, &M::L6truckpos) +
                 settle(&M::ambu) + ambulance_hand_over() + start_countdown()},
      {ship_start(),
       ship_deck() + start_countdown() + show({&M::ambudummiesship}) + hide({&M::ShipCar, &M::ElevateButtons})},
      {none, hide({&M::ElevateButtons}) + show({&M::ambu}) + ambulance_hand_over() + no_cars() + hills() +
                 hide({&M::L3Hidefnce}) + show({&M::PPL5N}) + place(&M::Dummytruck, &M::dummytruckpose) +
                 place(&M::ambu, &M::L5NCP1) + settle(&M::ambu) + start_countdown()},
      {truck_start(&M::PPL6N), layout_E() + show({&M::ambudummies}) + hide({&M::ElevateButtons, &M::LoadedCar})},
      {none, hide({&M::ElevateButtons}) + show({&M::ambu}) + ambulance_hand_over() + no_cars() + hills() +
                 hide({&M::L3Hidefnce}) + clear_loads() + show({&M::PPL7N}) + place(&M::ambu, &M::L7NCP1) +
                 place(&M::Dummytruck, &M::L7Ntruckpos) + settle(&M::ambu) + start_countdown()},
      // 21 to 27: a car with a helicopter body.
      {none, body_swap(&M::heli) + layout_A()},
      {truck_start(&M::PPL5), start_countdown() + show({&M::helidummies}) + hide({&M::ElevateButtons, &M::LoadedCar})},
      {none, body_swap(&M::heli) + layout_B()},
      {ship_start(), hide({&M::ElevateButtons}) + show({&M::helidummiesship}) + hide({&M::ShipCar}) + ship_deck() +
                         start_countdown()},
      {none, body_swap(&M::heli) + layout_C()},
      {truck_start(&M::PPL6N), layout_E() + show({&M::helidummies}) + hide({&M::ElevateButtons, &M::LoadedCar})},
      {none, body_swap(&M::heli) + layout_D()},
      // 28 to 34: a car with a tank body.
      {none, body_swap(&M::tank) + layout_A()},
      {truck_start(&M::PPL5), start_countdown() + show({&M::tankdummies}) + hide({&M::ElevateButtons, &M::LoadedCar})},
      {none, body_swap(&M::tank) + layout_B()},
      {ship_start(), hide({&M::ElevateButtons}) + show({&M::tankdummiesship}) + hide({&M::ShipCar}) + ship_deck() +
                         start_countdown()},
      {none, body_swap(&M::tank) + layout_C()},
      {truck_start(&M::PPL6N), layout_E() + show({&M::tankdummies}) + hide({&M::ElevateButtons, &M::LoadedCar})},
      {none, body_swap(&M::tank) + layout_D()},
  };
}

// Both ends of a range belong to it, and together the ranges cover 0 to 29 without a gap. Level 12
// falls in 10 to 14 and is driven with car3. Each vehicle used here must also be in
// k_ramp_released and k_ramp_drivers, or it would stay frozen or not be shown.
constexpr std::array<RampVehicleRange, 6> k_ramp_vehicles{{
    {0, 4, field(&M::car1)},
    {5, 9, field(&M::ambu)},
    {10, 14, field(&M::car3)},
    {15, 19, field(&M::car1)},
    {20, 24, field(&M::ambu)},
    {25, 29, field(&M::car3)},
}};

// The Ramp cars the start step tunes and places, in this order.
constexpr std::array k_ramp_cars{field(&M::car1), field(&M::car2), field(&M::car3), field(&M::car4), field(&M::ambu)};
// The Ramp vehicles whose bodies the start step lets go, in this order.
constexpr std::array k_ramp_released{field(&M::car3), field(&M::ambu), field(&M::car1)};
// The Ramp vehicles of which one is shown and the others hidden.
constexpr std::array k_ramp_drivers{field(&M::car1), field(&M::car3), field(&M::ambu)};

/** A scene error inside a handling: the engine logs it with the object, class and method, and the handling
 *  ends at that step. */
[[noreturn]] void scene_error(const std::string& what) { throw std::runtime_error(what); }

VehicleManager_ZR61& vehicle_manager() {
  // For steps that can't go on without the manager: its absence ends the handling, whereas
  // freeze_player_vehicle and release_player_vehicle just do nothing then.
  VehicleManager_ZR61* manager = VehicleManager_ZR61::find("missionstart_ZR61");
  if (!manager) scene_error("no VehicleManager_ZR61 on an object tagged VManager");
  return *manager;
}

bool valid_entry(const std::vector<lp::Ref<lp::GameObject>>& list, int index) {
  // The sign is tested before the cast, since -1 as a size would be a huge number. An index in
  // range whose entry is empty counts as invalid too, so callers may dereference after a true
  // result.
  return index >= 0 && static_cast<std::size_t>(index) < list.size() && list[static_cast<std::size_t>(index)];
}

}  // namespace

// ---- tables ----

std::span<const ElevatedLevel> elevated_levels() {
  // Built at the first call and kept until the program ends, so the span and the pointers that
  // elevated_level returns into it stay valid.
  static const std::vector<ElevatedLevel> levels = build_elevated_levels();
  return levels;
}

const ElevatedLevel* elevated_level(int level_number) {
  // Level numbers run through the setups twice: number k_elevated_setups plays setup 0 again, and
  // 2 * k_elevated_setups is the first one refused. The remainder is used as an index unchecked,
  // so the table must hold at least k_elevated_setups rows.
  if (level_number < 0 || level_number >= 2 * k_elevated_setups) return nullptr;
  return &elevated_levels()[static_cast<std::size_t>(level_number % k_elevated_setups)];
}

std::span<const RampVehicleRange> ramp_vehicle_ranges() { return k_ramp_vehicles; }

LevelObject ramp_vehicle(int level_number) {
  // The ranges are tested as unsigned numbers, so a negative level matches none.
  const auto n = static_cast<unsigned>(level_number);
  // Level 17 passes over the first three ranges and matches 15 to 19, giving car1. A level of -1
  // turns into the largest unsigned number and lies above each range.
  for (const auto& r : k_ramp_vehicles)
    if (n >= static_cast<unsigned>(r.first) && n <= static_cast<unsigned>(r.last)) return r.vehicle;
  // The result for a level outside the ranges is an empty object; callers must test its member
  // before using it, as on_create and StartGamePlayMR do.
  return {};
}

ObjectField mission_object_field(std::string_view name) {
  // Compares whole names with case, so "L1cp2" is found and "L1CP2" gives null.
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

lp::GameObject& missionstart_ZR61::object(const LevelObject& field) const {
  // Reads the field through its member pointer. Steps name fields, not objects, so an unset one
  // shows up only when a step reaches it, and the error then gives the field's name.
  lp::GameObject* o = (this->*field.member).get();
  if (!o)
    scene_error(fmt::format("missionstart_ZR61 on '{}': field '{}' is not set", game_object().path(), field.name));
  return *o;
}

lp::RigidBody& missionstart_ZR61::body_of(const LevelObject& field) const {
  // Goes through object() first, so an unset field and an object without a body are reported as
  // different errors.
  lp::GameObject& o = object(field);
  auto* body = o.get_component<lp::RigidBody>();
  if (!body) scene_error(fmt::format("missionstart_ZR61: '{}' ({}) has no RigidBody", o.path(), field.name));
  return *body;
}

void missionstart_ZR61::run_steps(std::span<const LevelStep> steps) {
  // Steps aren't undone: if the third of five throws, the first two stay in effect and the last
  // two never run.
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
      // Position and rotation are copied once, at this moment; the object doesn't follow the
      // marker afterwards, and its scale is left alone.
      what.transform().set_position(marker.transform().position());
      what.transform().set_rotation(marker.transform().rotation());
      break;
    }
    case LevelOp::Settle: {
      lp::RigidBody& body = body_of(step.a);
      // Holds the body while both its linear and its angular speed are cleared, then lets it go.
      // It ends released whatever its state was before, so this step is not for a vehicle that
      // should stay frozen.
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
      // The follow camera is looked up on the controller's own object, unlike the countdown and
      // the far clip plane, which are found through the object named "Main Camera".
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
      // The time is set before the component is switched on, so that it can't begin with another
      // duration.
      countdown->timeToCompleteLevel = k_level_seconds;
      countdown->set_enabled(true);
      break;
    }
  }
}

void missionstart_ZR61::on_create() {
  if (IsElevated_Game) {
    // The mode groups are switched first, before the level's own steps. The other group is hidden
    // explicitly, so the result doesn't depend on which one the scene was saved with.
    run_steps(show({&M::Elevated_Game_Contents}) + hide({&M::MegaRamp_Game_Contents}));
  } else {
    run_steps(hide({&M::Elevated_Game_Contents}) + show({&M::MegaRamp_Game_Contents}));
    game_object().engine()->render_settings().skybox = skymat1;
    // Holds only until StartMission, which shows the time bar in both modes; StartGamePlayMR
    // therefore hides it again.
    run_steps(hide({&M::Timebar}));
  }

  lp::Settings& settings = lp::engine().settings();
  // Both numbers are read whatever the mode, and a missing key gives the first level. They are
  // read once: a later change in the store doesn't reach this controller, while the start phase
  // relies on these same values.
  Num = settings.get_int(keys::level_number, 0);
  Num2 = settings.get_int(keys::level_numberMR, 0);

  if (IsElevated_Game) {
    if (const ElevatedLevel* level = elevated_level(Num))
      run_steps(level->creation);
    else
      lp::log::warn(
          "missionstart_ZR61: Elevated level {} is outside 0 to {}: only the steps every level shares run, no vehicle "
          "is handed over and no countdown runs",
          Num, 2 * k_elevated_setups - 1);
    return;
  }
  const LevelObject vehicle = ramp_vehicle(Num2);
  // With no vehicle for the level, nothing is frozen or handed over and the clip plane keeps its
  // scene value.
  if (!vehicle.member) return;
  // Keeps the vehicle in place until the mission starts; StartGamePlayMR releases it again through
  // k_ramp_released.
  body_of(vehicle).freeze();
  vehicle_manager().hand_over(0, object(vehicle));
  auto* camera = lp::engine().find_component<lp::Camera>("Main Camera");
  if (!camera) scene_error("no Camera on an object named Main Camera");
  camera->far_clip_plane = k_ramp_far_clip;
}

void missionstart_ZR61::on_start() { lp::engine().clock().set_target_frame_rate(60); }

lp::Routine missionstart_ZR61::mission() {
  // Comes first so that `again` is cleared only once the routine goes on after the wait, not
  // directly in the call that starts it.
  co_await wait(0);
  again = false;
}

// Runs the start phase and expects on_create to have loaded the level numbers. The interface and
// the vehicle release come before the mode's own start, because that start may hide some of what
// is shown here, such as the time bar in Ramp mode.
void missionstart_ZR61::StartMission() {
  run_steps(hide({&M::missionDialoge}));
  start_routine("mission");

  run_steps(show({&M::pauseButton, &M::Timebar, &M::gamecontrols}));

  // Done before the level steps, so a Settle step in them works on a vehicle that is already
  // released and leaves it that way.
  release_player_vehicle();

  auto* dialogs = lp::engine().find_component<PanelsHandler_ZR61>("Main Camera");
  if (!dialogs) scene_error("no PanelsHandler_ZR61 on an object named Main Camera");
  dialogs->ShowUI();

  for (std::size_t i = 0; i < enemyCar.size(); ++i) {
    if (!enemyCar[i])
      scene_error(fmt::format("missionstart_ZR61 on '{}': enemyCar[{}] is not set", game_object().path(), i));
    // An empty entry throws and ends the start before the level is set up, while an empty entry in
    // myCars below merely stops its loop.
    enemyCar[i]->set_active(true);
  }
  // The scene guarantees a body on every element; the first one without ends the list quietly.
  for (const auto& car : myCars) {
    auto* body = car ? car->get_component<lp::RigidBody>() : nullptr;
    if (!body) break;
    body->release();
  }

  if (IsElevated_Game)
    StartGamePlay();
  else
    StartGamePlayMR();

  // Last in the sequence, so a scene error in the steps above leaves the banners as they were.
  ScreenAds::showBanner();
  ScreenAds::hideBanner2();
  ScreenAds::hideBigBanner();
}

void missionstart_ZR61::StartGamePlay() {
  if (const ElevatedLevel* level = elevated_level(Num)) {
    run_steps(level->start);
    return;
  }
  // No countdown runs, so its badge shows no time rather than one that never moves.
  auto* countdown = lp::engine().find_component<TimeManager_ZR61>("Main Camera");
  // Both the countdown and its text may be absent here; this path tolerates that instead of
  // raising a scene error.
  if (countdown && countdown->timeTM) countdown->timeTM->text.clear();
}

void missionstart_ZR61::StartGamePlayMR() {
  // Undoes the freeze from on_create. All three possible drivers are released, not just the one
  // this level uses.
  for (const LevelObject& car : k_ramp_released) body_of(car).release();

  for (const LevelObject& field : k_ramp_cars) {
    lp::GameObject& car = object(field);
    auto* controller = car.get_component<lp::VehicleController>();
    // All five cars need a controller, including those this level hides; one without it stops the
    // start before a car is placed or the level group is shown.
    if (!controller)
      scene_error(fmt::format("missionstart_ZR61: '{}' ({}) has no VehicleController", car.path(), field.name));
    // 100 / 3.6 gives about 27.8 m/s.
    controller->max_speed_forward = k_ramp_top_speed;
    controller->max_drive_slip = k_ramp_drive_slip;
  }

  run_steps(hide({&M::car2, &M::car4}));
  const LevelObject driven = ramp_vehicle(Num2);
  if (driven.member) {
    // Leaves one of the three active: at level 7 ambu is shown, car1 and car3 are hidden. For a
    // level outside the ranges the three keep the state they had.
    for (const LevelObject& car : k_ramp_drivers) object(car).set_active(car.member == driven.member);
  }

  // A level number outside the level arrays (a damaged store, a mis-bound level button) skips the steps that
  // index them; the rest of the start goes on.
  const bool has_start = valid_entry(MRStartPoses, Num2);
  // The three lists are tested separately, so a level that lacks only its end marker still gets
  // its cars placed and its group shown.
  const bool has_group = valid_entry(MRlevels, Num2);
  const bool has_end = valid_entry(MREndtPoses, Num2);
  if (!has_start || !has_group || !has_end) {
    lp::log::warn(
        "missionstart_ZR61: Ramp level {} is outside the level arrays ({} start markers, {} level groups, "
        "{} end markers); its placing is skipped",
        Num2, MRStartPoses.size(), MRlevels.size(), MREndtPoses.size());
  }
  if (has_start) {
    const lp::GameObject& marker = *MRStartPoses[static_cast<std::size_t>(Num2)];
    // Moves all five to the same marker, the hidden ones too. They would overlap if more than one
    // were active, so the choice of driver above has to come first.
    for (const LevelObject& field : k_ramp_cars) {
      lp::GameObject& car = object(field);
      car.transform().set_position(marker.transform().position());
      car.transform().set_rotation(marker.transform().rotation());
    }
  }

  run_steps(hide({&M::ElevateButtons}));
  // Only switches this level's group on; it doesn't hide the others, so the scene must keep them
  // inactive.
  if (has_group) MRlevels[static_cast<std::size_t>(Num2)]->set_active(true);
  if (has_end) {
    const lp::GameObject& marker = *MREndtPoses[static_cast<std::size_t>(Num2)];
    // A single end point serves the Ramp levels and is moved to the marker of the current one.
    lp::GameObject& end = object(field(&M::MREndPoint));
    end.transform().set_position(marker.transform().position());
    end.transform().set_rotation(marker.transform().rotation());
  }
  // Needed a second time, since StartMission has shown the bar after on_create hid it.
  run_steps(hide({&M::Timebar}));
}

void register_mission_start(lp::Registry& registry) {
  auto cls = registry.add<missionstart_ZR61>("missionstart_ZR61");
  // Scenes bind by these strings, and start_routine finds "mission" by its name, so renaming a
  // member must leave its string as it is or change the users along with it.
  cls.static_field("IsElevated_Game", &missionstart_ZR61::IsElevated_Game)
      .static_field("again", &missionstart_ZR61::again)
      .field("Num", &missionstart_ZR61::Num)
      .field("Num2", &missionstart_ZR61::Num2)
      .field("skymat1", &missionstart_ZR61::skymat1);
  // Binds the single-object fields straight from the table; the lists and plain values aren't in
  // it and are named by hand.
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

// Covers the controller and the classes registered beside it. LevelBanner isn't among them and
// needs its own call to register_level_banner.
void register_gameplay_level(lp::Registry& registry) {
  register_mission_start(registry);
  register_panels_handler(registry);
  register_start_game(registry);
  register_top_bar(registry);
  register_hit_parking_car(registry);
}

}  // namespace liftpark
