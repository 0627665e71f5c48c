#pragma once
// The automatic parking run: a zone on a truck ramp ("ParkAnim") takes a car out of the player's hands,
// puts it at the zone's pose, plays the ramp's animation and sound, and 3.5 s later holds the forward
// control so the car drives on by itself until a goal stops it.

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/**
 * On the part of the player's car whose collider enters the zone. At a trigger contact with an object tagged
 * "ParkAnim": logs "park Anim Start"; hides the level controller's `gamecontrols`; lets go of both drive
 * controls on `racebtn` (flags off, values and class-wide values 0); freezes `car`, puts it at the zone's
 * position and rotation and unfreezes it; starts `Animparkdelay`; shows the zone's `parkanimcam`, hides its
 * `animcontent1` and switches on the animator and audio source of its `truckramp`; switches the countdown
 * on the object tagged "MainCamera" off; switches the zone's box collider off, so the zone fires once.
 */
class ParkAnimContt final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "ParkAnimContt";
  static constexpr double k_drive_after = 3.5;

  /** The car that is placed and driven. */
  lp::Ref<lp::GameObject> car;
  /** Carries the Controlsvertical and Controlshorizontal drive controls. */
  lp::Ref<lp::GameObject> racebtn;
  lp::Ref<lp::GameObject> carbody, elevator, elevatormover;  // not used

  /** Waits 3.5 s, unfreezes `car` and holds the forward control. */
  lp::Routine Animparkdelay();

  void on_trigger_enter(lp::GameObject& other) override;

  static void register_class(lp::Registry& registry);

 private:
  bool let_go_of_controls();
};

/**
 * The automatic-parking zone (tagged "ParkAnim", a trigger box). When it starts it logs "Ramp Hide", shows
 * `truckramp` and hides `truckramp0`. The run itself is ParkAnimContt's.
 */
class ParkAnimScript final : public lp::Behaviour {
 public:
  static constexpr const char* k_class = "ParkAnimScript";

  /** Optional: hidden when the run starts. */
  lp::Ref<lp::GameObject> animcontent1;
  /** The ramp: its animator and audio source are switched on when the run starts. */
  lp::Ref<lp::GameObject> truckramp;
  lp::Ref<lp::GameObject> racebtn;  // not used
  /** The camera shown when the run starts. */
  lp::Ref<lp::GameObject> parkanimcam;
  /** Optional: the other ramp, hidden when the zone starts. */
  lp::Ref<lp::GameObject> truckramp0;

  void on_start() override;

  static void register_class(lp::Registry& registry);
};

}  // namespace liftpark
