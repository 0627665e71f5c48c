// The gameplay scene's content rules: the game's own scene keeps every one, and each kind of break in it
// is reported once, naming the object and the field.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "engine/core/game_object.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/ui.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/gameplay/cameras.hpp"
#include "game/gameplay/content_checks.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "game/objectives/mobile_input.hpp"
#include "tests/game_driving/driving_test_support.hpp"

namespace liftpark::test {
namespace {

using Roots = std::vector<std::unique_ptr<lp::GameObject>>;

lp::GameObject& find(const Roots& roots, const std::string& path) {
  for (const auto& root : roots) {
    lp::GameObject* o = root.get();
    std::string rest = path;
    const std::string first = rest.substr(0, rest.find('/'));
    if (o->name() != first) continue;
    rest = rest.size() > first.size() ? rest.substr(first.size() + 1) : "";
    while (o && !rest.empty()) {
      const std::string part = rest.substr(0, rest.find('/'));
      rest = rest.size() > part.size() ? rest.substr(part.size() + 1) : "";
      lp::GameObject* next = nullptr;
      for (const auto& c : o->children())
        if (c->name() == part) next = c.get();
      o = next;
    }
    if (o) return *o;
  }
  throw std::runtime_error("no object " + path);
}

class ContentChecks : public ::testing::Test {
 public:
  void SetUp() override {
    lp::SceneFiles files(LP_CONTENT_DIR, lp::Registry::global());
    std::vector<std::string> errors;
    roots.clear();
    files.build(k_gameplay_scene, roots, errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
  }
  missionstart_ZR61& level() { return *find(roots, "Main Camera").get_component<missionstart_ZR61>(); }
  VehicleManager_ZR61& manager() { return *find(roots, "VManager").get_component<VehicleManager_ZR61>(); }

  // Every class the scene names is registered with the engine; the scene is built, not played.
  std::unique_ptr<lp::Engine> m_ready = lp::make_engine(game_setup());
  Roots roots;
};

TEST_F(ContentChecks, TheGameplaySceneKeepsEveryRule) {
  const std::vector<std::string> errors = check_gameplay_content(roots);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

struct Break {
  const char* what;
  std::function<void(ContentChecks&)> apply;
  const char* expected;
};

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
         t.manager().vehicle_objects[0] = lp::Ref<lp::GameObject>(&find(t.roots, "Vehicles/car2/Car blue_2"));
       },
       "field 'VehicleManager_ZR61.vehicleObjects[0]': slot 0 holds 'Vehicles/car2/Car blue_2'"},
      {"the dummy truck in a slot",
       [](ContentChecks& t) {
         t.manager().vehicle_objects[2] = lp::Ref<lp::GameObject>(&find(t.roots, "Vehicles/Dummytruck"));
       },
       "the Dummytruck 'Vehicles/Dummytruck' is in a slot"},
      {"a car of myCars without a body",
       [](ContentChecks& t) { t.level().myCars.push_back(lp::Ref<lp::GameObject>(&find(t.roots, "Markers/L1CP1"))); },
       "field 'missionstart_ZR61.myCars[5]': 'Markers/L1CP1' has no RigidBody"},
      {"the keyboard input before the touch input",
       [](ContentChecks& t) {
         lp::GameObject& car = find(t.roots, "Markers/L6CP1");
         car.add_component<lp::RigidBody>();
         car.add_component<lp::VehicleController>();
         car.add_component<lp::VehicleKeyboardInput>();
         car.add_component<Vechiclemmobileinputs>();
         t.level().car3 = lp::Ref<lp::GameObject>(&car);
       },
       "field 'missionstart_ZR61.car3': 'Markers/L6CP1': its components must run VehicleController, then "
       "Vechiclemmobileinputs, then VehicleKeyboardInput"},
      {"a car's touch input pointed elsewhere",
       [](ContentChecks& t) {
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
         lp::GameObject& car = find(t.roots, "Elevated_Game_Contents/Lot/Lift");
         car.add_component<lp::RigidBody>();
         car.add_component<lp::VehicleController>();
         car.add_component<Vechiclemmobileinputs>();
         car.add_component<lp::VehicleKeyboardInput>();
         t.level().car4 = lp::Ref<lp::GameObject>(&car);
       },
       "field 'missionstart_ZR61.car4': 'Elevated_Game_Contents/Lot/Lift' sits inside the mode group "
       "'Elevated_Game_Contents'"},
      {"a fader without an image or sprite",
       [](ContentChecks& t) { find(t.roots, "Markers/L1CP1").add_component<ScreenFader_ZR61>(); },
       "ScreenFader_ZR61 needs exactly one of an Image and a SpriteRenderer on its object (it has neither)"},
      {"a fader with both",
       [](ContentChecks& t) {
         lp::GameObject& o = find(t.roots, "Canvas/zoomSprite");
         o.add_component<ScreenFader_ZR61>();
         o.add_component<lp::SpriteRenderer>();
       },
       "object 'Canvas/zoomSprite': ScreenFader_ZR61 needs exactly one of an Image and a SpriteRenderer on its object "
       "(it has both)"},
      {"a lift button up in the view, where the parking spot shows",
       [](ContentChecks& t) {
         find(t.roots, "Canvas/ElevateButtons/Up").get_component<lp::RectTransform>()->anchored_position = {0, 260, 0};
       },
       "object 'Canvas/ElevateButtons/Up': the button covers the goal area of a 1280x720 screen"},
      {"a hidden camera button that would show in the middle of the view",
       [](ContentChecks& t) {
         find(t.roots, "Canvas/zoomSprite/backFixedbtn").get_component<lp::RectTransform>()->anchored_position = {500,
                                                                                                                  0, 0};
       },
       "object 'Canvas/zoomSprite/backFixedbtn': the button covers the goal area"},
      {"a round shape with a label that is not a button",
       [](ContentChecks& t) {
         lp::GameObject& shape = find(t.roots, "Canvas/lftbtn");
         shape.add_component<lp::Image>();
         shape.add_child(std::make_unique<lp::GameObject>("Label")).add_component<lp::Text>()->text = "<";
       },
       "object 'Canvas/lftbtn': a labelled shape among the play controls looks like a button but has no Button"},
      {"a parking spot drawn as its trigger box",
       [](ContentChecks& t) {
         find(t.roots, "Elevated_Game_Contents/Levels/PPL1/ParkingSpot").add_component<lp::MeshRenderer>();
       },
       "object 'Elevated_Game_Contents/Levels/PPL1/ParkingSpot': a parking spot draws its trigger volume"},
      {"a parking spot marking raised off the ground",
       [](ContentChecks& t) {
         find(t.roots, "Elevated_Game_Contents/Levels/PPL5/ParkingSpot/Pad").get_component<lp::MeshRenderer>()->mesh =
             "box";
       },
       "object 'Elevated_Game_Contents/Levels/PPL5/ParkingSpot/Pad': field 'MeshRenderer.mesh': a parking spot's "
       "marking is flat ('plane'), not 'box'"},
  };
  for (const Break& b : breaks) {
    SCOPED_TRACE(b.what);
    SetUp();
    b.apply(*this);
    const std::vector<std::string> errors = check_gameplay_content(roots);
    if (!b.expected) {
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << errors.front();
    EXPECT_NE(errors[0].find(b.expected), std::string::npos) << errors[0];
  }
}

}  // namespace
}  // namespace liftpark::test
