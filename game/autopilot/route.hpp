#pragma once
// A route the autopilot drives to win a level with one vehicle: an object with `AutopilotRoute` whose
// children, in order, are its steps, each with `RouteStep`. Routes live inside a level's own group, so they
// move with its layout and count only while that group is shown.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/behaviour.hpp"
#include "game/gameplay/mission_start.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/** Which vehicle drives the route (by the level controller's field name) and the speed aimed at. */
class AutopilotRoute final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "AutopilotRoute";
  static constexpr float k_default_cruise = 6;

  /** "car1", "car2", "car3", "car4", "ambu", "LoadedTruck" or "Shipp". */
  std::string vehicle;
  /** m/s, between steps whose own speed is 0. */
  float cruise = k_default_cruise;

  static void register_class(lp::Registry& registry);
};

/** What a step asks of the driver; its target is the step object's world position. */
enum class StepAction { Drive, Reverse, Stop, Wait, LiftUp, LiftDown, Push };

/** One step of a route. */
class RouteStep final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "RouteStep";
  static constexpr float k_default_radius = 1.5f;

  /** "drive", "reverse", "stop", "wait", "lift_up", "lift_down" or "push". */
  std::string action = "drive";
  /** m/s; 0 takes the route's cruise. */
  float speed = 0;
  /** m: how near the target counts as reached. */
  float radius = k_default_radius;
  /** How long a "wait" stands or a lift button is held; the most a "push" lasts (0: until the level ends). */
  float seconds = 0;

  /** The action as parsed (an unknown one, which a scene load refuses, drives). */
  StepAction kind() const;

  static void register_class(lp::Registry& registry);
};

/** The action a step's text names; none when the text names none. */
std::optional<StepAction> parse_step_action(std::string_view text);
/** The text of an action, as a route writes it. */
const char* step_action_name(StepAction action);

/** The level controller's vehicle fields a route may name. */
bool is_route_vehicle(std::string_view name);
/** The vehicles a route may name: the level controller's fields, by their names. */
std::span<const LevelObject> route_vehicles();

void register_autopilot_routes(lp::Registry& registry);

}  // namespace liftpark
