#pragma once
// The autopilot: a driver that wins a level the way a player would, by pressing and letting go of the
// on-screen buttons. Each frame it finds the player's current vehicle through the vehicle manager, names it
// by the level controller's vehicle fields, takes the shown route that vehicle drives (route.hpp) and works
// through its steps. It never moves a body and never calls an objective: what it does reaches the car only
// through the buttons' own press and release events, which the scene binds to the steering and drive
// controls.

#include <array>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "game/autopilot/route.hpp"

namespace lp {
class Engine;
}  // namespace lp

namespace liftpark {

/**
 * Put on a root object of its own that survives scene loads (attach), it plays whatever gameplay scene is
 * loaded: it clicks `Canvas/missionDialoge/Start` when that dialog shows, drives while the controls
 * (`Canvas/gamecontrols/...`) are shown and lets go of everything while they are hidden (a dialog, the
 * automatic parking). When the vehicle manager hands the player another vehicle it starts that vehicle's
 * route at step 0. One debug line per step reached; one line when the level has no route for the vehicle.
 */
class Autopilot final : public lp::Behaviour {
 public:
  static constexpr const char* k_object = "Autopilot";
  /** Steering dead band: a heading error beyond `k_steer_on` is steered out, down to `k_steer_off`. */
  static constexpr float k_steer_on = 4;   // degrees
  static constexpr float k_steer_off = 1;  // degrees
  /** How far ahead the heading error is judged, at the rate the car turns. */
  static constexpr float k_steer_lookahead = 0.3f;  // seconds
  /** A standstill, for "stop". */
  static constexpr float k_standstill = 0.3f;  // m/s

  /** The driver of `engine`, made on a root object named "Autopilot" when there is none. */
  static Autopilot& attach(lp::Engine& engine);
  /** The driver of `engine`, or null. */
  static Autopilot* find(const lp::Engine& engine);
  /** Lets go of every button it holds and removes the driver (at the end of the frame). */
  static void detach(lp::Engine& engine);

  /** The index of the step being driven; -1 when no route is driven or the route is done. */
  int step_index() const;
  /** The route driven ("" when none). */
  std::string route_path() const;
  /** The level controller's name of the vehicle driven ("" when none). */
  const std::string& vehicle_name() const { return m_vehicle_name; }
  /** The player's vehicle as last seen, or null. */
  lp::GameObject* vehicle() const { return m_vehicle.get(); }
  /** Lets go of every button it pressed. */
  void release_all();

  void on_update() override;
  void on_disable() override;

 private:
  enum Channel { Steer, Drive, Lift, k_channels };
  struct Aim {
    lp::Vec3 target;
    bool reverse = false;
    float speed = 0;
  };

  /** Starts over on `car`: its name, its route, step 0. */
  void take_vehicle(lp::GameObject* car);
  /** Runs the current step; false when the step is done this frame. */
  bool run_step(const RouteStep& step, lp::GameObject& car);
  /** The steer and drive buttons that take the car toward `aim` at about its speed. */
  void steer_and_drive(const Aim& aim, lp::GameObject& car);
  /** Presses and lets go so that each channel holds what it was last told. */
  void apply_buttons();
  void next_step();
  float forward_speed(lp::GameObject& car) const;

  lp::Ref<lp::GameObject> m_vehicle;
  std::string m_vehicle_name;
  lp::Ref<AutopilotRoute> m_route;
  std::vector<lp::Ref<RouteStep>> m_steps;
  int m_step = -1;
  double m_step_time = 0;
  /** What each channel should hold, and what it holds. */
  std::array<std::string, k_channels> m_want{};
  std::array<lp::Ref<lp::GameObject>, k_channels> m_held{};
  /** The steering side being held: -1 left, +1 right, 0 none. */
  int m_steer = 0;
  /** Gas (+1) or brake (-1) being held for speed, 0 none. */
  int m_pedal = 0;
  bool m_stopping = false;
  /** The car's heading last frame, degrees, for the rate it turns at. */
  float m_heading = 0;
  bool m_heading_known = false;
  /** When a car with no route looks for one again. */
  double m_search_again_at = 0;
  /** For cars without a controller: the last position, to tell the speed. */
  lp::Vec3 m_last_position{0, 0, 0};
};

}  // namespace liftpark
