// The gameplay scene's content rules: the game's own scene keeps every one, and each kind of break in it
// is reported once, naming the object and the field.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "engine/core/game_object.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/ui.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/autopilot/route.hpp"
#include "game/gameplay/cameras.hpp"
#include "game/gameplay/content_checks.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/panels_handler.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "game/objectives/checkpoints.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "game/objectives/mission_failed.hpp"
#include "game/objectives/mobile_input.hpp"
#include "game/objectives/parking.hpp"
#include "tests/game/gameplay_roots.hpp"
#include "tests/game_driving/driving_test_support.hpp"

namespace liftpark::test {
namespace {

// Holds one built gameplay scene that a test may damage before running the checks on it. The
// members are public because the free helpers and the lambdas in the tables reach the scene
// through a reference to the fixture.
class ContentChecks : public ::testing::Test {
 public:
  // Runs once before each test body, and the table tests call it again for each row to get an
  // undamaged scene.
  void SetUp() override {
    const std::vector<std::string> errors = build_gameplay_roots(roots);
    ASSERT_TRUE(errors.empty()) << errors.front();
  }
  // Looked up anew at each call, like manager() below, so a row reaches the component of the scene
  // built last. A reference kept from before another SetUp() should not be used after it.
  missionstart_ZR61& level() { return *find(roots, "Main Camera").get_component<missionstart_ZR61>(); }
  VehicleManager_ZR61& manager() { return *find(roots, "VManager").get_component<VehicleManager_ZR61>(); }

  // Every class the scene names is registered with the engine; the scene is built, not played.
  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  // Declared after the engine, so it is destroyed first: the scene's objects go while the engine
  // still exists.
  Roots roots;
};

// What the parked cars, failure zones and checkpoints need of a drivable vehicle, so that a row can stand a
// spare object in for one and break one thing only.
enum class Kit { All, NoHitCount, NoFailureZones, NoBasePP, NoHitBox };

// Adds the parts one by one and skips the one that `leave_out` names. The check reports each
// missing part by itself, so a car with one part left out gives the single error that its row
// expects, and a car with the full kit gives none on this account.
void add_kit(ContentChecks& t, lp::GameObject& car, Kit leave_out = Kit::All) {
  if (leave_out != Kit::NoHitCount) {
    auto* hits = car.add_component<HitParkingCar_ZR61>();
    hits->MainCamera = lp::Ref<lp::GameObject>(&find(t.roots, "Main Camera"));
    hits->HitText = lp::Ref<lp::Text>(find(t.roots, "Canvas/TopBar/Hits").get_component<lp::Text>());
    // The car is its own target here, so the reference is set without needing a further object.
    hits->targetFixedPositionss = lp::Ref<lp::GameObject>(&car);
    // The effects as the scene's own cars name them.
    const auto& scene_hits = *find(t.roots, "Vehicles/car1/Car blue_1").get_component<HitParkingCar_ZR61>();
    // Copied from car1 instead of being spelled out, so the spare car keeps matching the scene
    // when the effects there are changed.
    hits->firstAndSecondExp = scene_hits.firstAndSecondExp;
    hits->LastExp = scene_hits.LastExp;
  }
  if (leave_out != Kit::NoFailureZones) car.add_component<MissionFaileddd_ZR61>();
  // This box is not made a trigger. Without the HitBox below, the car therefore has no trigger
  // child at all, which is what the NoHitBox row needs.
  if (leave_out != Kit::NoBasePP)
    car.add_child(std::make_unique<lp::GameObject>("BasePP")).add_component<lp::BoxCollider>();
  if (leave_out != Kit::NoHitBox)
    car.add_child(std::make_unique<lp::GameObject>("HitBox")).add_component<lp::BoxCollider>()->is_trigger = true;
}

// `path` starts below Elevated_Game_Contents: "Levels/PPL1/ParkingSpot" gives the box of that
// level's spot. The object named must carry a BoxCollider, since the result is a reference and not
// a pointer.
lp::BoxCollider& box_of(ContentChecks& t, const std::string& path) {
  return *find(t.roots, "Elevated_Game_Contents/" + path).get_component<lp::BoxCollider>();
}

// Takes the same kind of path as box_of, to an object that carries a Checkpointt_ZR61.
Checkpointt_ZR61& checkpoint_of(ContentChecks& t, const std::string& path) {
  return *find(t.roots, "Elevated_Game_Contents/" + path).get_component<Checkpointt_ZR61>();
}

/** The route for `vehicle` inside `group`; throws when there is none. */
AutopilotRoute& route_of(ContentChecks& t, const std::string& group, const std::string& vehicle) {
  AutopilotRoute* found = nullptr;
  // A std::function, so that the lambda can call itself by name. It goes depth first with the
  // parent before its children, and begins with the group object itself. Objects that are switched
  // off are visited too.
  std::function<void(lp::GameObject&)> walk = [&](lp::GameObject& o) {
    // The test on `found` keeps the first match; the walk still runs to its end, but later routes
    // for the same vehicle do not replace it.
    if (auto* route = o.get_component<AutopilotRoute>(); route && route->vehicle == vehicle && !found) found = route;
    for (const auto& child : o.children()) walk(*child);
  };
  walk(find(t.roots, group));
  // A group or vehicle name that no longer fits the scene stops the test here with both names in
  // the message, before a row can change the wrong thing.
  if (!found) throw std::runtime_error("no route for " + vehicle + " in " + group);
  return *found;
}

/** A new root object driven like a car, named `name`, with the kit but what `leave_out` names. */
lp::GameObject& spare_car(ContentChecks& t, const std::string& name, Kit leave_out = Kit::All) {
  // The scene owns the new car through a unique_ptr. The reference is to the object on the heap,
  // so it stays good when more roots are added.
  lp::GameObject& car = *t.roots.emplace_back(std::make_unique<lp::GameObject>(name));
  car.add_component<lp::RigidBody>();
  // The order of these three is itself a content rule: the controller, then the touch input, then
  // the keyboard input. Swapping the last two would add a second error to each row that uses a
  // spare car.
  car.add_component<lp::VehicleController>();
  car.add_component<Vechiclemmobileinputs>();
  car.add_component<lp::VehicleKeyboardInput>();
  add_kit(t, car, leave_out);
  return car;
}

// The other tests stand on this one: they expect exactly one error after one break, which can hold
// only while the untouched scene gives none.
TEST_F(ContentChecks, TheGameplaySceneKeepsEveryRule) {
  const std::vector<std::string> errors = check_gameplay_content(roots);
  // The message is put together only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// One way to damage the scene and what the check must say about it. `apply` gets the fixture with
// a newly built scene. `expected` is a part of the message, or null for a change that must not be
// reported at all.
struct Break {
  const char* what;
  std::function<void(ContentChecks&)> apply;
  const char* expected;
};

// Each row changes the scene so that one rule is broken while the others still hold, which is why
// several rows take care over names, order and kit. Rows with a null text mark where a rule ends,
// mostly as the counterpart of a row close by that does break it.
TEST_F(ContentChecks, EachBreakIsReportedByObjectAndField) {
  const std::vector<Break> breaks = {
      {"countdown on",
       [](ContentChecks& t) { find(t.roots, "Main Camera").get_component<TimeManager_ZR61>()->set_enabled(true); },
       "object 'Main Camera': TimeManager_ZR61 is switched on"},
      {"a second MainCamera tag",
       [](ContentChecks& t) { find(t.roots, "Vehicles/car2/Car blue_2").set_tag("MainCamera"); },
       "2 active objects tagged 'MainCamera' ('Main Camera', 'Vehicles/car2/Car blue_2')"},
      {"a hidden second camera tag is not looked up",
       [](ContentChecks& t) { find(t.roots, "Vehicles/car3/Car blue_3").set_tag("MainCamera"); }, nullptr},
      {"tag and name on different objects",
       [](ContentChecks& t) {
         // The tag is moved and not added, so there is still exactly one active object with it.
         // The rule on the number of tags stays satisfied, and what is left to report is that tag
         // and name sit on different objects.
         find(t.roots, "Main Camera").set_tag("Untagged");
         find(t.roots, "StartGame").set_tag("MainCamera");
       },
       "object 'StartGame': tagged 'MainCamera' but the object named 'Main Camera' is 'Main Camera'"},
      {"no vehicle manager tag", [](ContentChecks& t) { find(t.roots, "VManager").set_tag("Untagged"); },
       "0 active objects tagged 'VManager'"},
      {"a Ramp list one short", [](ContentChecks& t) { t.level().MREndtPoses.pop_back(); },
       "object 'Main Camera': field 'missionstart_ZR61.MREndtPoses': 29 entries, one per Ramp level (30) expected"},
      {"an empty Ramp entry", [](ContentChecks& t) { t.level().MRlevels[7] = {}; },
       "field 'missionstart_ZR61.MRlevels[7]': empty entry"},
      {"too few slots", [](ContentChecks& t) { t.manager().vehicles.pop_back(); },
       "object 'VManager': field 'VehicleManager_ZR61.vehicles': 2 slots, at least 3 expected"},
      {"an empty slot", [](ContentChecks& t) { t.manager().vehicle_objects[2] = {}; },
       "field 'VehicleManager_ZR61.vehicleObjects[2]': empty slot"},
      {"slot 0 not car1",
       [](ContentChecks& t) {
         // The slot gets another real car and not an empty reference, so the rule on empty slots
         // has nothing to say and the identity of slot 0 is what fails.
         t.manager().vehicle_objects[0] = lp::Ref<lp::GameObject>(&find(t.roots, "Vehicles/car2/Car blue_2"));
       },
       "field 'VehicleManager_ZR61.vehicleObjects[0]': slot 0 holds 'Vehicles/car2/Car blue_2'"},
      {"the dummy truck in a slot",
       [](ContentChecks& t) {
         t.manager().vehicle_objects[2] = lp::Ref<lp::GameObject>(&find(t.roots, "Vehicles/Dummytruck"));
       },
       "the Dummytruck 'Vehicles/Dummytruck' is in a slot"},
      {"a car of myCars without a body",
       [](ContentChecks& t) {
         // Appended as a sixth entry, hence the index 5 in the message. The marker is an existing
         // object, so the entry is not empty; it merely has no RigidBody.
         t.level().myCars.push_back(
             lp::Ref<lp::GameObject>(&find(t.roots, "Elevated_Game_Contents/Levels/PPL1/Markers/L1CP1")));
       },
       "field 'missionstart_ZR61.myCars[5]': 'Elevated_Game_Contents/Levels/PPL1/Markers/L1CP1' has no RigidBody"},
      {"the keyboard input before the touch input",
       [](ContentChecks& t) {
         // Built by hand because spare_car() would add the inputs in the right order. It still
         // gets the full kit and the name that the parking spots look for, so the order of the
         // components is the one thing wrong.
         lp::GameObject& car = *t.roots.emplace_back(std::make_unique<lp::GameObject>("Car blue_3"));
         car.add_component<lp::RigidBody>();
         car.add_component<lp::VehicleController>();
         car.add_component<lp::VehicleKeyboardInput>();
         car.add_component<Vechiclemmobileinputs>();
         add_kit(t, car);
         t.level().car3 = lp::Ref<lp::GameObject>(&car);
       },
       "field 'missionstart_ZR61.car3': 'Car blue_3': its components must run VehicleController, then "
       "Vechiclemmobileinputs, then VehicleKeyboardInput"},
      {"a car's touch input pointed elsewhere",
       [](ContentChecks& t) {
         // The target is a valid controller, but that of car1: the rule asks for an empty field,
         // and a reference that resolves does not satisfy it.
         find(t.roots, "Vehicles/ambu/Car blue_2").get_component<Vechiclemmobileinputs>()->target =
             lp::Ref<lp::VehicleController>(
                 find(t.roots, "Vehicles/car1/Car blue_1").get_component<lp::VehicleController>());
       },
       "'Vehicles/ambu/Car blue_2': Vechiclemmobileinputs.target must stay empty"},
      {"a drivable dummy truck",
       [](ContentChecks& t) { find(t.roots, "Vehicles/Dummytruck").add_component<lp::VehicleController>(); },
       "field 'missionstart_ZR61.Dummytruck': 'Vehicles/Dummytruck' stands as a body only"},
      {"Start_game_ZR61 sharing its object",
       [](ContentChecks& t) { find(t.roots, "StartGame").add_component<lp::AudioSource>(); },
       "object 'StartGame': Start_game_ZR61 switches its object off"},
      {"a vehicle inside a mode group",
       [](ContentChecks& t) {
         // Named as the parking spots know the chain's cars, so that only its place is at fault.
         lp::GameObject& car =
             find(t.roots, "Elevated_Game_Contents/Lot").add_child(std::make_unique<lp::GameObject>("Car blue_3"));
         // The same components in the same order as in spare_car(), which cannot be used here
         // because it makes a root object and this car has to sit inside the mode group.
         car.add_component<lp::RigidBody>();
         car.add_component<lp::VehicleController>();
         car.add_component<Vechiclemmobileinputs>();
         car.add_component<lp::VehicleKeyboardInput>();
         add_kit(t, car);
         t.level().car4 = lp::Ref<lp::GameObject>(&car);
       },
       "field 'missionstart_ZR61.car4': 'Elevated_Game_Contents/Lot/Car blue_3' sits inside the mode group "
       "'Elevated_Game_Contents'"},
      {"the victory panel drawn over the success dialog",
       [](ContentChecks& t) {
         // The last child of the canvas draws over every dialog.
         find(t.roots, "Main Camera").get_component<PanelsHandler_ZR61>()->Victoryanimation_panel =
             lp::Ref<lp::GameObject>(&find(t.roots, "Canvas/Loadingpanelll"));
       },
       "object 'Canvas/Loadingpanelll': the victory panel draws over the success dialog 'Canvas/success', "
       "which opens while it is still shown; put it before the dialog"},
      {"a fader without an image or sprite",
       [](ContentChecks& t) {
         // The marker serves as an object with neither an Image nor a SpriteRenderer, so the fader
         // has nothing to draw with.
         find(t.roots, "Elevated_Game_Contents/Levels/PPL1/Markers/L1CP1").add_component<ScreenFader_ZR61>();
       },
       "ScreenFader_ZR61 needs exactly one of an Image and a SpriteRenderer on its object (it has neither)"},
      {"a fader with both",
       [](ContentChecks& t) {
         // The object has an Image already, so adding the SpriteRenderer is enough to give the
         // fader two things to choose from.
         lp::GameObject& o = find(t.roots, "Canvas/zoomSprite");
         o.add_component<ScreenFader_ZR61>();
         o.add_component<lp::SpriteRenderer>();
       },
       "object 'Canvas/zoomSprite': ScreenFader_ZR61 needs exactly one of an Image and a SpriteRenderer on its object "
       "(it has both)"},
      {"a lift button up in the view, where the parking spot shows",
       [](ContentChecks& t) {
         // Moves the button's anchored position up to 260, which brings it over the goal area as
         // laid out for a 1280x720 screen.
         find(t.roots, "Canvas/ElevateButtons/Up").get_component<lp::RectTransform>()->anchored_position = {0, 260, 0};
       },
       "object 'Canvas/ElevateButtons/Up': the button covers the goal area of a 1280x720 screen"},
      {"a hidden camera button that would show in the middle of the view",
       [](ContentChecks& t) {
         // The button is hidden when the scene starts but is shown by the camera buttons during
         // play, so the check has to measure hidden buttons as well.
         find(t.roots, "Canvas/zoomSprite/backFixedbtn").get_component<lp::RectTransform>()->anchored_position = {500,
                                                                                                                  0, 0};
       },
       "object 'Canvas/zoomSprite/backFixedbtn': the button covers the goal area"},
      {"a round shape with a label that is not a button",
       [](ContentChecks& t) {
         // An Image with a Text child is what makes a shape look like a button to the check. No
         // Button is added, so a player would press it in vain.
         lp::GameObject& shape = find(t.roots, "Canvas/lftbtn");
         shape.add_component<lp::Image>();
         shape.add_child(std::make_unique<lp::GameObject>("Label")).add_component<lp::Text>()->text = "<";
       },
       "object 'Canvas/lftbtn': a labelled shape among the play controls looks like a button but has no Button"},
      {"a parking spot drawn as its collider's box",
       [](ContentChecks& t) {
         // The renderer goes on the object that has the collider, while the scene draws a spot
         // through children of it such as Pad and Kerb.
         find(t.roots, "Elevated_Game_Contents/Levels/PPL1/ParkingSpot").add_component<lp::MeshRenderer>();
       },
       "object 'Elevated_Game_Contents/Levels/PPL1/ParkingSpot': a parking spot draws its collider's volume"},
      {"a parking spot marking raised off the ground",
       [](ContentChecks& t) {
         // The pad stays in its place and changes its mesh alone, so it is the shape that is
         // refused.
         find(t.roots, "Elevated_Game_Contents/Levels/PPL5/TruckBay/Pad").get_component<lp::MeshRenderer>()->mesh =
             "box";
       },
       "object 'Elevated_Game_Contents/Levels/PPL5/TruckBay/Pad': field 'MeshRenderer.mesh': a parking spot's "
       "marking is flat ('plane'), not 'box'"},
      {"a kerb drawn where the chassis meets nothing",
       [](ContentChecks& t) {
         // The kerb keeps its box mesh, which is accepted at the place it has in the scene. At a
         // local height of 0.45 it no longer counts as a kerb and is judged like any other
         // marking, hence the message about a flat mesh.
         find(t.roots, "Elevated_Game_Contents/Levels/PPL1/ParkingSpot/Kerb")
             .transform()
             .set_local_position({0, 0.45f, 0});
       },
       "object 'Elevated_Game_Contents/Levels/PPL1/ParkingSpot/Kerb': field 'MeshRenderer.mesh': a parking spot's "
       "marking is flat ('plane'), not 'box'"},
      {"a parking spot with a trigger only, which the rays of the wheels never meet",
       [](ContentChecks& t) { box_of(t, "Levels/PPL1/ParkingSpot").is_trigger = true; },
       "object 'Elevated_Game_Contents/Levels/PPL1/ParkingSpot': a goal met by collision has no solid collider"},
      {"the chain's last spot with its kerb switched off",
       [](ContentChecks& t) { box_of(t, "Levels/PPL8N/SpotB").set_enabled(false); },
       "object 'Elevated_Game_Contents/Levels/PPL8N/SpotB': a goal met by collision has no solid collider"},
      {"the ship's berth without a collider",
       [](ContentChecks& t) { box_of(t, "Scenery/L4Data/Berth").set_enabled(false); },
       "object 'Elevated_Game_Contents/Scenery/L4Data/Berth': a goal met by collision has no solid collider"},
      {"a completion zone made solid", [](ContentChecks& t) { box_of(t, "Levels/PPL6N/TruckBay").is_trigger = false; },
       "object 'Elevated_Game_Contents/Levels/PPL6N/TruckBay': a zone met by trigger has no trigger collider"},
      {"the parking-point tag on the spot itself, which a chain step would hide",
       [](ContentChecks& t) { find(t.roots, "Elevated_Game_Contents/Levels/PPL10N/SpotA").set_tag("parkpointt"); },
       "object 'Elevated_Game_Contents/Levels/PPL10N/SpotA': the \"parkpointt\" marker is hidden at each chain step"},
      {"a chain step whose level shows no guide arrow",
       [](ContentChecks& t) { find(t.roots, "Elevated_Game_Contents/Levels/PPL8N/Arrow").set_tag("Untagged"); },
       "object 'Elevated_Game_Contents/Levels/PPL8N/SpotA': field 'Parkingtwoo_ZR61.nextprk': a chain step, but its "
       "level group 'Elevated_Game_Contents/Levels/PPL8N' shows no guide arrow"},
      {"a chain step whose guide arrow sits in a hidden part of its level",
       [](ContentChecks& t) {
         // The arrow itself stays switched on and keeps its tag; its new parent is what hides it.
         // The check must therefore look at the parents too, and not just at the arrow's own
         // state.
         lp::GameObject& hidden = find(t.roots, "Elevated_Game_Contents/Levels/PPL11N/FinishCamOuter");
         find(t.roots, "Elevated_Game_Contents/Levels/PPL11N/Arrow").set_parent(&hidden);
       },
       "object 'Elevated_Game_Contents/Levels/PPL11N/SpotA': field 'Parkingtwoo_ZR61.nextprk': a chain step, but "
       "its level group 'Elevated_Game_Contents/Levels/PPL11N' shows no guide arrow"},
      {"a chain step whose checkpoint shows no parking-point marker",
       [](ContentChecks& t) { checkpoint_of(t, "Levels/PPL8/Checkpoint3").prkingpoint = {}; },
       "object 'Elevated_Game_Contents/Levels/PPL8/SpotA': field 'Parkingtwoo_ZR61.nextprk': a chain step, but its "
       "level group 'Elevated_Game_Contents/Levels/PPL8' shows no \"parkpointt\" marker"},
      {"a marker shown from the start serves a chain step without a checkpoint",
       [](ContentChecks& t) {
         // The same break as in the row before, made good by the next line: with ParkPoint active
         // from the start, the level shows a marker without help from the checkpoint, so nothing
         // is reported.
         checkpoint_of(t, "Levels/PPL8/Checkpoint3").prkingpoint = {};
         find(t.roots, "Elevated_Game_Contents/Levels/PPL8/ParkPoint").set_active(true);
       },
       nullptr},
      {"a parked car of a level named like one of the lot's",
       [](ContentChecks& t) { find(t.roots, "Elevated_Game_Contents/Levels/PPL6/L6RowCarW").set_name("ParkedWhite"); },
       "object 'Elevated_Game_Contents/Levels/PPL6/ParkedWhite': parked car named 'ParkedWhite' like "
       "'Elevated_Game_Contents/Lot/ParkedWhite' in the level of group 'Elevated_Game_Contents/Levels/PPL6'"},
      {"two parked cars shown together in level 13 under one name",
       [](ContentChecks& t) {
         // The two cars lie in different scenery groups, yet level 13 shows both groups together.
         // Names must therefore differ among all that a level shows, and not just within one
         // group.
         find(t.roots, "Elevated_Game_Contents/Scenery/L7DummyCars/Dummy1L7").set_name("Dummy1L6");
       },
       "object 'Elevated_Game_Contents/Scenery/L7DummyCars/Dummy1L6': parked car named 'Dummy1L6' like "
       "'Elevated_Game_Contents/Scenery/L6DummyCars/Dummy1L6'"},
      {"a name shared by parked cars of two levels is no fault",
       [](ContentChecks& t) {
         // The counterpart of the two rows above: the new name is used by a parked car of another
         // level, and the two are not shown together, so the shared name is accepted.
         find(t.roots, "Elevated_Game_Contents/Levels/PPL8/ParkedRoadA").set_name("ParkedCrossA");
       },
       nullptr},
      {"a car without the hit count",
       [](ContentChecks& t) { t.level().car4 = lp::Ref<lp::GameObject>(&spare_car(t, "Car blue_3", Kit::NoHitCount)); },
       "field 'missionstart_ZR61.car4': 'Car blue_3' has no HitParkingCar_ZR61"},
      {"a car that would fall through a failure zone unseen",
       [](ContentChecks& t) {
         // The spare car takes the name that the parking spots look for, so the naming rule is
         // kept and the missing component is the one error.
         t.level().car3 = lp::Ref<lp::GameObject>(&spare_car(t, "Car blue_3", Kit::NoFailureZones));
       },
       "field 'missionstart_ZR61.car3': 'Car blue_3' has no MissionFaileddd_ZR61"},
      {"a car that passes checkpoints unseen",
       [](ContentChecks& t) { t.level().ambu = lp::Ref<lp::GameObject>(&spare_car(t, "Car blue_2", Kit::NoBasePP)); },
       "field 'missionstart_ZR61.ambu': 'Car blue_2' has no 'BasePP' child with a collider"},
      {"a car with no trigger to meet the parked cars",
       [](ContentChecks& t) { t.level().car4 = lp::Ref<lp::GameObject>(&spare_car(t, "Car blue_3", Kit::NoHitBox)); },
       "field 'missionstart_ZR61.car4': 'Car blue_3' has no trigger child that meets the parked cars"},
      {"a truck whose rear axle the completion zones cannot see",
       [](ContentChecks& t) { find(t.roots, "Vehicles/LoadedTruck/ShowTire").set_name("RearAxle"); },
       "field 'missionstart_ZR61.LoadedTruck': 'Vehicles/LoadedTruck' has no 'ShowTire' child with a collider"},
      {"a Ramp course listed twice", [](ContentChecks& t) { t.level().MRlevels[4] = t.level().MRlevels[3]; },
       "field 'missionstart_ZR61.MRlevels[4]': 'MegaRamp_Game_Contents/Ramp/Level3' again, already entry 3"},
      {"two Ramp levels ending at one place",
       [](ContentChecks& t) { t.level().MREndtPoses[29] = t.level().MREndtPoses[28]; },
       "field 'missionstart_ZR61.MREndtPoses[29]': 'MegaRamp_Game_Contents/Ramp/Level28/End' again, already entry 28"},
      {"an empty other-vehicle entry", [](ContentChecks& t) { t.level().enemyCar.emplace_back(); },
       "field 'missionstart_ZR61.enemyCar[1]': empty entry"},
      {"an empty car of myCars", [](ContentChecks& t) { t.level().myCars[2] = {}; },
       "field 'missionstart_ZR61.myCars[2]': empty entry"},
      {"a start marker left unset", [](ContentChecks& t) { t.level().L5Ncp2 = {}; },
       "object 'Main Camera': field 'missionstart_ZR61.L5Ncp2': not set, and Elevated setup 4 needs it"},
      {"a scenery group left unset", [](ContentChecks& t) { t.level().Cityenv = {}; },
       "field 'missionstart_ZR61.Cityenv': not set, and Elevated setup 4 needs it"},
      {"the chain's second car under another name",
       [](ContentChecks& t) { find(t.roots, "Vehicles/car4/Car blue_3").set_name("Car blue_4"); },
       "field 'missionstart_ZR61.car4': 'Vehicles/car4/Car blue_4' is named 'Car blue_4'; the parking spots look for "
       "'Car blue_3'"},
      {"the chain's second car with no route in its layout",
       [](ContentChecks& t) { route_of(t, "Elevated_Game_Contents/Levels/PPL1", "car2").vehicle = "car4"; },
       "object 'Elevated_Game_Contents/Levels/PPL1': no route (AutopilotRoute) for 'car2', which Elevated setup 0 "
       "drives in it"},
      {"the truck's route in a hidden part of its layout",
       [](ContentChecks& t) {
         // The route still exists and is enabled, but its object is switched off. A route counts
         // only if it is active within the layout.
         route_of(t, "Elevated_Game_Contents/Levels/PPL5", "LoadedTruck").game_object().set_active(false);
       },
       "object 'Elevated_Game_Contents/Levels/PPL5': no route (AutopilotRoute) for 'LoadedTruck', which Elevated "
       "setup 1 drives in it"},
      {"a Ramp course with a route for another vehicle only",
       [](ContentChecks& t) { route_of(t, "MegaRamp_Game_Contents/Ramp/Level7", "ambu").set_enabled(false); },
       "object 'MegaRamp_Game_Contents/Ramp/Level7': no route (AutopilotRoute) for 'ambu', which Ramp level 7 "
       "drives on it"},
      {"the second car under the first one's name",
       [](ContentChecks& t) { t.level().car2 = lp::Ref<lp::GameObject>(&spare_car(t, "Car blue_1")); },
       "field 'missionstart_ZR61.car2': 'Car blue_1' is named 'Car blue_1'; the parking spots look for 'Car blue_2'"},
  };
  for (const Break& b : breaks) {
    SCOPED_TRACE(b.what);
    // gtest has built the scene once already, but each row needs its own: without this call the
    // breaks would pile up and the second row would see two errors.
    SetUp();
    b.apply(*this);
    const std::vector<std::string> errors = check_gameplay_content(roots);
    // A null text stands for a change that is allowed, so the list must be empty; there is no
    // message to compare.
    if (!b.expected) {
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    // Exactly one error, so that a break does not set off messages from other rules. The count can
    // also be wrong because nothing was reported, so back() is read only when there is something
    // in the list. As an ASSERT, it ends the test and the rows after it do not run.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? std::string("no error") : errors.back());
    // A search for a part of the message, so a row may leave out the object's name at the front
    // when the field says enough. A mismatch here lets the remaining rows run.
    EXPECT_NE(errors[0].find(b.expected), std::string::npos) << errors[0];
  }
}

/** The first object inside `group` that `pick` accepts; throws when there is none. */
lp::GameObject& first_inside(ContentChecks& t, const std::string& group,
                             const std::function<bool(const lp::GameObject&)>& pick) {
  lp::GameObject* found = nullptr;
  // Depth first like the walk in route_of(), and it also visits objects that are switched off.
  // Once something is found, `pick` is not called again.
  std::function<void(lp::GameObject&)> walk = [&](lp::GameObject& o) {
    if (!found && pick(o)) found = &o;
    for (const auto& child : o.children()) walk(*child);
  };
  // Starts from the children, so the group object itself is never returned, even if `pick` would
  // accept it.
  for (const auto& child : find(t.roots, group).children()) walk(*child);
  if (!found) throw std::runtime_error("nothing of the kind inside " + group);
  return *found;
}

/** Moves the marker `marker` (a path inside Elevated_Game_Contents/Levels, or from a root after a '/') onto
 *  `target`; the message
 *  part the check gives for it, naming the marker, the vehicle and the object met as `kind`. */
std::string put_marker_on(ContentChecks& t, const std::string& marker, const char* vehicle, const char* kind,
                          const lp::GameObject& target) {
  // With a leading '/', the rest is a path from a root:
  // "/MegaRamp_Game_Contents/Ramp/Level5/Start" loses its slash and is used as it stands. Without
  // one, "PPL1/Markers/L1CP1" becomes "Elevated_Game_Contents/Levels/PPL1/Markers/L1CP1".
  lp::GameObject& m =
      find(t.roots, marker.find('/') == 0 ? marker.substr(1) : "Elevated_Game_Contents/Levels/" + marker);
  // Onto the middle of its collider: a parking spot's is the kerb at its head.
  const auto* collider = target.get_component<lp::Collider>();
  // The centre is given in the target's own space, so it goes through the target's transform to
  // become a world position. Without a collider, the zero vector stands for the target's origin.
  m.transform().set_position(target.transform().transform_point(collider ? collider->center : lp::Vec3(0)));
  // Both paths are read from the objects themselves, so the text names whatever object the caller
  // picked.
  return "marker '" + m.path() + "' places '" + vehicle + "' overlapping " + kind + " '" + target.path() + "'";
}

// Unlike Break, `apply` returns the text itself, because the object that a marker lands on is
// picked from the scene at run time and its path is not known when the table is written.
struct MarkerBreak {
  const char* what;
  std::function<std::string(ContentChecks&)> apply;  ///< the expected message part, empty for none
};

// The rows find what they put a marker on by kind, so they keep meaning the same as the layouts change.
TEST_F(ContentChecks, EachStartMarkerStandsClearOfWhatItsLevelShows) {
  // Goes by the tag and not by names, so parked cars may be renamed without touching the rows that
  // use it.
  const auto parked = [](const lp::GameObject& o) { return o.compare_tag("parkingCar"); };
  const std::vector<MarkerBreak> breaks = {
      {"car1 on a parked car of its layout",
       [&](ContentChecks& t) {
         return put_marker_on(t, "PPL1/Markers/L1CP1", "car1", "parked car",
                              first_inside(t, "Elevated_Game_Contents/Levels/PPL1", parked));
       }},
      {"car2 on the spot it parks in",
       [](ContentChecks& t) {
         // Takes the first object in the level with a Parking_ZR61; the pointer from get_component
         // serves as the yes or no that first_inside() asks for.
         lp::GameObject& spot = first_inside(t, "Elevated_Game_Contents/Levels/PPL6",
                                             [](const lp::GameObject& o) { return o.get_component<Parking_ZR61>(); });
         return put_marker_on(t, "PPL6/Markers/L6cp2", "car2", "parking spot", spot);
       }},
      {"car3 on a checkpoint its level shows",
       [](ContentChecks& t) {
         lp::GameObject& gate = first_inside(t, "Elevated_Game_Contents/Levels/PPL8", [](const lp::GameObject& o) {
           return o.get_component<Checkpointt_ZR61>();
         });
         // What is switched off does not stand in a marker's way, so the checkpoint is switched on
         // to be sure that it counts as shown.
         gate.set_active(true);
         return put_marker_on(t, "PPL8/Markers/L14CP1", "car3", "checkpoint", gate);
       }},
      {"the truck on a failure zone",
       [](ContentChecks& t) {
         // This row works the other way round: it makes a failure zone of its own and puts it on
         // the marker, which stays where it is. put_marker_on() is not used, so the expected text
         // is written out below.
         lp::GameObject& group = find(t.roots, "Elevated_Game_Contents/Levels/PPL6N");
         lp::GameObject& zone = group.add_child(std::make_unique<lp::GameObject>("Drop"));
         // The tag makes it a failure zone for the check, and the trigger box gives it a volume
         // that can overlap the truck.
         zone.set_tag("MissionFailed");
         zone.add_component<lp::BoxCollider>()->is_trigger = true;
         zone.transform().set_position(
             find(t.roots, "Elevated_Game_Contents/Levels/PPL6N/Markers/loadedtruckposeL6").transform().position());
         return "marker 'Elevated_Game_Contents/Levels/PPL6N/Markers/loadedtruckposeL6' places 'LoadedTruck' "
                "overlapping "
                "failure zone 'Elevated_Game_Contents/Levels/PPL6N/Drop'";
       }},
      {"a Ramp start in a failure zone of its own course",
       [](ContentChecks& t) {
         lp::GameObject& zone = first_inside(t, "MegaRamp_Game_Contents/Ramp/Level5",
                                             [](const lp::GameObject& o) { return o.compare_tag("MissionFailed"); });
         return put_marker_on(t, "/MegaRamp_Game_Contents/Ramp/Level5/Start", "ambu", "failure zone", zone);
       }},
      {"the Elevated world's parked cars are not in a Ramp start's way",
       [&](ContentChecks& t) {
         // Called for the move alone; the text it returns is dropped, and the empty string below
         // says that no error is expected. The marker belongs to a Ramp course, and the lot's cars
         // belong to the Elevated world.
         put_marker_on(t, "/MegaRamp_Game_Contents/Ramp/Level5/Start", "ambu", "parked car",
                       first_inside(t, "Elevated_Game_Contents/Lot", parked));
         return std::string();
       }},
      {"a parked car of a layout the level hides is not in the way",
       [&](ContentChecks& t) {
         // The marker of PPL1 is put on a car of PPL5. The level that uses this marker does not
         // show that car, so the overlap does not count.
         put_marker_on(t, "PPL1/Markers/L1CP1", "car1", "parked car",
                       first_inside(t, "Elevated_Game_Contents/Levels/PPL5", parked));
         return std::string();
       }},
      {"a parked car switched off is not in the way",
       [&](ContentChecks& t) {
         // The same overlap as in the first row, except that the car is switched off afterwards.
         // It shows that the first row's error depends on the car being active.
         lp::GameObject& car = first_inside(t, "Elevated_Game_Contents/Levels/PPL1", parked);
         put_marker_on(t, "PPL1/Markers/L1CP1", "car1", "parked car", car);
         car.set_active(false);
         return std::string();
       }},
  };
  for (const MarkerBreak& b : breaks) {
    SCOPED_TRACE(b.what);
    SetUp();
    // Has to come before the check, since this call both changes the scene and gives the text to
    // look for.
    const std::string expected = b.apply(*this);
    const std::vector<std::string> errors = check_gameplay_content(roots);
    if (expected.empty()) {
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    // As in the table above, one overlap must give one error, so a marker put on its target may
    // not touch a second object that the level shows.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? std::string("no error") : errors.back());
    EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];
  }
}

}  // namespace
}  // namespace liftpark::test
