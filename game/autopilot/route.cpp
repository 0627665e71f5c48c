/*
 * Holds the words a route is written with and checks them as a scene loads. One table pairs each
 * action with its text, the other each vehicle name with the level controller's field. Parsing,
 * naming, the field checks and the lists in their messages all read these tables, so a changed row
 * reaches them together. A check returns an empty string to accept a value and a message to refuse
 * it.
 */
#include "game/autopilot/route.hpp"

#include <array>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/core/registry.hpp"

namespace liftpark {

namespace {

// The size is written by hand and must match the rows: a spare slot would hold a null name, which
// the text comparison in `parse_step_action` cannot take.
constexpr std::array<std::pair<StepAction, const char*>, 7> k_actions = {{{StepAction::Drive, "drive"},
                                                                          {StepAction::Reverse, "reverse"},
                                                                          {StepAction::Stop, "stop"},
                                                                          {StepAction::Wait, "wait"},
                                                                          {StepAction::LiftUp, "lift_up"},
                                                                          {StepAction::LiftDown, "lift_down"},
                                                                          {StepAction::Push, "push"}}};

constexpr std::array<LevelObject, 7> k_vehicles = {{{"car1", &missionstart_ZR61::car1},
                                                    {"car2", &missionstart_ZR61::car2},
                                                    {"car3", &missionstart_ZR61::car3},
                                                    {"car4", &missionstart_ZR61::car4},
                                                    {"ambu", &missionstart_ZR61::ambu},
                                                    {"LoadedTruck", &missionstart_ZR61::LoadedTruck},
                                                    {"Shipp", &missionstart_ZR61::Shipp}}};

// The elements need only convert to `std::string_view`, so one template takes both the plain
// action names and the `LevelObject` rows.
template <typename Names>
std::string listed(const Names& names) {
  std::string out;
  // `out` is empty only before the first name, so commas fall between names: "drive", then "drive,
  // reverse".
  for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

std::string action_names() {
  std::array<const char*, k_actions.size()> names{};
  for (std::size_t i = 0; i < k_actions.size(); ++i) names[i] = k_actions[i].second;
  return listed(names);
}

// A scene-load check that a length or a time is not negative.
std::string not_negative(const lp::Value& v, const char* what) {
  const auto* f = std::get_if<float>(&v.one);
  // 0 passes, since a step gives it a meaning of its own; -0.5 is refused. A value that holds no
  // float is not judged here.
  return f && *f < 0 ? fmt::format("{} cannot be negative, not {}", what, *f) : std::string();
}

}  // namespace

std::optional<StepAction> parse_step_action(std::string_view text) {
  for (const auto& [action, name] : k_actions)
    if (text == name) return action;
  return std::nullopt;
}

const char* step_action_name(StepAction action) {
  for (const auto& [a, name] : k_actions)
    if (a == action) return name;
  // Reached only by a value outside the table; the fallback matches the one in `RouteStep::kind`.
  return "drive";
}

bool is_route_vehicle(std::string_view name) {
  for (const LevelObject& v : k_vehicles)
    if (name == v.name) return true;
  return false;
}

// The span views a table that lives as long as the program, so callers may keep it.
std::span<const LevelObject> route_vehicles() { return k_vehicles; }

StepAction RouteStep::kind() const { return parse_step_action(action).value_or(StepAction::Drive); }

void AutopilotRoute::register_class(lp::Registry& registry) {
  registry.add<AutopilotRoute>(k_class)
      .field("vehicle", &AutopilotRoute::vehicle)
      .checked([](const lp::Value& v) -> std::string {
        const auto* name = std::get_if<std::string>(&v.one);
        if (!name || is_route_vehicle(*name)) return {};
        return fmt::format("unknown vehicle '{}'; a route is driven by one of {}", *name, listed(k_vehicles));
      })
      .field("cruise", &AutopilotRoute::cruise)
      .checked([](const lp::Value& v) -> std::string {
        const auto* f = std::get_if<float>(&v.one);
        // Written as "not above 0" so that not-a-number is refused too. Unlike a step's speed, 0
        // is refused: a step falls back on the cruise, but the cruise has nothing behind it.
        return f && !(*f > 0) ? fmt::format("a cruise speed is above 0 m/s, not {}", *f) : std::string();
      });
}

void RouteStep::register_class(lp::Registry& registry) {
  registry.add<RouteStep>(k_class)
      .field("action", &RouteStep::action)
      .checked([](const lp::Value& v) -> std::string {
        const auto* text = std::get_if<std::string>(&v.one);
        // The same parser serves `kind`, so a text accepted here never needs its fallback.
        if (!text || parse_step_action(*text)) return {};
        return fmt::format("unknown action '{}'; a step is one of {}", *text, action_names());
      })
      .field("speed", &RouteStep::speed)
      .checked([](const lp::Value& v) { return not_negative(v, "a step's speed"); })
      .field("radius", &RouteStep::radius)
      .checked([](const lp::Value& v) { return not_negative(v, "a step's radius"); })
      .field("seconds", &RouteStep::seconds)
      .checked([](const lp::Value& v) { return not_negative(v, "a step's seconds"); });
}

void register_autopilot_routes(lp::Registry& registry) {
  AutopilotRoute::register_class(registry);
  RouteStep::register_class(registry);
}

}  // namespace liftpark
