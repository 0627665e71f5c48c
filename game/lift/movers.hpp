#pragma once
// The lift's constant-speed movers: each moves its own object by `speed` units a second of scaled game time
// along one axis of the object's own frame, for as long as it is switched on. A mover keeps no start or end
// and never stops itself; the lift decides how far a part goes by how long it leaves the mover on.

#include "engine/core/behaviour.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/** A mover along axis `Axis` (0 = x, 1 = y, 2 = z) of its object's own frame. */
template <int Axis>
class AxisMover : public lp::Behaviour {
 public:
  /** Units a second; the sign gives the direction. */
  float speed = 0;

  void on_update() override;
};

/** Raises the lifted body (own y). */
class LerpTwo_ZR61 final : public AxisMover<1> {};
/** Lowers the lifted body (own y). */
class SitDownLerp_ZR61 final : public AxisMover<1> {};
/** Moves a body up its own y whenever the scene leaves it on; the lift never switches it. */
class LerpBody_ZR61 final : public AxisMover<1> {};
/** Moves a right-side wheel part aside while raising (own x). */
class RightTyreScript_ZR61 final : public AxisMover<0> {};
/** Moves a left-side wheel part aside while raising (own x). */
class LeftTyreScript_ZR61 final : public AxisMover<0> {};
/** Brings a right-side wheel part back while lowering (own x). */
class SitDownRightTyres_ZR61 final : public AxisMover<0> {};
/** Brings a left-side wheel part back while lowering (own x). */
class SitDownleftTyres_ZR61 final : public AxisMover<0> {};

void register_lift_movers(lp::Registry& registry);

}  // namespace liftpark
