#include "game/autopilot/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "addons/vehicle/vehicle_controller.hpp"
#include "addons/vehicle/vehicle_manager.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/media/button.hpp"
#include "engine/platform/log.hpp"
#include "game/gameplay/mission_start.hpp"

namespace liftpark {

namespace {

constexpr const char* k_start = "Canvas/missionDialoge/Start";
constexpr const char* k_left = "Canvas/gamecontrols/Left";
constexpr const char* k_right = "Canvas/gamecontrols/Right";
constexpr const char* k_gas = "Canvas/gamecontrols/Gas";
constexpr const char* k_brake = "Canvas/gamecontrols/Brake";
constexpr const char* k_lift_up = "Canvas/ElevateButtons/Up";
constexpr const char* k_lift_down = "Canvas/ElevateButtons/Down";

// Speed is held between these margins of the aim: gas below aim - k_gas_below, until the aim; the other
// pedal only beyond aim + k_brake_above, so that the car coasts near its aim instead of pumping the pedals.
constexpr float k_gas_below = 0.4f;
constexpr float k_brake_above = 1.5f;
// Turns: beyond this heading error (degrees) the speed aimed at comes down, to no less than k_corner_speed.
constexpr float k_corner_from = 20;
constexpr float k_corner_speed = 3;  // m/s
// How hard "stop" plans to brake on its way in, m/s².
constexpr float k_stop_deceleration = 2.5f;

constexpr float k_degrees = 57.2957795f;
// How often a car without a route looks for one again (the whole scene is searched), in real seconds.
constexpr double k_search_again_after = 0.5;

lp::Button* shown_button(const char* path) {
  lp::GameObject* o = lp::engine().find(path);
  return o ? o->get_component<lp::Button>() : nullptr;
}

lp::Vec3 flat(lp::Vec3 v) { return {v.x, 0, v.z}; }

// The player's vehicle: slot the vehicle manager drives.
lp::GameObject* players_vehicle() {
  lp::GameObject* holder = lp::engine().find_with_tag("VManager");
  auto* manager = holder ? holder->get_component<lp::VehicleManager>() : nullptr;
  return manager ? manager->current_object() : nullptr;
}

}  // namespace

Autopilot& Autopilot::attach(lp::Engine& engine) {
  if (Autopilot* existing = find(engine)) return *existing;
  lp::GameObject& holder = engine.create_object(k_object);
  holder.set_survives_scene_loads(true);
  return *holder.add_component<Autopilot>();
}

Autopilot* Autopilot::find(const lp::Engine& engine) {
  Autopilot* found = nullptr;
  engine.for_each_object([&](lp::GameObject& o) {
    if (auto* a = o.get_component<Autopilot>(); a && a->enabled()) found = a;
    return found == nullptr;
  });
  return found;
}

void Autopilot::detach(lp::Engine& engine) {
  Autopilot* a = find(engine);
  if (!a) return;
  a->release_all();
  // Switched off at once, so that nothing is pressed again before the object goes at the end of the frame.
  a->set_enabled(false);
  engine.destroy(a->game_object());
}

int Autopilot::step_index() const {
  return m_route && m_step >= 0 && m_step < static_cast<int>(m_steps.size()) ? m_step : -1;
}

std::string Autopilot::route_path() const { return m_route ? m_route->game_object().path() : std::string(); }

void Autopilot::release_all() {
  m_want.fill({});
  m_steer = 0;
  m_pedal = 0;
  apply_buttons();
}

void Autopilot::on_disable() { release_all(); }

void Autopilot::on_update() {
  // The mission dialog waits for its start button.
  if (lp::Button* start = shown_button(k_start); start && start->accepts_press()) {
    release_all();
    start->click();
    return;
  }
  lp::GameObject* car = players_vehicle();
  if (!car) {
    release_all();
    m_vehicle = nullptr;
    m_route = nullptr;
    return;
  }
  if (car != m_vehicle.get() || (m_route && !m_route->game_object().active_in_hierarchy()))
    take_vehicle(car);
  else if (!m_route && lp::engine().clock().unscaled_time() >= m_search_again_at)
    take_vehicle(car);  // the level may show its route group later than it hands over the car
  // Hidden controls: a dialog is up, or the game parks the car itself.
  if (lp::Button* gas = shown_button(k_gas); !gas || !gas->accepts_press()) {
    release_all();
    return;
  }
  if (step_index() < 0) {
    release_all();
    return;
  }
  const RouteStep* step = m_steps[m_step].get();
  if (!step || !run_step(*step, *car)) next_step();
  apply_buttons();
}

void Autopilot::take_vehicle(lp::GameObject* car) {
  const bool same_car = car == m_vehicle.get();
  release_all();
  m_vehicle = car;
  m_last_position = car->transform().position();
  m_route = nullptr;
  m_steps.clear();
  m_step = -1;
  std::string name;
  if (auto* level = lp::engine().find_component<missionstart_ZR61>("Main Camera")) {
    for (const auto& [field, member] : route_vehicles())
      if ((level->*member).get() == car) name = field;
  }
  // A route that went away for the same car (its level's group hidden) is looked for again quietly.
  const bool tell = !same_car || name != m_vehicle_name;
  m_vehicle_name = name;
  if (name.empty()) {
    if (tell) lp::log::info("autopilot: the player's vehicle '{}' is none of the level's vehicles", car->path());
    m_search_again_at = lp::engine().clock().unscaled_time() + k_search_again_after;
    return;
  }
  lp::engine().for_each_object([&](lp::GameObject& o) {
    auto* route = o.get_component<AutopilotRoute>();
    if (route && route->enabled() && o.active_in_hierarchy() && route->vehicle == name) m_route = route;
    return !m_route;
  });
  if (!m_route) {
    if (tell) lp::log::info("autopilot: no route for '{}' in the active level", name);
    m_search_again_at = lp::engine().clock().unscaled_time() + k_search_again_after;
    return;
  }
  for (const auto& child : m_route->game_object().children())
    if (auto* step = child->get_component<RouteStep>()) m_steps.emplace_back(step);
  m_step = 0;
  m_step_time = 0;
  m_stopping = false;
  lp::log::debug("autopilot: driving {} along {} ({} steps)", name, route_path(), m_steps.size());
}

void Autopilot::next_step() {
  if (const RouteStep* step = m_steps[m_step].get())
    lp::log::debug("autopilot: step {} ({}) of {} reached", m_step, step->action, route_path());
  ++m_step;
  m_step_time = 0;
  m_stopping = false;
  m_heading_known = false;
  m_want.fill({});
  m_steer = 0;
  m_pedal = 0;
  if (step_index() < 0) lp::log::debug("autopilot: {} done", route_path());
}

float Autopilot::forward_speed(lp::GameObject& car) const {
  if (const auto* controller = car.get_component<lp::VehicleController>()) return controller->speed();
  const double dt = lp::engine().clock().delta();
  const lp::Vec3 moved = car.transform().position() - m_last_position;
  return dt > 0 ? static_cast<float>(glm::dot(moved, car.transform().forward()) / dt) : 0.0f;
}

bool Autopilot::run_step(const RouteStep& step, lp::GameObject& car) {
  m_step_time += lp::engine().clock().delta();
  const float cruise = m_route ? m_route->cruise : AutopilotRoute::k_default_cruise;
  const float speed = step.speed > 0 ? step.speed : cruise;
  const lp::Vec3 at = car.transform().position();
  const lp::Vec3 target = step.game_object().transform().position();
  const lp::Vec3 to = flat(target - at);
  const float distance = glm::length(to);
  const float v = forward_speed(car);
  m_last_position = at;
  // Past it, abreast within the radius, counts as reached: a car never circles back to a point it brushed.
  const lp::Vec3 ahead = flat(car.transform().forward());
  const float along = glm::dot(to, glm::length(ahead) > 0 ? glm::normalize(ahead) : ahead);
  const bool reached = distance <= step.radius;
  const bool passed = along < 0 && std::sqrt(std::max(0.0f, distance * distance - along * along)) <= step.radius;

  switch (step.kind()) {
    case StepAction::Drive:
      if (reached || passed) return false;
      steer_and_drive({target, false, speed}, car);
      return true;
    case StepAction::Reverse:
      if (reached || (along > 0 && std::sqrt(std::max(0.0f, distance * distance - along * along)) <= step.radius))
        return false;
      steer_and_drive({target, true, speed}, car);
      return true;
    case StepAction::Stop: {
      if (reached || passed) m_stopping = true;
      if (m_stopping) {
        m_want[Steer].clear();
        m_steer = 0;
        if (std::abs(v) <= k_standstill) return false;
        // Against the way it rolls: the drive control brakes first.
        m_want[Drive] = v > 0 ? k_brake : k_gas;
        return true;
      }
      // Slow enough on the way in to stop at the point.
      const float room = std::max(0.0f, distance - step.radius * 0.5f);
      steer_and_drive({target, false, std::min(speed, std::sqrt(2 * k_stop_deceleration * room) + 0.5f)}, car);
      return true;
    }
    case StepAction::Wait:
      m_want.fill({});
      return m_step_time < step.seconds;
    case StepAction::LiftUp:
    case StepAction::LiftDown:
      m_want[Steer].clear();
      m_want[Drive].clear();
      m_want[Lift] = step.kind() == StepAction::LiftUp ? k_lift_up : k_lift_down;
      return m_step_time < step.seconds;
    case StepAction::Push:
      steer_and_drive({target, false, speed}, car);
      return step.seconds <= 0 || m_step_time < step.seconds;
  }
  return false;
}

void Autopilot::steer_and_drive(const Aim& aim, lp::GameObject& car) {
  const lp::Transform& pose = car.transform();
  const lp::Vec3 to = flat(aim.target - pose.position());
  lp::Vec3 lead = flat(aim.reverse ? -pose.forward() : pose.forward());
  if (glm::length(lead) > 0) lead = glm::normalize(lead);
  // Heading error to the target, + when it lies to the car's right. Backing up with the wheels turned right
  // bends the path to the right as well, so the same side is steered either way.
  float error = 0;
  if (glm::length(to) > 1e-3f) {
    const lp::Vec3 dir = glm::normalize(to);
    const float side = glm::dot(dir, flat(pose.right()));
    error = std::atan2(side, glm::dot(dir, lead)) * k_degrees;
  }
  // Where the error will be a moment from now at the rate the car turns: the wheels come back and the car
  // stops turning only after a button is let go, so waiting for the error itself to close overshoots and
  // weaves.
  const lp::Vec3 ahead = flat(pose.forward());
  const float heading = std::atan2(ahead.x, ahead.z) * k_degrees;
  const double dt = lp::engine().clock().delta();
  float turn_rate = 0;  // degrees per second, + to the right
  if (m_heading_known && dt > 0) {
    float turned = heading - m_heading;
    if (turned > 180) turned -= 360;
    if (turned < -180) turned += 360;
    turn_rate = static_cast<float>(turned / dt);
  }
  m_heading = heading;
  m_heading_known = true;
  // Backing up, the rear's heading turns the other way round to the car's own.
  const float closing = aim.reverse ? -turn_rate : turn_rate;
  const float predicted = error - closing * k_steer_lookahead;
  if (std::abs(predicted) >= k_steer_on && (m_steer == 0 || (predicted > 0) == (m_steer > 0)))
    m_steer = predicted > 0 ? 1 : -1;
  else if (std::abs(predicted) <= k_steer_off || (m_steer != 0 && (predicted > 0) != (m_steer > 0)))
    m_steer = 0;
  m_want[Steer] = m_steer > 0 ? k_right : m_steer < 0 ? k_left : "";

  // Into a sharp turn slowly, as a driver would: the further the target lies off the nose, the lower the
  // speed, down to a walking pace for a point abeam or behind.
  float speed = aim.speed;
  if (std::abs(error) > k_corner_from)
    speed = std::min(speed, std::max(k_corner_speed, speed * (1 - (std::abs(error) - k_corner_from) / 90)));
  // Speed along the way it should go.
  const float v = forward_speed(car) * (aim.reverse ? -1.0f : 1.0f);
  const int go = aim.reverse ? -1 : 1;
  if (v < speed - k_gas_below)
    m_pedal = go;
  else if (v > speed + k_brake_above)
    m_pedal = -go;
  else if ((m_pedal == go && v >= speed) || (m_pedal == -go && v <= speed))
    m_pedal = 0;
  m_want[Drive] = m_pedal > 0 ? k_gas : m_pedal < 0 ? k_brake : "";
  m_want[Lift].clear();
}

void Autopilot::apply_buttons() {
  // Let go first: pressing one drive button while the other is held would mix their flags, and letting go
  // of the old one afterwards would zero the new one's value.
  for (int c = 0; c < k_channels; ++c) {
    lp::GameObject* held = m_held[c].get();
    if (!held) continue;
    if (!m_want[c].empty() && held == lp::engine().find(m_want[c])) continue;
    if (auto* b = held->get_component<lp::Button>(); b && b->pressed()) b->release();
    m_held[c] = nullptr;
  }
  for (int c = 0; c < k_channels; ++c) {
    if (m_want[c].empty()) continue;
    lp::Button* b = shown_button(m_want[c].c_str());
    if (!b) continue;
    if (!b->pressed() && b->accepts_press()) b->press();
    if (b->pressed()) m_held[c] = &b->game_object();
  }
}

}  // namespace liftpark
