#pragma once
// A gameplay scene built in code for the level controller's tests: every object field of the level
// controller points at an object of that name, markers stand at distinct poses, the vehicles carry a body
// and a driving component, and the main camera carries the dialog controller, the countdown and the cameras.
// `set_up` builds it afresh for one level, presses the start button, and describes what came out.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "addons/camera/follow_camera.hpp"
#include "addons/vehicle/vehicle_camera.hpp"
#include "addons/vehicle/vehicle_controller.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "engine/core/settings.hpp"
#include "engine/media/camera.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/state/stored_keys.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {

inline constexpr int k_ramp_levels = 30;

struct LevelScene {
  lp::Engine& engine;
  lp::GameObject* camera = nullptr;
  missionstart_ZR61* level = nullptr;
  DialogPanels panels;
  TimeManager_ZR61* countdown = nullptr;
  lp::VehicleCamera* driving_view = nullptr;
  lp::Camera* lens = nullptr;
  VehicleManager_ZR61* manager = nullptr;
  std::map<std::string, lp::GameObject*> objects;  // by the level controller's field name
  std::vector<lp::GameObject*> ramp_starts, ramp_groups, ramp_ends;
  std::vector<lp::GameObject*> enemies;

  explicit LevelScene(lp::Engine& e) : engine(e) {}

  static bool is_vehicle(const std::string& n) {
    return n == "car1" || n == "car2" || n == "car3" || n == "car4" || n == "ambu" || n == "LoadedTruck" ||
           n == "Shipp";
  }
  static bool is_marker(const std::string& n) {
    static const std::set<std::string> markers{
        "L1CP1", "L1cp2", "L6CP1", "L6cp2", "L6truckpos", "dummytruckpose", "L5NCP1", "L5Ncp2",
        "loadedtruckposeL6", "L7NCP1", "L7Ncp2", "L7Ntruckpos", "L8NCP1", "L8Ncp2", "L8Ntruckpos",
        "loadedtruckposeL9", "dummytruckposeL10N", "L10NCP1", "L10Ncp2", "dummytruckposeL11N", "L11NCP1",
        "L11Ncp2", "loadedtruckposeL12N", "L14CP1", "L14cp2", "L14truckpos"};
    return markers.count(n) > 0;
  }
  /** Hidden when the scene loads (the rest is shown). */
  static bool hidden_at_load(const std::string& n) {
    static const std::set<std::string> hidden{
        "missionDialoge", "pauseButton", "Timebar", "gamecontrols", "parkingbar", "car3", "car4", "ambu",
        "LoadedTruck", "Shipp", "LoadedAmbulance", "ShipAmbulance", "ambudummies", "helidummies", "tankdummies",
        "ambudummiesship", "helidummiesship", "tankdummiesship", "heli", "tank", "L4Data", "L6DummyCars",
        "L7DummyCars", "HillsEnv"};
    return hidden.count(n) > 0 || n.rfind("PPL", 0) == 0;
  }

  /** Builds the scene; the main camera comes alive last, so its creation step sees every field set (or,
   *  with `come_alive` false, stays off until the test switches it on). */
  void build(int enemy_cars = 2, bool come_alive = true) {
    camera = &engine.create_object("Main Camera");
    camera->set_active(false);
    camera->set_tag("MainCamera");
    camera->add_component<lp::AudioSource>()->play_on_awake = false;
    lens = camera->add_component<lp::Camera>();
    lens->far_clip_plane = 300;
    driving_view = camera->add_component<lp::VehicleCamera>();
    driving_view->set_enabled(false);
    camera->add_component<lp::FollowCamera>();
    panels = add_dialogs(engine, *camera);
    countdown = camera->add_component<TimeManager_ZR61>();
    countdown->set_enabled(false);
    countdown->timeToCompleteLevel = 99;
    countdown->timeTM = engine.create_object("Time", panels.timebar).add_component<lp::Text>();
    level = camera->add_component<missionstart_ZR61>();
    level->skymat1 = "RampSky";

    // The play controls are the dialog controller's.
    objects["missionDialoge"] = panels.mission;
    objects["pauseButton"] = panels.pause_button;
    objects["Timebar"] = panels.timebar;
    objects["gamecontrols"] = panels.controls;

    const lp::ClassInfo& cls = lp::Registry::global().get("missionstart_ZR61");
    int marker = 0;
    for (const lp::FieldInfo& f : cls.fields) {
      if (f.kind != lp::ValueKind::Object || f.array) continue;
      lp::GameObject* o = objects.count(f.name) ? objects[f.name] : nullptr;
      if (!o) {
        o = &engine.create_object(f.name);
        if (is_vehicle(f.name) || f.name == "Dummytruck") {
          o->add_component<lp::RigidBody>();
          if (f.name != "Dummytruck") o->add_component<lp::VehicleController>();
        }
        if (is_marker(f.name)) {
          ++marker;
          o->transform().set_position({marker * 10.0f, 1, -marker * 3.0f});
          o->transform().set_euler_angles({0, marker * 7.0f, 0});
        }
        o->set_active(!hidden_at_load(f.name));
        objects[f.name] = o;
      }
      lp::Value v;
      v.one = lp::Ref<lp::GameObject>(o);
      f.set(level, v);
    }
    for (int i = 0; i < k_ramp_levels; ++i) {
      lp::GameObject& s = engine.create_object(fmt::format("MRStart{}", i));
      s.transform().set_position({0, 2, i * 20.0f});
      s.transform().set_euler_angles({0, i * 3.0f, 0});
      lp::GameObject& g = engine.create_object(fmt::format("MRLevel{}", i));
      g.set_active(false);
      lp::GameObject& e = engine.create_object(fmt::format("MREnd{}", i));
      e.transform().set_position({50, 2, i * 20.0f});
      ramp_starts.push_back(&s);
      ramp_groups.push_back(&g);
      ramp_ends.push_back(&e);
      level->MRStartPoses.emplace_back(&s);
      level->MRlevels.emplace_back(&g);
      level->MREndtPoses.emplace_back(&e);
    }
    for (int i = 0; i < enemy_cars; ++i) {
      lp::GameObject& e = engine.create_object(fmt::format("Enemy{}", i));
      e.set_active(false);
      enemies.push_back(&e);
      level->enemyCar.emplace_back(&e);
    }
    for (const char* n : {"car1", "car2"}) {
      objects[n]->get_component<lp::RigidBody>()->freeze();
      level->myCars.emplace_back(objects[n]);
    }

    // The vehicle manager as the scene fills it: car1 drives, car2 and car3 wait in slots 1 and 2.
    lp::GameObject& vm = engine.create_object("VManager");
    vm.set_tag("VManager");
    manager = vm.add_component<VehicleManager_ZR61>();
    manager->input_mode = "touch";
    manager->previous_vehicle_key = "";
    manager->next_vehicle_key = "";
    for (int i = 0; i < 3; ++i) {
      lp::GameObject* car = objects[i == 0 ? "car1" : i == 1 ? "car2" : "car3"];
      manager->vehicle_objects[static_cast<std::size_t>(i)] = car;
      manager->vehicles[static_cast<std::size_t>(i)] = car->get_component<lp::VehicleController>();
    }

    camera->set_active(come_alive);
  }

  lp::GameObject& operator[](const std::string& name) { return *objects.at(name); }
  std::string slot(int i) const {
    lp::GameObject* o = manager->object_at(i);
    return o ? o->name() : "none";
  }

  /** What the player sees and drives: every object's flag and pose, the slots, cameras and countdown. */
  std::map<std::string, std::string> describe() const {
    std::map<std::string, std::string> out;
    auto pose = [](const lp::GameObject& o) {
      const lp::Vec3 p = o.transform().position();
      const lp::Vec3 r = o.transform().euler_angles();
      return fmt::format("{} at {:.3f} {:.3f} {:.3f} turned {:.3f} {:.3f} {:.3f}", o.active_self() ? "shown" : "hidden",
                         p.x, p.y, p.z, r.x, r.y, r.z);
    };
    for (const auto& [name, o] : objects) {
      std::string s = pose(*o);
      if (auto* body = o->get_component<lp::RigidBody>())
        s += fmt::format(" frozen {} kinematic {}", body->freeze_position_x, body->is_kinematic);
      out[name] = s;
    }
    for (std::size_t i = 0; i < ramp_groups.size(); ++i) out[ramp_groups[i]->name()] = pose(*ramp_groups[i]);
    for (const auto* e : enemies) out[e->name()] = pose(*e);
    for (int i = 0; i < 3; ++i) out[fmt::format("slot {}", i)] = slot(i);
    out["driven"] = manager->current_object() ? manager->current_object()->name() : "none";
    out["follow target"] = driving_view->follow_target ? driving_view->follow_target->name() : "none";
    out["follow height and distance"] = fmt::format("{} {}", driving_view->follow_height, driving_view->follow_distance);
    out["countdown"] = fmt::format("{} {}", countdown->enabled() ? "on" : "off", countdown->timeToCompleteLevel);
    out["far clip"] = fmt::format("{}", lens->far_clip_plane);
    out["skybox"] = engine.render_settings().skybox;
    return out;
  }
};

}  // namespace liftpark::test
