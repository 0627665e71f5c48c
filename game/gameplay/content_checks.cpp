#include "game/gameplay/content_checks.hpp"

#include <functional>
#include <string_view>

#include <fmt/format.h>

#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_keyboard_input.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/button.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/ui.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/gameplay/cameras.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/panels_handler.hpp"
#include "game/gameplay/start_game.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/gameplay/vehicle_manager.hpp"
#include "game/objectives/mobile_input.hpp"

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
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i]) errors.push_back(fmt::format("{}: empty entry", at(o, fmt::format("{}[{}]", field, i))));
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

void check_level_controller(const missionstart_ZR61& level, std::vector<std::string>& errors) {
  const lp::GameObject& o = level.game_object();
  check_ramp_list(o, "MRlevels", level.MRlevels, errors);
  check_ramp_list(o, "MRStartPoses", level.MRStartPoses, errors);
  check_ramp_list(o, "MREndtPoses", level.MREndtPoses, errors);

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
    if (name != "Dummytruck")
      check_drivable(o, name, *car, errors);
    else if (!car->get_component<lp::RigidBody>() || car->get_component<lp::VehicleController>())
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

// The trigger box stays invisible; what the player sees is flat on the ground under it.
void check_parking_spot_look(const lp::GameObject& spot, std::vector<std::string>& errors) {
  if (spot.get_component<lp::MeshRenderer>())
    errors.push_back(
        fmt::format("{}: a parking spot draws its trigger volume; draw its marking on flat children", at(spot)));
  bool drawn = false;
  std::function<void(const lp::GameObject&)> walk = [&](const lp::GameObject& o) {
    for (const lp::MeshRenderer* mesh : o.get_components<lp::MeshRenderer>()) {
      drawn = true;
      if (mesh->mesh != "plane")
        errors.push_back(
            fmt::format("{}: field 'MeshRenderer.mesh': a parking spot's marking is flat ('plane'), "
                        "not '{}'",
                        at(o), mesh->mesh));
    }
    for (const auto& child : o.children()) walk(*child);
  };
  for (const auto& child : spot.children()) walk(*child);
  if (!drawn) errors.push_back(fmt::format("{}: a parking spot with no marking to see", at(spot)));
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

    if (o.tag() == k_parking_spot_tag) check_parking_spot_look(o, errors);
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
  else
    check_level_controller(*level, errors);
  std::vector<const lp::GameObject*> groups;
  if (level) groups = {level->Elevated_Game_Contents.get(), level->MegaRamp_Game_Contents.get()};
  if (managers.empty()) errors.push_back("no object carries VehicleManager_ZR61, the vehicle manager");
  for (const VehicleManager_ZR61* manager : managers) check_vehicle_manager(*manager, level, groups, errors);
  if (level)
    check_play_controls({level->gamecontrols.get(), level->ElevateButtons.get(), level->lftbtn.get(),
                         level->rghtbtn.get(), level->pauseButton.get(), panels ? panels->zoomSprite.get() : nullptr},
                        errors);

  return errors;
}

}  // namespace liftpark
