#pragma once
// Arrows and markers that guide the player: the guide arrow facing its target, an arrow facing the object
// tagged "Enemy", a marker going back and forth over a parking spot, and an arrow with a spin that the scene
// may call.

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace lp {
struct Registry;
class GameObject;
}  // namespace lp

namespace liftpark {

/** The guide arrow (tagged "arrow"): when it starts `mySelf` is its own object; each frame `mySelf` turns its
 *  forward axis to `target`, world up kept up. No target, or one at the arrow's own place: no turn. */
class DirectionalArroww_ZR61 final : public lp::Behaviour {
 public:
  lp::Ref<lp::GameObject> mySelf;
  lp::Ref<lp::GameObject> target;

  void on_start() override;
  void on_update() override;

  static void register_class(lp::Registry& registry);
};

/** Like the guide arrow, facing the object tagged "Enemy" that was active when it started (none: no turn). */
class ArrowScript_ZR61 final : public lp::Behaviour {
 public:
  void on_start() override;
  void on_update() override;

  static void register_class(lp::Registry& registry);

 private:
  lp::Ref<lp::GameObject> mySelf;
  lp::Ref<lp::GameObject> target;
};

/**
 * Moves `childTransform` back and forth between its own local position when it starts (posA) and
 * `transformB`'s local position (posB) at `sspeed` units per second of game time, turning round as soon as
 * it is within 0.1 of the point it heads for.
 */
class EnableParkingArrow_ZR61 final : public lp::Behaviour {
 public:
  static constexpr float k_turn_within = 0.1f;

  void on_start() override;
  void on_update() override;

  static void register_class(lp::Registry& registry);

 private:
  lp::Vec3 posA{0}, posB{0}, nextPos{0};
  float sspeed = 0;
  lp::Ref<lp::GameObject> childTransform;
  lp::Ref<lp::GameObject> transformB;
  bool m_ready = false;
};

/** `move()` turns the object about its own vertical axis by `speedUp` degrees per second of this frame's game
 *  time; nothing else moves it. */
class ParkingArrowMove_ZR61 final : public lp::Behaviour {
 public:
  void move();

  static void register_class(lp::Registry& registry);

 private:
  float speedUp = 0;
};

void register_arrows(lp::Registry& registry);

}  // namespace liftpark
