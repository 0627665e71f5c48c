/*
 * Points arrows at a target and glides a marker between two points. Two of the behaviours store
 * their own object when they start, then hand it with their target to face() on each update. The
 * marker reads its two ends at start and afterwards steps toward nextPos, swapping ends as it
 * arrives. The spinning arrow has no update of its own, so it turns only when move() is called.
 */
#include "game/objectives/arrows.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"
#include "game/objectives/required.hpp"

namespace liftpark {

namespace {

/** Turns `self` so its forward axis points at `target`, world up kept up; no target: no turn. */
void face(const lp::Ref<lp::GameObject>& self, const lp::Ref<lp::GameObject>& target) {
  lp::GameObject* from = self.get();
  lp::GameObject* to = target.get();
  // The guide arrow has no target until something such as the checkpoint route assigns one, so
  // both references are tested before use.
  if (!from || !to) return;
  // look_at leaves the rotation alone when the target stands on the arrow, so no direction of zero length.
  from->transform().look_at(to->transform().position());
}

}  // namespace

// ---- guide arrows ----

void DirectionalArroww_ZR61::on_start() { mySelf = lp::Ref<lp::GameObject>(&game_object()); }

void DirectionalArroww_ZR61::on_update() { face(mySelf, target); }

void DirectionalArroww_ZR61::register_class(lp::Registry& registry) {
  registry.add<DirectionalArroww_ZR61>("DirectionalArroww_ZR61")
      .field("mySelf", &DirectionalArroww_ZR61::mySelf)
      .field("target", &DirectionalArroww_ZR61::target);
}

void ArrowScript_ZR61::on_start() {
  mySelf = lp::Ref<lp::GameObject>(&game_object());
  target = lp::Ref<lp::GameObject>(lp::engine().find_with_tag("Enemy"));
  if (!target)
    lp::log::info("ArrowScript_ZR61 on '{}': no object tagged \"Enemy\"; the arrow stays as it is",
                  game_object().path());
}

void ArrowScript_ZR61::on_update() { face(mySelf, target); }

void ArrowScript_ZR61::register_class(lp::Registry& registry) {
  registry.add<ArrowScript_ZR61>("ArrowScript_ZR61")
      .field("mySelf", &ArrowScript_ZR61::mySelf)
      .field("target", &ArrowScript_ZR61::target);
}

// ---- the marker over a spot ----

void EnableParkingArrow_ZR61::on_start() {
  m_ready = present(*this, "EnableParkingArrow_ZR61", "childTransform", childTransform) &&
            present(*this, "EnableParkingArrow_ZR61", "transformB", transformB);
  // Without both references the ends are never read, and m_ready stays false so that on_update
  // leaves the marker alone.
  if (!m_ready) return;
  // Both ends are read once, so moving transformB later does not shift the path.
  posA = childTransform->transform().local_position();
  posB = transformB->transform().local_position();
  nextPos = posB;
}

void EnableParkingArrow_ZR61::on_update() {
  lp::GameObject* marker = childTransform.get();
  if (!m_ready || !marker) return;
  lp::Transform& t = marker->transform();
  const lp::Vec3 at = t.local_position();
  const lp::Vec3 gap = nextPos - at;
  const float distance = glm::length(gap);
  const float step = std::max(0.0f, sspeed * static_cast<float>(lp::engine().clock().delta()));
  // Testing distance first lands the marker exactly on the end and avoids dividing by zero when it
  // is already there. With sspeed 2 and a 0.02 s frame, step is 0.04, so a gap of 0.5 shrinks by 8
  // percent. A negative sspeed gives step 0 and no movement.
  const lp::Vec3 moved = distance <= step ? nextPos : at + gap * (step / distance);
  t.set_local_position(moved);
  // Turning round 0.1 short of each end, or on it when one frame's step passes that mark.
  if (glm::length(nextPos - moved) <= k_turn_within) {
    const lp::Vec3 to_a = nextPos - posA;
    // The squared length tells whether nextPos is posA. With ends at x 0 and x 3, arriving near 3
    // gives 9, so posA comes next; arriving near 0 gives 0, so posB does.
    nextPos = glm::dot(to_a, to_a) < 1e-10f ? posB : posA;
  }
}

void EnableParkingArrow_ZR61::register_class(lp::Registry& registry) {
  registry.add<EnableParkingArrow_ZR61>("EnableParkingArrow_ZR61")
      .field("posA", &EnableParkingArrow_ZR61::posA)
      .field("posB", &EnableParkingArrow_ZR61::posB)
      .field("nextPos", &EnableParkingArrow_ZR61::nextPos)
      .field("sspeed", &EnableParkingArrow_ZR61::sspeed)
      .field("childTransform", &EnableParkingArrow_ZR61::childTransform)
      .required()
      .field("transformB", &EnableParkingArrow_ZR61::transformB)
      .required();
}

// ---- the spinning arrow ----

void ParkingArrowMove_ZR61::move() {
  // At speedUp 90 and a 0.02 s frame, one call turns the object 1.8 degrees.
  transform().rotate(lp::Vec3(0, speedUp * static_cast<float>(lp::engine().clock().delta()), 0), lp::Space::Self);
}

void ParkingArrowMove_ZR61::register_class(lp::Registry& registry) {
  registry.add<ParkingArrowMove_ZR61>("ParkingArrowMove_ZR61")
      .field("speedUp", &ParkingArrowMove_ZR61::speedUp)
      .method("move", &ParkingArrowMove_ZR61::move);
}

void register_arrows(lp::Registry& registry) {
  DirectionalArroww_ZR61::register_class(registry);
  ArrowScript_ZR61::register_class(registry);
  EnableParkingArrow_ZR61::register_class(registry);
  ParkingArrowMove_ZR61::register_class(registry);
}

}  // namespace liftpark
