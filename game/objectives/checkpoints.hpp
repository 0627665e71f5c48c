#pragma once
// A route of checkpoints before the parking spot: the controller shows one element of its list at a time and
// aims the guide arrow (the object tagged "arrow") at it; each checkpoint passed by the player's "BasePP"
// counts itself, hides itself and has the controller show the next element. The route wins nothing by itself:
// its last element may be the level's goal.

#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"

namespace lp {
struct Registry;
class GameObject;
class TextMesh;
}  // namespace lp

namespace liftpark {

/**
 * The route. When it starts: `currentcheckpoint` := 0, element 0 shown and the guide arrow aimed at it and
 * switched on. `Start2` does the same after `i` := 0, with the log lines "start2 call1" and "start2 call2";
 * `start3` calls `Start2` 0.5 s later. An empty list (or an empty first entry) shows nothing and leaves the
 * arrow alone; a missing arrow only skips the aiming.
 */
class CheckpointController_ZR61 final : public lp::Behaviour {
 public:
  static constexpr double k_restart_after = 0.5;

  /** Checkpoints passed on the current route; the checkpoints count it, a starting route resets it. */
  static int currentcheckpoint;

  std::vector<lp::Ref<lp::GameObject>> checkpoints;
  /** Texts in the world that the route keeps for the scene; it writes neither. */
  lp::Ref<lp::TextMesh> checkpointtxt;
  lp::Ref<lp::TextMesh> speedtxt;
  /** Played on this object's own audio source whenever a next checkpoint appears. */
  std::string checkpointsound;
  lp::Ref<lp::GameObject> finish_ef;
  lp::Ref<lp::GameObject> sucess_ef;
  float digitalspeedvelo = 0;
  /** Index of the element shown last. */
  int i = 0;

  /**
   * Follows up a pass, with c = `currentcheckpoint` before the checkpoint counts it and n the list's length:
   * only when c < n, i < n and i = c, `i` := c + 1 and, if that element exists, it is shown, the sound plays
   * and the arrow aims at it. Then, if `currentcheckpoint` = n, logs "sucess" and plays the sound.
   */
  void updatecheckpoint();
  void Start2();
  void start3();

  void on_start() override;

  static void register_class(lp::Registry& registry);

 private:
  /** Shows element 0 and aims the arrow at it (switching the arrow on); false when the list has none. */
  bool show_first();
  void play_sound();
};

/**
 * One checkpoint trigger. On a contact with an object named "BasePP": shows `prkingpoint` if set, logs
 * "Update CheckPoints", has the controller on `ChckpointHandler` follow up, counts the pass
 * ("Current Checkpoint value=" and the new count) and hides its own object. Without a controller the pass
 * ends after the log line: nothing counted, the checkpoint still shown.
 */
class Checkpointt_ZR61 final : public lp::Behaviour {
 public:
  lp::Ref<lp::GameObject> ChckpointHandler;
  lp::Ref<lp::GameObject> Arrow;
  /** Optional: the parking-point marker this pass shows. */
  lp::Ref<lp::GameObject> prkingpoint;

  void on_trigger_enter(lp::GameObject& other) override;

  static void register_class(lp::Registry& registry);
};

void register_checkpoints(lp::Registry& registry);

}  // namespace liftpark
