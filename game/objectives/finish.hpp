#pragma once
// The other ways a level is won: a completion zone that a car's "ShowTire" collider enters, and a finish
// block that stops whatever strikes it; and the finish line's sound. Each win switches the countdown off at
// once, so a level won with little time left ends in the success dialog and never in the time-up one.

#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/**
 * A completion zone (a trigger). When an object named "ShowTire" enters, the countdown on "Main Camera"
 * goes off and `showMissionComplete` opens the success dialog of `MainCamera` 3 s later. Every such entry
 * starts another routine; leaving the zone does nothing.
 */
class MissionComplete_ZR61 final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "MissionComplete_ZR61";
  static constexpr double k_success_after = 3;

  /** The object that carries the dialog controller. */
  lp::Ref<lp::GameObject> MainCamera;

  lp::Routine showMissionComplete();

  void on_trigger_enter(lp::GameObject& other) override;

  static void register_class(lp::Registry& registry);
};

/**
 * A finish block. Whatever body collides with it is frozen (all axes, velocities zero), the countdown on
 * "Main Camera" goes off and `start` opens the success dialog of the object tagged "MainCamera" 4 s later.
 * Every contact starts another routine.
 */
class Finish_ZR61 final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "Finish_ZR61";
  static constexpr double k_success_after = 4;

  lp::Ref<lp::GameObject> success;  // not used

  lp::Routine start();

  void on_collision_enter(lp::GameObject& other) override;

  static void register_class(lp::Registry& registry);
};

/** Plays `clip` once on its own object's audio source at every collision, repeated ones included. */
class FinishLine_ZR61 final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "FinishLine_ZR61";

  std::string clip;

  void on_collision_enter(lp::GameObject& other) override;

  static void register_class(lp::Registry& registry);
};

}  // namespace liftpark
