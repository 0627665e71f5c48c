/*
 * Keeps a vehicle moving round its waypoints, one step a frame. on_start fills Targets and puts
 * counter at the first entry; after that each on_update casts a ray ahead and calls Move() unless
 * the blocker is what it hit. Move() steps, turns and then decides whether counter advances, so
 * counter and isComplete carry the position in the loop from frame to frame.
 */
#include "game/objectives/path_follower.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"

namespace liftpark {

void CharterScript_ZR61::on_start() {
  Targets.clear();
  // Targets is already empty here, so without a path Move() returns at its own empty check.
  if (lp::GameObject* path = pathsGiven.get()) {
    for (const auto& child : path->children()) Targets.emplace_back(child.get());
  } else {
    lp::log::warn("{}: CharterScript_ZR61: pathsGiven is empty; the vehicle stands still", game_object().path());
  }
  counter = 0;
}

bool CharterScript_ZR61::is_own(const lp::GameObject& object) const {
  // The walk starts at the object itself and goes up, so the vehicle and its descendants at any
  // depth count as own, while a parent of the vehicle does not.
  for (const lp::GameObject* o = &object; o; o = o->parent())
    if (o == &game_object()) return true;
  return false;
}

std::optional<lp::RayHit> CharterScript_ZR61::look_ahead() const {
  // No physics world gives the same answer as a clear road, so the vehicle drives on.
  const lp::PhysicsWorld* world = lp::PhysicsWorld::of(game_object());
  if (!world) return std::nullopt;
  const lp::Vec3 direction = transform().forward();
  lp::Vec3 origin = transform().position() + frontoffSets;
  float left = k_look_ahead;
  // The ray may start inside the vehicle's own body: step past its colliders and look on.
  constexpr float k_step_past = 0.001f;
  // At most eight rays share the 6 units: an own collider hit at 0.5 moves the origin on by 0.501
  // and leaves 5.499. Running out of tries or distance also counts as clear.
  for (int tries = 0; tries < 8 && left > 0; ++tries) {
    std::optional<lp::RayHit> h = world->raycast(origin, direction, left);
    if (!h || !h->object || !is_own(*h->object)) return h;
    const float travelled = h->distance + k_step_past;
    origin += direction * travelled;
    left -= travelled;
  }
  return std::nullopt;
}

void CharterScript_ZR61::on_update() {
  hit = look_ahead();
  if (hit && hit->object && hit->object->name() == k_blocker_name) return;
  Move();
}

void CharterScript_ZR61::Move() {
  if (isCollideWithPoliceCar) return;
  if (Targets.empty()) return;
  // Targets is a registered field and may have changed size since the last frame, so the index is
  // checked before use.
  if (counter < 0 || counter >= static_cast<int>(Targets.size())) counter = 0;
  lp::GameObject* waypoint = Targets[static_cast<std::size_t>(counter)].get();
  if (!waypoint) {
    // The flag limits the warning to one per gap; it is cleared once a waypoint resolves again.
    // counter stays put meanwhile, so the vehicle waits for this waypoint.
    if (!m_reported_missing)
      lp::log::warn("{}: CharterScript_ZR61: waypoint {} is missing", game_object().path(), counter);
    m_reported_missing = true;
    return;
  }
  m_reported_missing = false;

  lp::Transform& t = transform();
  const lp::Vec3 goal = waypoint->transform().position();
  const float step = speed * static_cast<float>(lp::engine().clock().delta());
  const lp::Vec3 gap = goal - t.position();
  const float gap_length = glm::length(gap);
  // With speed 5 and a delta of 0.02 the step is 0.1: a gap of 3 is shortened to 2.9, a gap of
  // 0.05 lands on the goal without overshooting. The zero test keeps the division from ever seeing
  // a zero length.
  t.set_position(gap_length <= step || gap_length == 0 ? goal : t.position() + gap / gap_length * step);

  const lp::Vec3 at = t.position();
  const lp::Vec3 face(goal.x, at.y, goal.z);
  // Directly above or below the waypoint there is no horizontal direction to face, so the old
  // rotation stays.
  if (glm::length(face - at) > 1e-5f) t.look_at(face);

  // Measured after the step and in three dimensions, so a height difference of 0.1 or more also
  // keeps the waypoint from counting as reached.
  const float d = glm::length(goal - at);
  if (d >= k_arrived) return;
  // With three waypoints counter goes 0, 1, 2; arriving at 2 only sets isComplete, and the next
  // arrival check there clears it and returns counter to 0.
  if (!isComplete) {
    if (counter == static_cast<int>(Targets.size()) - 1) isComplete = true;
    else ++counter;
  } else {
    isComplete = false;
    counter = 0;
  }
}

void CharterScript_ZR61::register_class(lp::Registry& registry) {
  registry.add<CharterScript_ZR61>("CharterScript_ZR61")
      .field("speed", &CharterScript_ZR61::speed)
      .field("Targets", &CharterScript_ZR61::Targets)
      .field("pathsGiven", &CharterScript_ZR61::pathsGiven)
      .field("frontoffSets", &CharterScript_ZR61::frontoffSets)
      .field("isCollideWithPoliceCar", &CharterScript_ZR61::isCollideWithPoliceCar)
      .field("temp", &CharterScript_ZR61::temp)
      .method("Move", &CharterScript_ZR61::Move);
}

}  // namespace liftpark
