#pragma once
// The physics world: a Bullet dynamics world stepped once per fixed step of the engine, with the bodies and
// colliders of the switched-on components, the contact hooks, and ray, box and sweep queries.
//
// One fixed step (`fixed_step`, after the physics-step hooks):
//   1. changes made by code go in: a collider whose `is_trigger` changed is placed anew (its pairs end); a
//      collider whose object (or an ancestor below its body) was moved or scaled follows it, a static one
//      waking the bodies at its old and new bounds, a body's part moving within the body; field changes of
//      bodies; kinematic bodies take their object's pose; a dynamic body whose object was moved by code is
//      teleported there (keeping its velocity);
//   2. one Bullet step of dt;
//   3. dynamic bodies that moved write their pose back to their objects;
//   4. contacts are diffed against the previous step and each new one raises its begin hooks, in order of the
//      colliders' (for collisions: the bodies') joining the world.
//
// Contacts. Two colliders touch when a contact point of theirs is at distance <= 0; a touch already begun goes
// on while its points stay within k_contact_slop, and through up to k_contact_grace_steps steps without points
// (Bullet drops a resting contact's points for a step when the body is knocked), so bodies resting, sliding or
// sleeping on each other raise one begin. A pair with a trigger raises `on_trigger_enter` (needs a body on at
// least one side, kinematic counts) once per pair of colliders, each side told the other collider's object.
// Otherwise the pair raises `on_collision_enter` (needs a non-kinematic body on one side) once per pair of
// bodies (a static collider counts as its own body), each side told the object that carries the other body.
// The hooks run on the colliders' objects and on the objects that carry their bodies. In one step an object
// hears at most one begin of a kind about one other object: a car whose chassis and larger trigger (both on
// the car's object) and "BasePP" child enter a zone together has the zone told the car's object once and
// "BasePP" once, and the car's object told the zone once. A begin whose collider or object was switched off
// by an earlier hook of the same dispatch is dropped; a collider or body that leaves the world ends its pairs
// at once, so coming back raises a new begin.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"

class btDiscreteDynamicsWorld;
class btManifoldPoint;
class btVector3;

namespace lp {

class Collider;
class RigidBody;
struct Registry;
struct BodyRecord;
struct ColliderRecord;
struct ObjectTag;

struct RayHit {
  GameObject* object = nullptr;  ///< the object of the collider hit
  Collider* collider = nullptr;
  RigidBody* body = nullptr;  ///< the body the collider belongs to; null for a static collider
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
};

struct OverlapHit {
  GameObject* object = nullptr;  ///< the object of the collider met
  Collider* collider = nullptr;
  RigidBody* body = nullptr;  ///< null for a static collider
};

class PhysicsWorld final : public EngineSystem {
 public:
  static constexpr float k_contact_slop = 0.01f;
  static constexpr int k_contact_grace_steps = 3;

  /** Every body and collider leaves. */
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /** The world of the object's engine, or null when the object is not in an engine's world or its engine
   *  has no physics. */
  static PhysicsWorld* of(const GameObject& object);

  void fixed_step(double dt) override;

  /** The first non-trigger collider along the ray within `max_distance`; poses as of the last step. */
  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float max_distance) const;

  /** The colliders that a box of `half_extents` at `center`, turned by `rotation`, touches or overlaps, in order
   *  of their joining the world, each once; triggers too unless `solid_only`. Poses as of the last step. */
  std::vector<OverlapHit> overlap_box(const Vec3& center, const Vec3& half_extents, const Quat& rotation = Quat(1, 0, 0, 0),
                                      bool solid_only = false) const;
  /** The first non-trigger collider that a box of `half_extents` meets when moved from point to point along
   *  `route`, upright and facing along each leg (its +Z the leg's way on the ground); `distance` counts along
   *  the route. What the box already overlaps at a route point is not a hit (overlap_box finds it). */
  std::optional<RayHit> sweep_box(const std::vector<Vec3>& route, const Vec3& half_extents) const;

  /** Raises a contact begin as the step would: the hooks of `a` and of the object carrying its body, told
   *  `b`; then those of `b` and its body's object, told `a`. Without a world, straight to the objects. As in
   *  the step, nothing is raised when either object is switched off or has colliders none of which is on:
   *  then the reason, else empty. */
  static std::string raise_begin(ContactKind kind, GameObject& a, GameObject& b);
  /** Why no begin between the two objects can be raised now (see raise_begin); empty when one can. */
  static std::string why_no_begin(const GameObject& a, const GameObject& b);

  /** Puts the object at `position` (world), and with a yaw facing that many degrees about world up from +Z
   *  (upright); its body, if it has one, at rest there, its teleport count one higher (a vehicle's wheels
   *  start over). The colliders on the object and below it move with it at once. */
  void teleport(GameObject& object, const Vec3& position, std::optional<float> yaw_degrees = std::nullopt);

  Vec3 gravity() const;
  void set_gravity(const Vec3& g);
  /** Pairs touching after the last step (for tools and tests). */
  std::size_t contact_count() const { return m_pairs.size(); }
  btDiscreteDynamicsWorld& bullet_world();

  // ---- for the components ----
  void join(RigidBody& body);
  void leave(RigidBody& body);
  void join(Collider& collider);
  void leave(Collider& collider);
  void refresh(Collider& collider);
  void set_kinematic(RigidBody& body, bool kinematic);

 private:
  friend class Engine;
  friend class RigidBody;
  /** Made only by its engine (`engine.add_system<PhysicsWorld>()`), which steps it: the engine's switched-on
   *  bodies and colliders join it at once, and those switched on later join as they are. */
  explicit PhysicsWorld(Engine& engine);

  struct Bullet;
  struct PairKey {
    std::uint64_t lo = 0, hi = 0;
    ContactKind kind = ContactKind::Trigger;
    auto operator<=>(const PairKey&) const = default;
  };
  struct PairState {
    PairKey key;
    int missed = 0;  // steps in a row without a touch
  };
  struct Touch {
    PairKey key;
    ColliderRecord* a = nullptr;  // the collider with the lower serial (triggers) or of the lower body (collisions)
    ColliderRecord* b = nullptr;
    bool touching = false;
  };

  struct TouchRange {
    std::size_t first = 0, last = 0;  // [first, last) of m_touches
  };

  void push_changes();
  void pull_poses();
  // The contact pass, after each step: collect this step's touches, diff them against the begun pairs, and
  // dispatch the begins of the new ones.
  void find_contacts();
  /** The touch a contact point stands for; none when it names no collider or the pair raises nothing. */
  static std::optional<Touch> touch_at(const ObjectTag& t0, const ObjectTag& t1, const btManifoldPoint& point);
  /** m_touches: this step's touches within the slop, one per pair of colliders, sorted by pair. */
  void collect_touches();
  /** m_pairs from m_touches: touched pairs go on, untouched ones for up to k_contact_grace_steps; the touches
   *  of each newly touching pair go to m_begins. */
  void diff_pairs();
  struct Begin {
    ContactKind kind = ContactKind::Trigger;
    std::vector<Ref<Collider>> colliders[2];  // the touching colliders of each side
    Ref<RigidBody> bodies[2];                 // the body of each side, if any
    bool had_body[2] = {false, false};
    std::vector<Ref<GameObject>> receivers[2];  // hooks raised on these...
    Ref<GameObject> told[2];                    // ...told this
    bool still_on() const;
  };
  Begin begin_of(const TouchRange& range) const;
  /** A receiver told of an object in this step's dispatch. */
  struct HeardBegin {
    const GameObject* receiver = nullptr;
    const GameObject* other = nullptr;
    ContactKind kind = ContactKind::Trigger;
    bool operator==(const HeardBegin&) const = default;
  };
  using Heard = std::vector<HeardBegin>;
  /** Raises the begins of m_begins, in pair order. */
  void dispatch_begins();
  void dispatch(Begin& begin, Heard& heard);
  void place(ColliderRecord& c);
  void unplace(ColliderRecord& c);
  void rebuild(BodyRecord& b);
  void add_body_to_world(BodyRecord& b);
  void remove_body_from_world(BodyRecord& b);
  void apply_settings(BodyRecord& b);
  void switch_kinematic(BodyRecord& b, bool kinematic);
  void move_riders(BodyRecord& b);
  /** The body at rest at its object's pose, its riders and bounds with it (a teleport's body). */
  void stop_body_at_its_object(BodyRecord& b);
  /** After `moved` was put somewhere new by hand: the colliders at and below it follow their objects now. */
  void reposition_colliders_under(GameObject& moved);
  /** Before each step: colliders whose trigger flag was changed are placed anew, and those whose objects were
   *  moved by code follow them. */
  void sync_colliders();
  /** The collider takes its object's pose and scale if they changed since it was placed (`matrix`: its
   *  object's relative to its body's object, or the world): a static one moves and wakes the bodies at its old
   *  and new bounds, a part of a body moves within it. */
  void follow_object(ColliderRecord& c, const glm::mat4& matrix);
  void wake_bodies_in(const btVector3& lo, const btVector3& hi);
  void forget_pairs(std::uint64_t serial);
  BodyRecord* owner_for(const Collider& c) const;
  void rehome_colliders_under(GameObject& root);

  std::unique_ptr<Bullet> m_bullet;
  std::vector<std::unique_ptr<BodyRecord>> m_bodies;
  std::vector<std::unique_ptr<ColliderRecord>> m_colliders;
  std::vector<Touch> m_touches;    // this step's contact points, grouped by pair
  std::vector<PairState> m_pairs;  // begun pairs, sorted by key
  std::vector<PairState> m_next_pairs;
  std::vector<TouchRange> m_begins;  // the touches of each new pair
  std::uint64_t m_next_serial = 1;
  Engine& m_engine;
};

/** Moves `object` to `position` (turned to `yaw_degrees` if given), its body at rest: its world's teleport;
 *  without one, the transform and the body's velocities. */
void teleport(GameObject& object, const Vec3& position, std::optional<float> yaw_degrees = std::nullopt);

/** Registers RigidBody, Collider (the base of the shapes), BoxCollider, SphereCollider, CapsuleCollider and
 *  MeshCollider with their fields. */
void register_physics(Registry& registry);

}  // namespace lp
