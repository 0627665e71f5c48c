/*
 * Moves lift parts along one local axis per frame and registers the seven mover classes, which
 * share one templated update and differ in axis and name.
 */
#include "game/lift/movers.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"

namespace liftpark {

template <int Axis>
void AxisMover<Axis>::on_update() {
  lp::Transform& t = this->transform();
  lp::Vec3 along(0);
  // With speed = 2 and a frame of 0.02 s the step is 0.04 units; a negative speed reverses it.
  along[Axis] = speed * static_cast<float>(lp::engine().clock().delta());
  // A step in the object's own axes: its local rotation turns the axis into its parent's frame.
  t.set_local_position(t.local_position() + t.local_rotation() * along);
}

// The template's body lives in this source file, so each axis in use needs its instantiation here;
// a mover along z would need AxisMover<2>.
template class AxisMover<0>;
template class AxisMover<1>;

namespace {

template <class M>
void add_mover(lp::Registry& registry, const char* name) {
  registry.add<M>(name).field("speed", &M::speed);
}

}  // namespace

void register_lift_movers(lp::Registry& registry) {
  add_mover<LerpTwo_ZR61>(registry, "LerpTwo_ZR61");
  add_mover<SitDownLerp_ZR61>(registry, "SitDownLerp_ZR61");
  add_mover<LerpBody_ZR61>(registry, "LerpBody_ZR61");
  add_mover<RightTyreScript_ZR61>(registry, "RightTyreScript_ZR61");
  add_mover<LeftTyreScript_ZR61>(registry, "LeftTyreScript_ZR61");
  add_mover<SitDownRightTyres_ZR61>(registry, "SitDownRightTyres_ZR61");
  add_mover<SitDownleftTyres_ZR61>(registry, "SitDownleftTyres_ZR61");
}

}  // namespace liftpark
