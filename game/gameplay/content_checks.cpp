#include "game/gameplay/content_checks.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include <fmt/format.h>

#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/button.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/ui.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/autopilot/route.hpp"
#include "game/effects/spinner.hpp"
#include "game/gameplay/cameras.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/panels_handler.hpp"
#include "game/gameplay/start_game.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "game/objectives/checkpoints.hpp"
#include "game/objectives/finish.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "game/objectives/mission_failed.hpp"
#include "game/objectives/mobile_input.hpp"
#include "game/objectives/parking.hpp"

namespace liftpark {

namespace {

using Roots = std::vector<std::unique_ptr<lp::GameObject>>;

void each_object(const Roots& roots, const std::function<void(lp::GameObject&)>& fn) {
  std::function<void(lp::GameObject&)> walk = [&](lp::GameObject& o) {
    fn(o);
    for (const auto& child : o.children()) walk(*child);
  };
  for (const auto& root : roots) walk(*root);
}

bool active_in_hierarchy(const lp::GameObject& o) {
  for (const lp::GameObject* p = &o; p; p = p->parent())
    if (!p->active_self()) return false;
  return true;
}

bool is_inside(const lp::GameObject& o, const lp::GameObject& group) {
  for (const lp::GameObject* p = o.parent(); p; p = p->parent())
    if (p == &group) return true;
  return false;
}

std::string at(const lp::GameObject& o, std::string_view field = {}) {
  if (field.empty()) return fmt::format("object '{}'", o.path());
  return fmt::format("object '{}': field '{}'", o.path(), field);
}

std::string paths(const std::vector<lp::GameObject*>& objects) {
  std::string out;
  for (const lp::GameObject* o : objects) out += (out.empty() ? "'" : ", '") + o->path() + "'";
  return out;
}

void check_lookups(const Roots& roots, std::vector<std::string>& errors) {
  std::vector<lp::GameObject*> tagged, named, managers;
  each_object(roots, [&](lp::GameObject& o) {
    if (!active_in_hierarchy(o)) return;
    if (o.tag() == "MainCamera") tagged.push_back(&o);
    if (o.name() == "Main Camera") named.push_back(&o);
    if (o.tag() == "VManager") managers.push_back(&o);
  });
  if (tagged.size() != 1)
    errors.push_back(fmt::format("{} active objects tagged 'MainCamera' ({}); the game looks up exactly one",
                                 tagged.size(), paths(tagged)));
  if (named.size() != 1)
    errors.push_back(fmt::format("{} active objects named 'Main Camera' ({}); the game looks up exactly one",
                                 named.size(), paths(named)));
  if (tagged.size() == 1 && named.size() == 1 && tagged[0] != named[0])
    errors.push_back(fmt::format("{}: tagged 'MainCamera' but the object named 'Main Camera' is '{}'", at(*tagged[0]),
                                 named[0]->path()));
  if (named.size() == 1 && named[0]->parent())
    errors.push_back(fmt::format("{}: the main camera must be a root object", at(*named[0])));
  if (managers.size() != 1)
    errors.push_back(fmt::format("{} active objects tagged 'VManager' ({}); the game looks up exactly one",
                                 managers.size(), paths(managers)));
}

void check_ramp_list(const lp::GameObject& o, std::string_view name, const std::vector<lp::Ref<lp::GameObject>>& list,
                     std::vector<std::string>& errors) {
  const std::string field = fmt::format("missionstart_ZR61.{}", name);
  if (list.size() != k_ramp_levels)
    errors.push_back(
        fmt::format("{}: {} entries, one per Ramp level ({}) expected", at(o, field), list.size(), k_ramp_levels));
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) {
      errors.push_back(fmt::format("{}: empty entry", at(o, fmt::format("{}[{}]", field, i))));
      continue;
    }
    // Each Ramp level has a course, a start and an end of its own.
    for (std::size_t j = 0; j < i; ++j)
      if (list[j].get() == list[i].get()) {
        errors.push_back(fmt::format("{}: '{}' again, already entry {}; each Ramp level needs its own",
                                     at(o, fmt::format("{}[{}]", field, i)), list[i]->path(), j));
        break;
      }
  }
}

/** Where the first component of class T sits on `o`, or -1. */
template <class T>
int index_of(const lp::GameObject& o) {
  const auto& components = o.components();
  for (std::size_t i = 0; i < components.size(); ++i)
    if (dynamic_cast<const T*>(components[i].get())) return static_cast<int>(i);
  return -1;
}

// A drivable vehicle: its body, its controller, then the touch input, then the keyboard input, so that each
// physics step hands the model the keyboard's inputs before the touch values overwrite them.
void check_drivable(const lp::GameObject& level, std::string_view name, const lp::GameObject& car,
                    std::vector<std::string>& errors) {
  const std::string where = fmt::format("{}: '{}'", at(level, fmt::format("missionstart_ZR61.{}", name)), car.path());
  if (!car.get_component<lp::RigidBody>()) errors.push_back(where + " has no RigidBody");
  const int controller = index_of<lp::VehicleController>(car);
  const int touch = index_of<Vechiclemmobileinputs>(car);
  const int keyboard = index_of<lp::VehicleKeyboardInput>(car);
  if (controller < 0) errors.push_back(where + " has no VehicleController");
  if (touch < 0) errors.push_back(where + " has no Vechiclemmobileinputs");
  if (keyboard < 0) errors.push_back(where + " has no VehicleKeyboardInput");
  if (controller >= 0 && touch >= 0 && keyboard >= 0 && !(controller < touch && touch < keyboard))
    errors.push_back(where +
                     ": its components must run VehicleController, then Vechiclemmobileinputs, then "
                     "VehicleKeyboardInput");
  if (const auto* input = car.get_component<Vechiclemmobileinputs>(); input && input->target)
    errors.push_back(where + ": Vechiclemmobileinputs.target must stay empty on a car (it drives its own object)");
}

/** The level groups of the controller, each holding one layout's objects, in the controller's order. */
std::vector<const lp::GameObject*> level_groups(const missionstart_ZR61& level) {
  std::vector<const lp::GameObject*> groups;
  for (const lp::Ref<lp::GameObject>* ref :
       {&level.PPL1, &level.PPL5, &level.PPL6, &level.PPL8, &level.PPL5N, &level.PPL6N, &level.PPL7N, &level.PPL8N,
        &level.PPL9N, &level.PPL10N, &level.PPL11N, &level.PPL12N, &level.L4Data})
    if (const lp::GameObject* g = ref->get()) groups.push_back(g);
  return groups;
}

/** Whether `o` is on once `group` is shown: it and each parent below the group are switched on. */
bool on_with(const lp::GameObject& o, const lp::GameObject& group) {
  for (const lp::GameObject* p = &o; p && p != &group; p = p->parent())
    if (!p->active_self()) return false;
  return true;
}

void each_inside(const lp::GameObject& group, const std::function<void(const lp::GameObject&)>& fn) {
  std::function<void(const lp::GameObject&)> walk = [&](const lp::GameObject& o) {
    fn(o);
    for (const auto& child : o.children()) walk(*child);
  };
  for (const auto& child : group.children()) walk(*child);
}

// A chain step looks the guide arrow and the parking-point marker up by tag and stops the whole parking
// when either is missing: the group must show an arrow, and a marker or a checkpoint that shows one.
void check_chain_steps(const lp::GameObject& group, std::vector<std::string>& errors) {
  bool arrow = false, marker = false;
  std::vector<const Parkingtwoo_ZR61*> steps;
  each_inside(group, [&](const lp::GameObject& o) {
    if (o.tag() == "arrow" && on_with(o, group)) arrow = true;
    if (o.tag() == k_parking_point_tag && on_with(o, group)) marker = true;
    if (const auto* pass = o.get_component<Checkpointt_ZR61>();
        pass && pass->prkingpoint && pass->prkingpoint->tag() == k_parking_point_tag)
      marker = true;
    if (const auto* spot = o.get_component<Parkingtwoo_ZR61>(); spot && spot->nextprk) steps.push_back(spot);
  });
  for (const Parkingtwoo_ZR61* spot : steps) {
    if (!arrow)
      errors.push_back(fmt::format(
          "{}: a chain step, but its level group '{}' shows no guide arrow (tag \"arrow\"); the parking would not "
          "happen",
          at(spot->game_object(), "Parkingtwoo_ZR61.nextprk"), group.path()));
    if (!marker)
      errors.push_back(fmt::format(
          "{}: a chain step, but its level group '{}' shows no \"{}\" marker, nor a checkpoint that shows one; the "
          "parking would not happen",
          at(spot->game_object(), "Parkingtwoo_ZR61.nextprk"), group.path(), k_parking_point_tag));
  }
}

// The hit count skips a parked car whose name it counted last: two parked cars of one level sharing a name
// count once when hit in turn. A level shows its group and every parked car outside the groups.
void check_parked_car_names(const lp::GameObject& contents, const std::vector<const lp::GameObject*>& groups,
                            std::vector<std::string>& errors) {
  auto in_a_group = [&](const lp::GameObject& o) {
    for (const lp::GameObject* g : groups)
      if (is_inside(o, *g)) return true;
    return false;
  };
  std::vector<const lp::GameObject*> shared;
  each_inside(contents, [&](const lp::GameObject& o) {
    if (o.tag() == "parkingCar" && !in_a_group(o)) shared.push_back(&o);
  });
  for (const lp::GameObject* group : groups) {
    std::vector<const lp::GameObject*> cars = shared;
    each_inside(*group, [&](const lp::GameObject& o) {
      if (o.tag() == "parkingCar") cars.push_back(&o);
    });
    for (std::size_t i = 0; i < cars.size(); ++i)
      for (std::size_t j = i + 1; j < cars.size(); ++j)
        if (cars[i]->name() == cars[j]->name() && (is_inside(*cars[j], *group) || group == groups.front()))
          errors.push_back(fmt::format(
              "{}: parked car named '{}' like '{}' in the level of group '{}'; the hit count would take them for one",
              at(*cars[j]), cars[j]->name(), cars[i]->path(), group->path()));
  }
}

/** A child of `car` with that name that carries a collider, or null. */
const lp::GameObject* collider_child(const lp::GameObject& car, std::string_view name) {
  for (const auto& child : car.children())
    if (child->name() == name && !child->get_components<lp::Collider>().empty()) return child.get();
  return nullptr;
}

// What every drivable vehicle carries so that parked cars, failure zones and checkpoints see it.
void check_vehicle_kit(const lp::GameObject& level, std::string_view name, const lp::GameObject& car,
                       std::vector<std::string>& errors) {
  const std::string where = fmt::format("{}: '{}'", at(level, fmt::format("missionstart_ZR61.{}", name)), car.path());
  if (!car.get_component<HitParkingCar_ZR61>()) errors.push_back(where + " has no HitParkingCar_ZR61");
  if (!car.get_component<MissionFaileddd_ZR61>()) errors.push_back(where + " has no MissionFaileddd_ZR61");
  if (!collider_child(car, "BasePP")) errors.push_back(where + " has no 'BasePP' child with a collider");
  bool hit_box = false;
  for (const auto& child : car.children())
    for (const lp::Collider* c : child->get_components<lp::Collider>()) hit_box = hit_box || c->is_trigger;
  if (!hit_box) errors.push_back(where + " has no trigger child that meets the parked cars");
  if (name == "LoadedTruck" && !collider_child(car, "ShowTire"))
    errors.push_back(where + " has no 'ShowTire' child with a collider for the completion zones");
  // The parking spots tell the cars apart by these names alone.
  const std::pair<std::string_view, std::string_view> names[] = {{"car1", "Car blue_1"},
                                                                 {"car2", "Car blue_2"},
                                                                 {"ambu", "Car blue_2"},
                                                                 {"car3", "Car blue_3"},
                                                                 {"car4", "Car blue_3"}};
  for (const auto& [field, expected] : names)
    if (name == field && car.name() != expected)
      errors.push_back(fmt::format("{} is named '{}'; the parking spots look for '{}'", where, car.name(), expected));
}

void check_level_controller(const missionstart_ZR61& level, std::vector<std::string>& errors) {
  const lp::GameObject& o = level.game_object();
  check_ramp_list(o, "MRlevels", level.MRlevels, errors);
  check_ramp_list(o, "MRStartPoses", level.MRStartPoses, errors);
  check_ramp_list(o, "MREndtPoses", level.MREndtPoses, errors);

  for (std::size_t i = 0; i < level.enemyCar.size(); ++i)
    if (!level.enemyCar[i])
      errors.push_back(fmt::format("{}: empty entry", at(o, fmt::format("missionstart_ZR61.enemyCar[{}]", i))));
  for (std::size_t i = 0; i < level.myCars.size(); ++i) {
    const std::string field = fmt::format("missionstart_ZR61.myCars[{}]", i);
    const lp::GameObject* car = level.myCars[i].get();
    if (!car)
      errors.push_back(fmt::format("{}: empty entry", at(o, field)));
    else if (!car->get_component<lp::RigidBody>())
      errors.push_back(fmt::format("{}: '{}' has no RigidBody", at(o, field), car->path()));
  }

  // Both mode groups are hidden in turn; whatever the game must always reach stays outside them.
  const lp::GameObject* groups[] = {level.Elevated_Game_Contents.get(), level.MegaRamp_Game_Contents.get()};
  const std::pair<std::string_view, const lp::Ref<lp::GameObject>*> vehicles[] = {{"car1", &level.car1},
                                                                                  {"car2", &level.car2},
                                                                                  {"car3", &level.car3},
                                                                                  {"car4", &level.car4},
                                                                                  {"ambu", &level.ambu},
                                                                                  {"LoadedTruck", &level.LoadedTruck},
                                                                                  {"Dummytruck", &level.Dummytruck},
                                                                                  {"Shipp", &level.Shipp}};
  for (const auto& [name, ref] : vehicles) {
    const lp::GameObject* car = ref->get();
    if (!car) continue;
    if (name != "Dummytruck") {
      check_drivable(o, name, *car, errors);
      check_vehicle_kit(o, name, *car, errors);
    } else if (!car->get_component<lp::RigidBody>() || car->get_component<lp::VehicleController>())
      errors.push_back(fmt::format("{}: '{}' stands as a body only: a RigidBody and no VehicleController",
                                   at(o, "missionstart_ZR61.Dummytruck"), car->path()));
  }
  for (const lp::GameObject* group : groups) {
    if (!group) continue;
    for (const auto& [name, ref] : vehicles) {
      if (const lp::GameObject* car = ref->get(); car && is_inside(*car, *group))
        errors.push_back(fmt::format("{}: '{}' sits inside the mode group '{}'",
                                     at(o, fmt::format("missionstart_ZR61.{}", name)), car->path(), group->path()));
    }
    if (is_inside(o, *group))
      errors.push_back(fmt::format("{}: the level controller sits inside the mode group '{}'", at(o), group->path()));
  }
}

// A play control that sits in the goal area hides the parking spot or its guide arrow.
void check_control_clear_of_goal(const lp::GameObject& control, std::vector<std::string>& errors) {
  const lp::Canvas* canvas = control.get_component_in_parent<lp::Canvas>();
  if (!canvas) return;
  for (const lp::Vec2 screen : k_hud_screens) {
    const lp::Vec2 size = canvas->size_for_screen(screen);
    const lp::Rect goal{size * k_goal_area.min, size * k_goal_area.size};
    const lp::Rect r = lp::ui_rect(control, size);
    const lp::Vec2 lo = glm::max(r.min, goal.min), hi = glm::min(r.max(), goal.max());
    if (lo.x < hi.x && lo.y < hi.y) {
      errors.push_back(
          fmt::format("{}: the button covers the goal area of a {}x{} screen (button {},{} to {},{}; "
                      "goal area {},{} to {},{} in canvas units)",
                      at(control), screen.x, screen.y, r.min.x, r.min.y, r.max().x, r.max().y, goal.min.x, goal.min.y,
                      goal.max().x, goal.max().y));
      return;
    }
  }
}

bool has_label(const lp::GameObject& o) {
  for (const auto& child : o.children())
    if (child->get_component<lp::Text>()) return true;
  return false;
}

// The victory panel stays up when the success dialog opens 3.5 s later: drawn over it, it would hide the
// dialog's buttons and leave the player no way on.
void check_victory_panel_order(const PanelsHandler_ZR61& panels, std::vector<std::string>& errors) {
  const lp::GameObject* victory = panels.Victoryanimation_panel.get();
  const lp::GameObject* success = panels.success.get();
  if (!victory || !success || victory->parent() != success->parent()) return;
  if (victory->sibling_index() > success->sibling_index())
    errors.push_back(
        fmt::format("{}: the victory panel draws over the success dialog '{}', which opens while it is "
                    "still shown; put it before the dialog",
                    at(*victory), success->path()));
}

// A loading ring sets the game's time scale back to 1 when it starts: inside a dialog that stops the game, or
// the loading panel shown over one, it would let play run on behind the dialog.
void check_no_spinner_in_dialogs(const PanelsHandler_ZR61& panels, std::vector<std::string>& errors) {
  const std::vector<const lp::GameObject*> dialogs = {panels.success.get(),
                                                      panels.failed.get(),
                                                      panels.timesup.get(),
                                                      panels.gameover.get(),
                                                      panels.paused.get(),
                                                      panels.GetMoreNitros.get(),
                                                      panels.DiagetHealth.get(),
                                                      panels.DirectionPanal.get(),
                                                      panels.DialogMission.get(),
                                                      panels.Loadingpanelll.get(),
                                                      panels.Victoryanimation_panel.get()};
  for (const lp::GameObject* dialog : dialogs) {
    if (!dialog) continue;
    const auto check = [&](const lp::GameObject& o) {
      if (o.get_component<SpinnerScript>())
        errors.push_back(
            fmt::format("{}: a SpinnerScript inside '{}' sets the time scale to 1 when it starts, so "
                        "play would run on behind it; keep loading rings out of the gameplay dialogs",
                        at(o), dialog->path()));
    };
    check(*dialog);
    each_inside(*dialog, check);
  }
}

void check_play_controls(const std::vector<const lp::GameObject*>& groups, std::vector<std::string>& errors) {
  std::function<void(const lp::GameObject&)> walk = [&](const lp::GameObject& o) {
    if (o.get_component<lp::Button>())
      check_control_clear_of_goal(o, errors);
    else if (const lp::Image* image = o.get_component<lp::Image>(); image && image->color.a > 0 && has_label(o))
      errors.push_back(
          fmt::format("{}: a labelled shape among the play controls looks like a button but has no "
                      "Button; bind it or draw nothing",
                      at(o)));
    for (const auto& child : o.children()) walk(*child);
  };
  for (const lp::GameObject* group : groups)
    if (group) walk(*group);
}

/** The goal on `o` that the player parks on or drives into, or null: its class name. */
const char* goal_class(const lp::GameObject& o) {
  if (o.get_component<Parking_ZR61>()) return "Parking_ZR61";
  if (o.get_component<Parkingtwoo_ZR61>()) return "Parkingtwoo_ZR61";
  if (o.get_component<MissionComplete_ZR61>()) return "MissionComplete_ZR61";
  return nullptr;
}

/** The first switched-on collider on `o` that is (`trigger`) or is not a trigger. */
const lp::Collider* own_collider(const lp::GameObject& o, bool trigger) {
  for (const lp::Collider* c : o.get_components<lp::Collider>())
    if (c->enabled() && c->is_trigger == trigger) return c;
  return nullptr;
}

bool inside_box(const lp::Vec3& point, const lp::BoxCollider& box) {
  const lp::Vec3 gap = glm::abs(point - box.center) - box.size * 0.5f;
  return gap.x <= 1e-3f && gap.y <= 1e-3f && gap.z <= 1e-3f;
}

// What the player sees of a goal is its paint, flat on the ground, and the kerb it meets; the collider's
// own volume stays invisible.
void check_goal_look(const lp::GameObject& spot, std::vector<std::string>& errors) {
  if (spot.get_component<lp::MeshRenderer>())
    errors.push_back(
        fmt::format("{}: a parking spot draws its collider's volume; draw its marking and kerb on children", at(spot)));
  // Whether the box is solid is the contact rule's to say; here it only places the kerb.
  const auto* kerb = spot.get_component<lp::BoxCollider>();
  bool drawn = false;
  std::function<void(const lp::GameObject&, bool)> walk = [&](const lp::GameObject& o, bool top) {
    for (const lp::MeshRenderer* mesh : o.get_components<lp::MeshRenderer>()) {
      if (mesh->mesh == "plane") {
        drawn = true;
        continue;
      }
      // A box child standing inside the solid collider is the kerb itself.
      if (top && mesh->mesh == "box" && kerb && inside_box(o.transform().local_position(), *kerb)) continue;
      errors.push_back(fmt::format(
          "{}: field 'MeshRenderer.mesh': a parking spot's marking is flat ('plane'), not '{}'", at(o), mesh->mesh));
    }
    for (const auto& child : o.children()) walk(*child, false);
  };
  for (const auto& child : spot.children()) walk(*child, true);
  if (!drawn) errors.push_back(fmt::format("{}: a parking spot with no marking to see", at(spot)));
}

// The wheels are rays and touch nothing: a goal that fires on a collision needs a solid collider the chassis
// meets (a kerb or a wall), and one that fires on a trigger a trigger volume.
void check_goal_contact(const lp::GameObject& o, std::vector<std::string>& errors) {
  const bool solid =
      o.get_component<Parking_ZR61>() || o.get_component<Parkingtwoo_ZR61>() || o.get_component<Finish_ZR61>();
  const bool trigger = o.get_component<MissionComplete_ZR61>() || o.get_component<Checkpointt_ZR61>();
  if (solid && !own_collider(o, false))
    errors.push_back(fmt::format(
        "{}: a goal met by collision has no solid collider on its object; the wheels touch nothing, so give it a "
        "kerb or wall the chassis meets",
        at(o)));
  if (trigger && !own_collider(o, true))
    errors.push_back(fmt::format("{}: a zone met by trigger has no trigger collider on its object", at(o)));
  if (o.tag() == k_parking_point_tag && (goal_class(o) || !o.get_components<lp::Collider>().empty()))
    errors.push_back(fmt::format(
        "{}: the \"{}\" marker is hidden at each chain step, so it is an object of its own, never the spot or a "
        "collider",
        at(o), k_parking_point_tag));
}

void check_vehicle_manager(const VehicleManager_ZR61& manager, const missionstart_ZR61* level,
                           const std::vector<const lp::GameObject*>& groups, std::vector<std::string>& errors) {
  const lp::GameObject& o = manager.game_object();
  auto check_list = [&](std::string_view name, std::size_t size, const auto& entry) {
    const std::string field = fmt::format("VehicleManager_ZR61.{}", name);
    if (size < k_min_vehicle_slots)
      errors.push_back(fmt::format("{}: {} slots, at least {} expected", at(o, field), size, k_min_vehicle_slots));
    for (std::size_t i = 0; i < size; ++i)
      if (!entry(i)) errors.push_back(fmt::format("{}: empty slot", at(o, fmt::format("{}[{}]", field, i))));
  };
  check_list("vehicles", manager.vehicles.size(), [&](std::size_t i) { return manager.vehicles[i].get() != nullptr; });
  check_list("vehicleObjects", manager.vehicle_objects.size(),
             [&](std::size_t i) { return manager.vehicle_objects[i].get() != nullptr; });

  if (level && level->car1) {
    const lp::GameObject* car1 = level->car1.get();
    if (!manager.vehicle_objects.empty() && manager.vehicle_objects[0] && manager.vehicle_objects[0].get() != car1)
      errors.push_back(fmt::format("{}: slot 0 holds '{}'; the scene starts with car1 '{}'",
                                   at(o, "VehicleManager_ZR61.vehicleObjects[0]"), manager.vehicle_objects[0]->path(),
                                   car1->path()));
  }
  if (level && level->Dummytruck) {
    for (std::size_t i = 0; i < manager.vehicle_objects.size(); ++i)
      if (manager.vehicle_objects[i].get() == level->Dummytruck.get())
        errors.push_back(fmt::format("{}: the Dummytruck '{}' is in a slot; it is never driven",
                                     at(o, fmt::format("VehicleManager_ZR61.vehicleObjects[{}]", i)),
                                     level->Dummytruck->path()));
  }
  for (const lp::GameObject* group : groups)
    if (group && is_inside(o, *group))
      errors.push_back(fmt::format("{}: the vehicle manager sits inside the mode group '{}'", at(o), group->path()));
}

// ---- the Elevated setups: what each shows and where it puts its vehicles ----

/** The objects the level controller moves between setups: its vehicles. None of them is in the way of another
 *  where the scene leaves it, since each setup places or hides them. */
std::vector<const lp::GameObject*> controller_vehicles(const missionstart_ZR61& level) {
  std::vector<const lp::GameObject*> out;
  for (const lp::Ref<lp::GameObject>* ref : {&level.car1, &level.car2, &level.car3, &level.car4, &level.ambu,
                                             &level.LoadedTruck, &level.Dummytruck, &level.Shipp})
    if (ref->get()) out.push_back(ref->get());
  return out;
}

// A step that names a field the scene left unset ends the level's setup there, with the vehicles wherever they
// were: every field the setups name must be set.
void check_setup_fields(const missionstart_ZR61& level, std::vector<std::string>& errors) {
  std::set<std::string_view> reported;
  const auto elevated = elevated_levels();
  for (std::size_t n = 0; n < elevated.size(); ++n)
    for (const auto* steps : {&elevated[n].creation, &elevated[n].start})
      for (const LevelStep& step : *steps)
        for (const LevelObject* field : {&step.a, &step.b})
          if (field->member && !(level.*field->member) && reported.insert(field->name).second)
            errors.push_back(fmt::format("{}: not set, and Elevated setup {} needs it",
                                         at(level.game_object(), fmt::format("missionstart_ZR61.{}", field->name)), n));
}

/** What a start marker must keep clear of, named as the messages name it; null when `o` is none of them. */
const char* in_the_way(const lp::GameObject& o) {
  if (o.compare_tag("parkingCar")) return "parked car";
  if (o.compare_tag("MissionFailed")) return "failure zone";
  if (o.get_component<Parking_ZR61>() || o.get_component<Parkingtwoo_ZR61>()) return "parking spot";
  if (o.get_component<MissionComplete_ZR61>()) return "completion zone";
  if (o.get_component<Finish_ZR61>()) return "finish";
  if (o.get_component<Checkpointt_ZR61>()) return "checkpoint";
  return nullptr;
}

/** A collider of class T on `to` with the shape of `c`, `fields` copying what T adds; null when `c` is no T. */
template <class T, class Fields>
lp::Collider* copy_shape(lp::GameObject& to, const lp::Collider& c, Fields fields) {
  const auto* from = dynamic_cast<const T*>(&c);
  if (!from) return nullptr;
  T* made = to.add_component<T>();
  fields(*made, *from);
  return made;
}

/** `o`'s switched-on colliders, copied onto a new root object of `world` that stands where `o` stands. */
void copy_colliders(const lp::GameObject& o, lp::Engine& world) {
  const glm::mat4 m = o.transform().world_matrix();
  const lp::Vec3 scale(glm::length(lp::Vec3(m[0])), glm::length(lp::Vec3(m[1])), glm::length(lp::Vec3(m[2])));
  lp::GameObject& copy = world.create_object(o.path());
  copy.set_active(false);  // the colliders join once their object stands in place
  copy.transform().set_local_position(lp::Vec3(m[3]));
  copy.transform().set_local_rotation(o.transform().rotation());
  copy.transform().set_local_scale(scale);
  for (const lp::Collider* c : o.get_components<lp::Collider>()) {
    if (!c->enabled()) continue;
    lp::Collider* made = copy_shape<lp::BoxCollider>(copy, *c, [](auto& to, const auto& from) { to.size = from.size; });
    if (!made)
      made = copy_shape<lp::SphereCollider>(copy, *c, [](auto& to, const auto& from) { to.radius = from.radius; });
    if (!made)
      made = copy_shape<lp::CapsuleCollider>(copy, *c, [](auto& to, const auto& from) {
        to.radius = from.radius;
        to.height = from.height;
        to.direction = from.direction;
      });
    if (!made) made = copy_shape<lp::MeshCollider>(copy, *c, [](auto& to, const auto& from) { to.mesh = from.mesh; });
    if (!made) continue;
    made->center = c->center;
    made->is_trigger = c->is_trigger;
  }
  copy.set_active(true);
}

/** Whether `o` is on in a setup: it and every parent switched on, `shown` deciding for those the setup shows
 *  or hides. */
bool on_in_setup(const lp::GameObject& o, const std::map<const lp::GameObject*, bool>& shown) {
  for (const lp::GameObject* p = &o; p; p = p->parent()) {
    const auto it = shown.find(p);
    if (!(it != shown.end() ? it->second : p->active_self())) return false;
  }
  return true;
}

/** A vehicle a setup puts at a marker: the field names as the messages quote them. */
struct Placing {
  std::string_view vehicle_name;
  std::string marker_field;
  const lp::GameObject* vehicle = nullptr;
  const lp::GameObject* marker = nullptr;
};

/** What the marker checks of every setup share: what was tried and reported, and what is left out. */
struct MarkerQuery {
  const missionstart_ZR61& level;
  std::vector<const lp::GameObject*> skipped;  ///< the vehicles, and what a setup moves before play
  std::set<std::vector<const lp::GameObject*>> tried;
  std::set<std::string> reported;

  bool is_skipped(const lp::GameObject& o) const {
    for (const lp::GameObject* v : skipped)
      if (&o == v || is_inside(o, *v)) return true;
    return false;
  }

  // A box of the vehicle's chassis, a little larger, at each marker, in a physics world holding copies of what
  // stands inside `contents` once the setup has shown and hidden what it does.
  void run(const lp::GameObject& contents, const std::map<const lp::GameObject*, bool>& shown,
           const std::vector<Placing>& places, const std::string& setup, std::vector<std::string>& errors) {
    constexpr float k_margin = 0.2f;
    std::vector<const lp::GameObject*> standing;
    each_inside(contents, [&](const lp::GameObject& o) {
      if (in_the_way(o) && !is_skipped(o) && on_in_setup(o, shown)) standing.push_back(&o);
    });
    // The setups of the helicopter and tank bodies lay out the cars' layouts again: each layout is tried once.
    std::vector<const lp::GameObject*> layout = standing;
    for (const Placing& p : places) layout.insert(layout.end(), {p.vehicle, p.marker});
    if (!tried.insert(layout).second) return;

    // A world of its own holds copies of what stands in this setup, so nothing of the scene itself moves.
    lp::Engine scratch;
    auto& world = scratch.add_system<lp::PhysicsWorld>();
    std::map<std::string, const lp::GameObject*> originals;
    for (const lp::GameObject* o : standing) {
      copy_colliders(*o, scratch);
      originals[o->path()] = o;
    }
    for (const Placing& p : places) {
      const auto* chassis = p.vehicle->get_component<lp::BoxCollider>();
      if (!chassis) continue;
      const lp::Quat turn = p.marker->transform().rotation();
      const lp::Vec3 center = p.marker->transform().position() + turn * chassis->center;
      for (const lp::OverlapHit& hit : world.overlap_box(center, chassis->size * 0.5f + k_margin, turn)) {
        const lp::GameObject* met = originals.at(hit.object->name());
        // One line per marker and object met, however many setups share the marker.
        if (reported.insert(p.marker->path() + "\n" + met->path()).second)
          errors.push_back(fmt::format("{}: marker '{}' places '{}' overlapping {} '{}' ({})",
                                       at(level.game_object(), "missionstart_ZR61." + p.marker_field), p.marker->path(),
                                       p.vehicle_name, in_the_way(*met), met->path(), setup));
      }
    }
  }
};

// A vehicle placed on a goal meets it before the player has driven, one placed on a zone fails at once, one
// placed on a parked car counts a hit or is thrown off it. Each Elevated setup is laid out as its steps say,
// and each Ramp level with its course shown, and the markers they place vehicles at are queried.
void check_start_markers(const missionstart_ZR61& level, std::vector<std::string>& errors) {
  MarkerQuery query{level, controller_vehicles(level), {}, {}};
  const lp::GameObject* elevated_contents = level.Elevated_Game_Contents.get();
  const lp::GameObject* ramp_contents = level.MegaRamp_Game_Contents.get();
  const auto elevated = elevated_levels();
  for (std::size_t n = 0; elevated_contents && n < elevated.size(); ++n) {
    std::map<const lp::GameObject*, bool> shown{{elevated_contents, true}};
    if (ramp_contents) shown[ramp_contents] = false;
    std::vector<Placing> places;
    for (const auto* steps : {&elevated[n].creation, &elevated[n].start})
      for (const LevelStep& step : *steps) {
        const lp::GameObject* a = step.a.member ? (level.*step.a.member).get() : nullptr;
        if (step.op == LevelOp::Show && a) shown[a] = true;
        if (step.op == LevelOp::Hide && a) shown[a] = false;
        if (step.op == LevelOp::Place && a && step.b.member && (level.*step.b.member))
          places.push_back({step.a.name, std::string(step.b.name), a, (level.*step.b.member).get()});
      }
    if (!places.empty()) query.run(*elevated_contents, shown, places, fmt::format("Elevated setup {}", n), errors);
  }
  // The finish is moved to the level's end before play, so it stands nowhere yet.
  if (level.MREndPoint) query.skipped.push_back(level.MREndPoint.get());
  for (std::size_t k = 0; ramp_contents && k < level.MRStartPoses.size() && k < level.MRlevels.size(); ++k) {
    const LevelObject vehicle = ramp_vehicle(static_cast<int>(k));
    const lp::GameObject* car = vehicle.member ? (level.*vehicle.member).get() : nullptr;
    const lp::GameObject* start = level.MRStartPoses[k].get();
    if (!car || !start || !level.MRlevels[k]) continue;
    std::map<const lp::GameObject*, bool> shown{{ramp_contents, true}};
    if (elevated_contents) shown[elevated_contents] = false;
    for (const auto& course : level.MRlevels)
      if (course) shown[course.get()] = false;
    shown[level.MRlevels[k].get()] = true;
    query.run(*ramp_contents, shown, {{vehicle.name, fmt::format("MRStartPoses[{}]", k), car, start}},
              fmt::format("Ramp level {}", k), errors);
  }
}

/** Whether `group` holds a route for `vehicle` that counts once the group is shown. */
bool has_route(const lp::GameObject& group, std::string_view vehicle) {
  bool found = false;
  each_inside(group, [&](const lp::GameObject& o) {
    const auto* route = o.get_component<AutopilotRoute>();
    if (route && route->enabled() && route->vehicle == vehicle && on_with(o, group)) found = true;
  });
  return found;
}

// The autopilot wins a level along the route its shown group holds for the car being driven: each vehicle a
// setup places or hands to the player needs one in the level group the setup shows, and each Ramp course one
// for the vehicle of its level.
void check_routes(const missionstart_ZR61& level, std::vector<std::string>& errors) {
  const std::vector<const lp::GameObject*> groups = level_groups(level);
  std::set<std::string> reported;
  const auto elevated = elevated_levels();
  for (std::size_t n = 0; n < elevated.size(); ++n) {
    std::vector<const lp::GameObject*> shown;
    std::vector<std::string_view> driven;
    for (const auto* steps : {&elevated[n].creation, &elevated[n].start})
      for (const LevelStep& step : *steps) {
        const lp::GameObject* a = step.a.member ? (level.*step.a.member).get() : nullptr;
        if (step.op == LevelOp::Show && a && std::ranges::find(groups, a) != groups.end()) shown.push_back(a);
        if ((step.op == LevelOp::Place || step.op == LevelOp::HandOver) && a && a != level.Dummytruck.get() &&
            std::ranges::find(driven, step.a.name) == driven.end())
          driven.push_back(step.a.name);
      }
    if (shown.empty()) continue;  // a setup naming an unset group is reported by the field check
    for (std::string_view vehicle : driven) {
      if (std::ranges::any_of(shown, [&](const lp::GameObject* g) { return has_route(*g, vehicle); })) continue;
      if (reported.insert(shown.front()->path() + "\n" + std::string(vehicle)).second)
        errors.push_back(fmt::format("{}: no route (AutopilotRoute) for '{}', which Elevated setup {} drives in it",
                                     at(*shown.front()), vehicle, n));
    }
  }
  for (std::size_t k = 0; k < level.MRlevels.size(); ++k) {
    const lp::GameObject* course = level.MRlevels[k].get();
    const LevelObject vehicle = ramp_vehicle(static_cast<int>(k));
    if (course && vehicle.member && !has_route(*course, vehicle.name))
      errors.push_back(fmt::format("{}: no route (AutopilotRoute) for '{}', which Ramp level {} drives on it",
                                   at(*course), vehicle.name, k));
  }
}

// A reference a behaviour cannot work without would only show when play reaches the step that needs it.
void check_required_fields(const lp::GameObject& o, std::vector<std::string>& errors) {
  for (const auto& component : o.components()) {
    for (const lp::ClassInfo* c = component->class_info(); c; c = c->base)
      for (const lp::FieldInfo& field : c->fields)
        if (std::string fault = lp::required_field_fault(*component, field); !fault.empty())
          errors.push_back(fmt::format("{}: {}", at(o, c->name + "." + field.name), fault));
  }
}

}  // namespace

std::vector<std::string> check_gameplay_content(const Roots& roots) {
  std::vector<std::string> errors;
  check_lookups(roots, errors);

  missionstart_ZR61* level = nullptr;
  PanelsHandler_ZR61* panels = nullptr;
  std::vector<VehicleManager_ZR61*> managers;
  each_object(roots, [&](lp::GameObject& o) {
    if (auto* l = o.get_component<missionstart_ZR61>(); l && !level) level = l;
    if (auto* m = o.get_component<VehicleManager_ZR61>()) managers.push_back(m);

    for (TimeManager_ZR61* countdown : o.get_components<TimeManager_ZR61>())
      if (countdown->enabled())
        errors.push_back(
            fmt::format("{}: TimeManager_ZR61 is switched on; the countdown starts with the mission", at(o)));

    if (o.get_component<Start_game_ZR61>() && (o.components().size() != 1 || !o.children().empty()))
      errors.push_back(
          fmt::format("{}: Start_game_ZR61 switches its object off, so it must have it to itself "
                      "({} components, {} children)",
                      at(o), o.components().size(), o.children().size()));

    if (goal_class(o)) check_goal_look(o, errors);
    check_goal_contact(o, errors);
    check_required_fields(o, errors);
    if (auto* p = o.get_component<PanelsHandler_ZR61>(); p && !panels) panels = p;

    if (o.get_component<ScreenFader_ZR61>()) {
      const bool image = o.get_component<lp::Image>() != nullptr;
      const bool sprite = o.get_component<lp::SpriteRenderer>() != nullptr;
      if (image == sprite)
        errors.push_back(
            fmt::format("{}: ScreenFader_ZR61 needs exactly one of an Image and a SpriteRenderer on its "
                        "object ({})",
                        at(o), image ? "it has both" : "it has neither"));
    }
  });

  if (!level)
    errors.push_back("no object carries missionstart_ZR61, the level controller");
  else {
    check_level_controller(*level, errors);
    check_setup_fields(*level, errors);
    check_start_markers(*level, errors);
    check_routes(*level, errors);
  }
  std::vector<const lp::GameObject*> groups;
  if (level) groups = {level->Elevated_Game_Contents.get(), level->MegaRamp_Game_Contents.get()};
  if (managers.empty()) errors.push_back("no object carries VehicleManager_ZR61, the vehicle manager");
  for (const VehicleManager_ZR61* manager : managers) check_vehicle_manager(*manager, level, groups, errors);
  if (level) {
    const std::vector<const lp::GameObject*> layouts = level_groups(*level);
    for (const lp::GameObject* group : layouts) check_chain_steps(*group, errors);
    if (level->Elevated_Game_Contents && !layouts.empty())
      check_parked_car_names(*level->Elevated_Game_Contents, layouts, errors);
  }
  if (panels) {
    check_victory_panel_order(*panels, errors);
    check_no_spinner_in_dialogs(*panels, errors);
  }
  if (level)
    check_play_controls({level->gamecontrols.get(), level->ElevateButtons.get(), level->lftbtn.get(),
                         level->rghtbtn.get(), level->pauseButton.get(), panels ? panels->zoomSprite.get() : nullptr},
                        errors);

  return errors;
}

}  // namespace liftpark
