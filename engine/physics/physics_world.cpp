/*
 * Runs the Bullet simulation behind bodies and colliders and tells objects when contacts begin. A
 * solid collider under a body becomes a child of that body's compound shape, a trigger under a
 * body is an object of its own that rides along, and a collider without a body is a static object.
 * A fixed step copies changes into Bullet, steps once, copies poses back and compares the touches
 * with the pairs already begun; hooks run last. m_bodies and m_colliders own the records, to which
 * components and Bullet objects hold raw pointers, so leaving has to undo both links.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/collider.hpp"
#include "engine/physics/records.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"

namespace lp {

namespace {

// Bullet takes mass 0 as immovable, so a mass of zero or less is raised to this before it reaches
// a dynamic body.
constexpr float k_min_mass = 0.001f;

// Scale is left out because a Bullet transform holds rotation and position alone; the scale goes
// into the shape instead.
btTransform world_pose(const Transform& t) { return btTransform(to_bt(t.rotation()), to_bt(t.position())); }

glm::mat4 rigid_matrix(const btTransform& t) {
  glm::mat4 m = glm::mat4_cast(from_bt(t.getRotation()));
  m[3] = glm::vec4(from_bt(t.getOrigin()), 1);
  return m;
}

// The pose of a collider (its centre included) relative to `base`, and the scale it is drawn at there.
struct PlacedPose {
  btTransform transform;
  Vec3 scale;
};

// The base carries no scale, so the lengths of the relative matrix's columns are the object's full
// world scale and the columns divided by them its rotation. The centre is scaled along: with an
// unrotated body at x = 10 and an object at x = 12 scaled by 2, a centre at x = 0.5 lands at 2 + 2
// * 0.5 = 3.
PlacedPose pose_relative_to(const btTransform& base, const Collider& c) {
  const glm::mat4 m = glm::inverse(rigid_matrix(base)) * c.game_object().transform().world_matrix();
  Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
  glm::mat3 axes(1.0f);
  // An axis shrunk to nothing keeps its unit column instead of being divided by zero; whether such
  // a scale makes a shape is left to build_shape.
  for (int i = 0; i < 3; ++i)
    if (scale[i] > 1e-9f) axes[i] = Vec3(m[i]) / scale[i];
  const Quat rotation = glm::normalize(glm::quat_cast(axes));
  const Vec3 origin(m * glm::vec4(c.center, 1));
  return {btTransform(to_bt(rotation), to_bt(origin)), scale};
}

// The matrix of `o` (null: the world) relative to `top`, `o` itself or one of its ancestors (null: the world);
// built from the top down, so that a child's is exactly its parent's times its own local matrix.
glm::mat4 matrix_below(const GameObject* o, const GameObject* top) {
  // Stopping at `top` leaves the body's own pose out of the result, so a body that moves with its
  // children does not make their colliders look moved to follow_object.
  if (!o || o == top) return glm::mat4(1.0f);
  return matrix_below(o->parent(), top) * o->transform().local_matrix();
}

glm::mat4 matrix_below(const GameObject& o, const GameObject* top) { return matrix_below(&o, top); }

// The last parent's matrix, for the colliders of its children that come one after the other (a level group's
// props): each of them then costs one multiplication.
struct ParentMatrix {
  const GameObject* parent = nullptr;
  const GameObject* top = nullptr;
  glm::mat4 matrix{1.0f};
  bool known = false;

  // Multiplies in the same order as matrix_below, so an unmoved object gives the same matrix again
  // and passes the exact comparison in follow_object. The cache is checked by pointers alone: it
  // must not outlive a pass during which transforms stay put, which is why sync_colliders makes a
  // new one each time.
  glm::mat4 of(const GameObject& o, const GameObject* top_of_o) {
    if (&o == top_of_o) return glm::mat4(1.0f);
    if (!known || o.parent() != parent || top_of_o != top) {
      parent = o.parent();
      top = top_of_o;
      matrix = matrix_below(parent, top);
      known = true;
    }
    return matrix * o.transform().local_matrix();
  }
};

// Wakes the bodies whose bounds meet the box (a static collider moved there or away from there).
struct WakeBodiesInBox final : btBroadphaseAabbCallback {
  // The tag of a riding trigger names its body too, so meeting the trigger's box also wakes that
  // body. Kinematic bodies are passed over, as they do not sleep.
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* tag = o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
    if (tag && tag->body && !tag->body->kinematic) tag->body->body->activate(true);
    return true;
  }
};

bool has_body(const ObjectTag& t) { return t.body != nullptr; }
// A body's own tag names no collider: its solid parts share one compound, and its triggers have
// objects with tags of their own.
bool is_trigger(const ObjectTag& t) { return t.collider && t.collider->trigger; }
bool pushes(const ObjectTag& t) { return t.body && !t.body->kinematic; }

// Which pairs the broadphase keeps: the world's contact rules, so that kinematic bodies meet static triggers
// (the default group filter would drop them) and nothing meets its own body.
class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const auto* t0 = o0 ? static_cast<const ObjectTag*>(o0->getUserPointer()) : nullptr;
    const auto* t1 = o1 ? static_cast<const ObjectTag*>(o1->getUserPointer()) : nullptr;
    // An object without a tag, such as one added through bullet_world(), falls back to Bullet's
    // usual test of groups and masks.
    if (!t0 || !t1) {
      return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
             (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    }
    if (t0->body && t0->body == t1->body) return false;
    // Two colliders without bodies make no pair, even when one is a trigger. Past this test a
    // trigger meets everything else, while solids need a dynamic body on at least one side: two
    // kinematic bodies, or a kinematic one and a wall, are dropped.
    if (!has_body(*t0) && !has_body(*t1)) return false;
    if (is_trigger(*t0) || is_trigger(*t1)) return true;
    return pushes(*t0) || pushes(*t1);
  }
};

// A static collider or a trigger answers for itself, whatever the index. For a body the index is
// that of a child shape, and rebuild adds the children in the order of `parts`, so the same index
// finds the collider. Change one order and hits are credited to the wrong collider. An index
// outside the list gives null.
ColliderRecord* part_of(const ObjectTag& tag, int index) {
  if (tag.collider) return tag.collider;
  if (!tag.body || index < 0 || static_cast<std::size_t>(index) >= tag.body->parts.size()) return nullptr;
  return tag.body->parts[static_cast<std::size_t>(index)];
}

// What a query met: the collider, its object and its body.
RayHit hit_on(ColliderRecord& c) {
  RayHit out;
  out.collider = c.component;
  out.object = &c.component->game_object();
  out.body = c.owner ? c.owner->component : nullptr;
  return out;
}

bool collider_live(const Ref<Collider>& c) { return c && c->in_world() && c->is_active_and_enabled(); }

// Keeps the order of first arrival, which is also the order in which the receivers are told.
void add_unique(std::vector<Ref<GameObject>>& list, GameObject* o) {
  if (!o) return;
  for (const auto& r : list)
    if (r.get() == o) return;
  list.emplace_back(o);
}

}  // namespace

// The world is built from pointers to the four members above it, so they have to be declared
// first; being destroyed in reverse order, they also outlive it.
struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  // The value last set. apply_settings hands it to each body that uses gravity, because the bodies
  // are flagged to ignore the world's own.
  btVector3 gravity{0, -9.81f, 0};
};

// ---- life of the world ----

PhysicsWorld::PhysicsWorld(Engine& engine) : m_bullet(std::make_unique<Bullet>()), m_engine(engine) {
  btDiscreteDynamicsWorld& w = m_bullet->world;
  w.setGravity(m_bullet->gravity);
  // Installed before the first join, so that every pair of the components' objects is judged by
  // it.
  w.getPairCache()->setOverlapFilterCallback(&m_bullet->filter);
  // Static colliders never move on their own; those moved by code get their bounds refreshed as they follow.
  w.setForceUpdateAllAabbs(false);
  // Components switched on before the world existed join now: bodies first, so colliders find them.
  std::vector<RigidBody*> bodies;
  std::vector<Collider*> colliders;
  m_engine.for_each_object([&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (!c->is_active_and_enabled()) continue;
      if (auto* b = dynamic_cast<RigidBody*>(c.get())) bodies.push_back(b);
      if (auto* k = dynamic_cast<Collider*>(c.get())) colliders.push_back(k);
    }
    return true;
  });
  for (RigidBody* b : bodies) join(*b);
  for (Collider* c : colliders) join(*c);
}

// The components can live on, so their links are cleared; otherwise a later on_disable or
// destructor would call into a world that is gone. Velocities are saved in the components, where a
// later join picks them up. Bullet holds raw pointers to the objects, so all of them leave its
// world before the records that own them are freed. A solid part of a body has no object of its
// own to remove.
PhysicsWorld::~PhysicsWorld() {
  btDiscreteDynamicsWorld& w = m_bullet->world;
  for (auto& c : m_colliders) {
    c->component->m_record = nullptr;
    c->component->m_world = nullptr;
    if (c->object) w.removeRigidBody(c->object.get());
  }
  for (auto& b : m_bodies) {
    b->component->m_velocity = from_bt(b->body->getLinearVelocity());
    b->component->m_angular_velocity = from_bt(b->body->getAngularVelocity());
    b->component->m_record = nullptr;
    b->component->m_world = nullptr;
    if (b->in_world) w.removeRigidBody(b->body.get());
  }
  m_bodies.clear();
  m_colliders.clear();
}

// Null for an object outside an engine as well as for an engine without a physics world; callers
// then do nothing or work on the object alone.
PhysicsWorld* PhysicsWorld::of(const GameObject& object) {
  const Engine* e = object.engine();
  return e ? e->system<PhysicsWorld>() : nullptr;
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet_world() { return m_bullet->world; }

Vec3 PhysicsWorld::gravity() const { return from_bt(m_bullet->gravity); }

// Gravity is not among the settings apply_settings compares, so without the flipped flag it would
// return early. Going through it also wakes the dynamic bodies, so that one asleep on the ground
// starts to fall the new way.
void PhysicsWorld::set_gravity(const Vec3& g) {
  m_bullet->gravity = to_bt(g);
  m_bullet->world.setGravity(m_bullet->gravity);
  for (auto& b : m_bodies) {
    b->applied.use_gravity = !b->component->use_gravity;  // forces apply_settings to set it again
    apply_settings(*b);
  }
}

// ---- bodies ----

BodyRecord* PhysicsWorld::owner_for(const Collider& c) const {
  // The search begins at the collider's own object, so a body there wins over one further up. A
  // body that has not joined yet is passed over; when it joins, rehome_colliders_under hands it
  // the colliders that were placed without it.
  for (const GameObject* o = &c.game_object(); o; o = o->parent()) {
    RigidBody* rb = o->get_component<RigidBody>();
    if (rb && rb->m_record && rb->m_world == this && rb->is_active_and_enabled()) return rb->m_record;
  }
  return nullptr;
}

// The body starts with an empty compound, which fills as colliders are placed. The record is
// linked to the component before the colliders below are rehomed, because owner_for sees a body
// only through that link.
void PhysicsWorld::join(RigidBody& r) {
  if (r.m_record) return;
  auto rec = std::make_unique<BodyRecord>();
  BodyRecord& b = *rec;
  b.component = &r;
  // Bodies and colliders draw from one counter, so a serial names one thing and a pair key can mix
  // both kinds. Serials also give joins a fixed order for sorting.
  b.serial = m_next_serial++;
  b.motion = std::make_unique<btDefaultMotionState>(world_pose(r.transform()));
  b.compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(std::max(r.mass, k_min_mass), b.motion.get(), b.compound.get());
  b.body = std::make_unique<btRigidBody>(info);
  // Without this flag Bullet would give the body the world's gravity when it is added, undoing a
  // switched-off use_gravity.
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.tag.body = &b;
  b.body->setUserPointer(&b.tag);
  // No wanted mass equals -1, as they start at k_min_mass, so for a dynamic body the comparison in
  // apply_settings fails and everything is set.
  b.applied.mass = -1;  // nothing applied yet
  if (r.is_kinematic) switch_kinematic(b, true);
  apply_settings(b);
  if (!b.kinematic) {
    b.body->setLinearVelocity(to_bt(r.m_velocity));
    b.body->setAngularVelocity(to_bt(r.m_angular_velocity));
  }
  // The local pose last agreed with Bullet: push_changes takes a difference from it as a move made
  // by code.
  b.synced_position = r.transform().local_position();
  b.synced_rotation = r.transform().local_rotation();
  r.m_record = &b;
  r.m_world = this;
  m_bodies.push_back(std::move(rec));
  add_body_to_world(b);
  rehome_colliders_under(r.game_object());
}

// The component is unlinked first, so that owner_for no longer finds this body when its colliders
// are placed again at the end. In between, the body and its riding triggers leave the Bullet world
// before anything they point to is freed.
void PhysicsWorld::leave(RigidBody& r) {
  BodyRecord* b = r.m_record;
  if (!b || r.m_world != this) return;
  r.m_velocity = from_bt(b->body->getLinearVelocity());
  r.m_angular_velocity = from_bt(b->body->getAngularVelocity());
  r.m_record = nullptr;
  r.m_world = nullptr;
  forget_pairs(b->serial);
  remove_body_from_world(*b);
  // Copied, since both lists go away with the record while their colliders still need a new place.
  std::vector<ColliderRecord*> orphans = b->parts;
  orphans.insert(orphans.end(), b->riders.begin(), b->riders.end());
  b->parts.clear();
  for (ColliderRecord* c : b->riders) m_bullet->world.removeRigidBody(c->object.get());
  b->riders.clear();
  for (ColliderRecord* c : orphans) {
    forget_pairs(c->serial);
    c->object.reset();
    c->owner = nullptr;
    c->placed = false;
  }
  // Frees the compound before the loop below frees the shapes it refers to.
  std::erase_if(m_bodies, [&](const auto& p) { return p.get() == b; });
  // Colliders whose object stays on go to the next body up, or become static; the others are about to leave.
  for (ColliderRecord* c : orphans) {
    c->built = {};
    if (c->component->game_object().active_in_hierarchy() && !c->component->game_object().destroy_pending()) place(*c);
  }
}

// A collider under a nested body keeps it, as owner_for still gives the same answer; just those
// whose nearest body has changed are taken out and placed again.
void PhysicsWorld::rehome_colliders_under(GameObject& root) {
  std::vector<ColliderRecord*> moving;
  auto walk = [&](auto& self, GameObject& o) -> void {
    for (const auto& comp : o.components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->m_record && c->m_world == this)
        if (c->m_record->placed && owner_for(*c) != c->m_record->owner) moving.push_back(c->m_record);
    for (const auto& child : o.children()) self(self, *child);
  };
  walk(walk, root);
  for (ColliderRecord* c : moving) {
    unplace(*c);
    place(*c);
  }
}

void PhysicsWorld::add_body_to_world(BodyRecord& b) {
  if (b.in_world) return;
  m_bullet->world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.in_world = true;
}

void PhysicsWorld::remove_body_from_world(BodyRecord& b) {
  if (!b.in_world) return;
  m_bullet->world.removeRigidBody(b.body.get());
  b.in_world = false;
}

// Taking the body out of the world drops the contacts Bullet has cached for the old child shapes.
// m_pairs is left alone, so a contact found again within the grace steps does not begin a second
// time.
void PhysicsWorld::rebuild(BodyRecord& b) {
  const bool was_in = b.in_world;
  remove_body_from_world(b);
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
  for (ColliderRecord* p : b.parts) compound->addChildShape(p->local, p->built.shape.get());
  // The body gets the new compound before the assignment below frees the old one.
  b.body->setCollisionShape(compound.get());
  b.compound = std::move(compound);
  b.applied.mass = -1;  // the inertia follows the new shape
  apply_settings(b);
  if (was_in) add_body_to_world(b);
}

// Called for every body at every step, so it returns early when nothing differs. That matters
// beyond speed: the tail wakes the body, and waking it each step would keep it from ever falling
// asleep. A change of is_kinematic comes first, because it sets mass, flags and velocities by
// itself.
void PhysicsWorld::apply_settings(BodyRecord& b) {
  RigidBody& r = *b.component;
  if (r.is_kinematic != b.kinematic) switch_kinematic(b, r.is_kinematic);
  BodySettings want;
  want.mass = std::max(r.mass, k_min_mass);
  want.use_gravity = r.use_gravity;
  // Drag 1 becomes a damping of 1 / 2, so half the speed is left after a second; drag 3 becomes 3
  // / 4 and leaves a quarter. Negative drag counts as 0, which also keeps 1 + drag from reaching
  // zero.
  want.drag = std::max(r.drag, 0.0f);
  want.angular_drag = std::max(r.angular_drag, 0.0f);
  const bool freeze[6] = {r.freeze_position_x, r.freeze_position_y, r.freeze_position_z,
                          r.freeze_rotation_x, r.freeze_rotation_y, r.freeze_rotation_z};
  std::copy(std::begin(freeze), std::end(freeze), std::begin(want.freeze));
  if (want == b.applied) return;
  btRigidBody& body = *b.body;
  // A kinematic body keeps mass 0 in Bullet; its mass field counts again when it turns dynamic.
  if (!b.kinematic && want.mass != b.applied.mass) {
    btVector3 inertia(0, 0, 0);
    // An empty compound has no extent to work an inertia out from; the zero left in place makes
    // Bullet treat the body as one that contacts cannot turn.
    if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(want.mass, inertia);
    body.setMassProps(want.mass, inertia);
    body.updateInertiaTensor();
  }
  body.setGravity(want.use_gravity ? m_bullet->gravity : btVector3(0, 0, 0));
  // Bullet keeps (1 - damping) of the speed per second; drag keeps 1 / (1 + drag).
  body.setDamping(want.drag / (1 + want.drag), want.angular_drag / (1 + want.angular_drag));
  const btVector3 linear(want.freeze[0] ? 0 : 1, want.freeze[1] ? 0 : 1, want.freeze[2] ? 0 : 1);
  const btVector3 angular(want.freeze[3] ? 0 : 1, want.freeze[4] ? 0 : 1, want.freeze[5] ? 0 : 1);
  body.setLinearFactor(linear);
  body.setAngularFactor(angular);
  // The factors act on later forces and impulses, so the motion already under way has to be cut
  // here: a velocity of (2, 3, 0) with Y frozen becomes (2, 0, 0).
  body.setLinearVelocity(body.getLinearVelocity() * linear);
  body.setAngularVelocity(body.getAngularVelocity() * angular);
  if (!b.kinematic) body.activate(true);
  b.applied = want;
}

// The body is out of the world while its flags change, because Bullet files a body by them when it
// is added, and because coming back makes the broadphase ask PairFilter about its pairs anew. The
// body is at rest afterwards, whichever way it was switched.
void PhysicsWorld::switch_kinematic(BodyRecord& b, bool kinematic) {
  btRigidBody& body = *b.body;
  const bool was_in = b.in_world;
  remove_body_from_world(b);
  // The motion state lags by interpolation: start it from where the body really is, or it jumps back.
  const btTransform at = body.getWorldTransform();
  b.motion->setWorldTransform(at);
  body.setInterpolationWorldTransform(at);
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  body.clearForces();
  if (kinematic) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
    body.updateInertiaTensor();  // or the solver still turns it as if it had its old inertia
    // Bullet does not read the motion state of a sleeping kinematic body, so one that fell asleep
    // would stop following its object.
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    const float mass = std::max(b.component->mass, k_min_mass);
    btVector3 inertia(0, 0, 0);
    if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    // setActivationState would leave DISABLE_DEACTIVATION in place; it takes the forced call to
    // let the body sleep again.
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
  }
  b.kinematic = kinematic;
  b.applied.mass = std::max(b.component->mass, k_min_mass);
  // Written back so that the next apply_settings finds field and record agreeing and does not
  // switch the body back.
  b.component->is_kinematic = kinematic;
  // Both kinds pair differently (kinematic bodies push nothing): begun contacts end.
  forget_pairs(b.serial);
  if (was_in) add_body_to_world(b);
}

// Acts at once, where a write to is_kinematic waits for the next apply_settings. The synced pose
// is renewed at the end, so the next step does not take the switch for a move.
void PhysicsWorld::set_kinematic(RigidBody& r, bool kinematic) {
  if (!r.m_record || r.m_world != this) return;
  BodyRecord& b = *r.m_record;
  if (b.kinematic == kinematic) return;
  if (!kinematic) {
    // A kinematic body stands where its object is; take that pose now.
    const btTransform at = world_pose(r.transform());
    b.body->setWorldTransform(at);
    b.motion->setWorldTransform(at);
  }
  switch_kinematic(b, kinematic);
  apply_settings(b);
  b.synced_position = r.transform().local_position();
  b.synced_rotation = r.transform().local_rotation();
}

// ---- colliders ----

void PhysicsWorld::join(Collider& c) {
  if (c.m_record) return;
  auto rec = std::make_unique<ColliderRecord>();
  rec->component = &c;
  rec->serial = m_next_serial++;
  c.m_record = rec.get();
  c.m_world = this;
  m_colliders.push_back(std::move(rec));
  // A collider that cannot be placed keeps its record, marked `failed`: it still counts as in the
  // world, and refresh can try it again.
  place(*c.m_record);
}

void PhysicsWorld::leave(Collider& c) {
  ColliderRecord* rec = c.m_record;
  if (!rec || c.m_world != this) return;
  c.m_record = nullptr;
  c.m_world = nullptr;
  // Before the record is erased, since the body's lists and Bullet still point into it.
  unplace(*rec);
  std::erase_if(m_colliders, [&](const auto& p) { return p.get() == rec; });
}

void PhysicsWorld::refresh(Collider& c) {
  if (!c.m_record || c.m_world != this) return;
  unplace(*c.m_record);
  // place returns at once for a failed collider, so without this one left out for a bad value
  // could not come back after its fields were changed.
  c.m_record->failed = false;
  place(*c.m_record);
}

// Nothing is linked to a body or added to Bullet until build_shape has returned, so a value it
// rejects leaves no half-placed collider behind. The error is logged here once, as sync_colliders
// passes over what is not placed.
void PhysicsWorld::place(ColliderRecord& c) {
  if (c.placed || c.failed) return;
  Collider& comp = *c.component;
  BodyRecord* owner = owner_for(comp);
  c.trigger = comp.is_trigger;
  const btTransform base = owner ? owner->body->getWorldTransform() : btTransform::getIdentity();
  const PlacedPose pose = pose_relative_to(base, comp);
  try {
    c.built = comp.build_shape(pose.scale, owner != nullptr);
  } catch (const std::exception& e) {
    log::error("{}: {}: {}; the collider is left out", comp.game_object().path(), comp.class_name(), e.what());
    c.failed = true;
    return;
  }
  c.owner = owner;
  c.placed = true;
  c.placed_matrix = matrix_below(comp.game_object(), owner ? &owner->component->game_object() : nullptr);
  c.built_scale = pose.scale;
  // Bullet switches contact response off for a whole object, not for one child of a compound, so a
  // trigger has to stay out of the body's compound.
  if (owner && !c.trigger) {
    c.local = pose.transform;
    owner->parts.push_back(&c);
    rebuild(*owner);
    return;
  }
  c.local = owner ? pose.transform : btTransform::getIdentity();
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.built.shape.get());
  info.m_startWorldTransform = owner ? base * c.local : pose.transform;
  c.object = std::make_unique<btRigidBody>(info);
  int flags = c.object->getCollisionFlags();
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  c.object->setCollisionFlags(flags);
  c.tag = {owner, &c};
  c.object->setUserPointer(&c.tag);
  m_bullet->world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (owner) {
    // Rides on the body: moved by the world before each step, never put to sleep so it keeps meeting
    // static colliders.
    c.object->forceActivationState(DISABLE_DEACTIVATION);
    owner->riders.push_back(&c);
  } else {
    // Bullet does this by itself for static bodies given to addRigidBody; this one was added as a
    // plain collision object.
    c.object->forceActivationState(ISLAND_SLEEPING);
  }
}

void PhysicsWorld::unplace(ColliderRecord& c) {
  // Drops the pairs kept under this collider's own serial, those of triggers and of static
  // colliders: placed again while still touching, it begins them anew. Contacts of a solid part
  // are kept under its body's serial and stay.
  forget_pairs(c.serial);
  if (!c.placed) return;
  if (c.object) {
    m_bullet->world.removeRigidBody(c.object.get());
    if (c.owner) std::erase(c.owner->riders, &c);
    c.object.reset();
  } else if (c.owner) {
    std::erase(c.owner->parts, &c);
    // The compound has to lose this child before its shape is freed below.
    rebuild(*c.owner);
  }
  c.built = {};
  c.owner = nullptr;
  c.placed = false;
}

// ---- the step ----

void PhysicsWorld::move_riders(BodyRecord& b) {
  if (b.riders.empty()) return;
  btTransform at;
  // push_changes has just put a kinematic body's new pose into the motion state, while the body
  // itself takes it over during the step. Reading the body here would leave its triggers one step
  // behind.
  if (b.kinematic)
    b.motion->getWorldTransform(at);
  else
    at = b.body->getWorldTransform();
  for (ColliderRecord* c : b.riders) c->object->setWorldTransform(at * c->local);
}

// A kinematic body follows its object at every step. A dynamic one leads its object, and is
// overwritten when the object's local pose is no longer the one last synced. Since the local pose
// is compared, moving a parent object does not count as moving the body.
void PhysicsWorld::push_changes() {
  for (auto& rec : m_bodies) {
    BodyRecord& b = *rec;
    apply_settings(b);
    const Transform& t = b.component->transform();
    if (b.kinematic) {
      // Bullet works out a kinematic body's velocity from its last pose and this one, which is
      // what lets a moving platform carry what stands on it.
      b.motion->setWorldTransform(world_pose(t));
    } else if (t.local_position() != b.synced_position || t.local_rotation() != b.synced_rotation) {
      const btTransform at = world_pose(t);
      b.body->setWorldTransform(at);
      b.body->setInterpolationWorldTransform(at);
      b.motion->setWorldTransform(at);
      b.body->activate(true);
      b.synced_position = t.local_position();
      b.synced_rotation = t.local_rotation();
    }
    move_riders(b);
  }
}

void PhysicsWorld::pull_poses() {
  for (auto& rec : m_bodies) {
    BodyRecord& b = *rec;
    // A kinematic body takes its pose from its object, and a sleeping one has not moved.
    if (b.kinematic || !b.body->isActive()) continue;
    const btTransform& at = b.body->getWorldTransform();
    Transform& t = b.component->transform();
    t.set_position_and_rotation(from_bt(at.getOrigin()), from_bt(at.getRotation()));
    // Read back from the transform, not taken from Bullet: going through the parent's pose can
    // round the numbers, and push_changes would take that for a move by code.
    b.synced_position = t.local_position();
    b.synced_rotation = t.local_rotation();
  }
}

void PhysicsWorld::sync_colliders() {
  std::vector<ColliderRecord*> switched;
  ParentMatrix parent;
  for (auto& rec : m_colliders) {
    ColliderRecord& c = *rec;
    if (!c.placed) continue;
    if (c.component->is_trigger != c.trigger) {
      switched.push_back(&c);
      continue;
    }
    follow_object(c, parent.of(c.component->game_object(), c.owner ? &c.owner->component->game_object() : nullptr));
  }
  // A collider turned trigger or solid is another kind of thing for its body and its pairs: placed anew.
  for (ColliderRecord* c : switched) {
    unplace(*c);
    place(*c);
  }
}

void PhysicsWorld::follow_object(ColliderRecord& c, const glm::mat4& m) {
  // An exact comparison, so a collider that kept its place relative to its body, or to the world
  // without one, costs no more than this.
  if (m == c.placed_matrix) return;
  const GameObject& object = c.component->game_object();
  // Stored before the shape is built, so a scale that cannot be built is logged when it appears
  // and not at every step after it.
  c.placed_matrix = m;
  // Measured from the body's object, not from its pose in Bullet: sync_colliders runs before
  // push_changes, so a body moved by code is still at its old pose there, and the difference would
  // show up as a shift of the collider.
  const btTransform base = c.owner ? world_pose(c.owner->component->transform()) : btTransform::getIdentity();
  const PlacedPose pose = pose_relative_to(base, *c.component);
  c.local = c.owner ? pose.transform : btTransform::getIdentity();
  const bool rescaled = pose.scale != c.built_scale;
  if (rescaled) {
    try {
      c.built = c.component->build_shape(pose.scale, c.owner != nullptr);
    } catch (const std::exception& e) {
      log::error("{}: {}: {}; the collider keeps its former size", object.path(), c.component->class_name(), e.what());
      return;
    }
    c.built_scale = pose.scale;
  }
  btBroadphaseProxy* proxy = nullptr;
  if (c.object) {
    proxy = c.object->getBroadphaseHandle();
  } else if (c.owner) {
    proxy = c.owner->body->getBroadphaseHandle();
  }
  // The proxy still has the bounds of the old place here, so bodies resting on the collider wake
  // and can fall. The call at the end, after the bounds are updated, wakes those at the new place.
  if (!c.owner && proxy) wake_bodies_in(proxy->m_aabbMin, proxy->m_aabbMax);
  if (c.object) {
    if (rescaled) {
      c.object->setCollisionShape(c.built.shape.get());
      // The contact caches still hold the old shape; the begun pairs wait out the gap.
      if (proxy) m_bullet->world.getPairCache()->cleanProxyFromPairs(proxy, m_bullet->world.getDispatcher());
    }
    // A rider takes its place from its body before the step.
    if (!c.owner) c.object->setWorldTransform(pose.transform);
    if (proxy) m_bullet->world.updateSingleAabb(c.object.get());
  } else if (c.owner) {
    BodyRecord& owner = *c.owner;
    // A part's index in `parts` is its child index in the compound, so a collider that has merely
    // moved is updated in place. A new shape needs the whole compound rebuilt, with its inertia.
    const auto at = std::find(owner.parts.begin(), owner.parts.end(), &c);
    if (rescaled || at == owner.parts.end()) {
      rebuild(owner);
    } else {
      owner.compound->updateChildTransform(static_cast<int>(at - owner.parts.begin()), c.local, true);
      if (owner.in_world) m_bullet->world.updateSingleAabb(owner.body.get());
    }
    if (!owner.kinematic) owner.body->activate(true);
  }
  if (!c.owner && c.object) wake_bodies_in(proxy->m_aabbMin, proxy->m_aabbMax);
}

void PhysicsWorld::wake_bodies_in(const btVector3& lo, const btVector3& hi) {
  WakeBodiesInBox wake;
  m_bullet->world.getBroadphase()->aabbTest(lo, hi, wake);
}

// Colliders come first, as one that was switched or rescaled may rebuild a body's compound.
// Contacts are handled after the poses are pulled, so hooks find the objects where the step left
// them. With dt at 0 nothing runs, so begun pairs do not age either.
void PhysicsWorld::fixed_step(double dt) {
  if (dt <= 0) return;
  sync_colliders();
  push_changes();
  // No sub-steps: exactly one step of dt, and motion states that match the bodies afterwards.
  m_bullet->world.stepSimulation(static_cast<btScalar>(dt), 0);
  pull_poses();
  find_contacts();
}

// Touches hold raw record pointers, good until the first hook runs; dispatch_begins therefore
// turns them into handles before it calls any.
void PhysicsWorld::find_contacts() {
  collect_touches();
  diff_pairs();
  dispatch_begins();
}

// Names the pair a contact point belongs to. Triggers are told apart by collider, solids by body
// where there is one, so a car resting on the ground with two parts is one pair. The lower serial
// goes first, so the key does not depend on the order in which Bullet names the two: body 5 on
// static collider 2 is {2, 5} either way.
std::optional<PhysicsWorld::Touch> PhysicsWorld::touch_at(const ObjectTag& t0, const ObjectTag& t1,
                                                          const btManifoldPoint& pt) {
  ColliderRecord* c0 = part_of(t0, pt.m_index0);
  ColliderRecord* c1 = part_of(t1, pt.m_index1);
  if (!c0 || !c1) return std::nullopt;
  Touch touch;
  // Points up to k_contact_slop apart get this far. One with a gap keeps a begun pair alive, but
  // cannot begin a pair by itself.
  touch.touching = pt.getDistance() <= 0;
  if (c0->trigger || c1->trigger) {
    if (c1->serial < c0->serial) std::swap(c0, c1);
    touch.key = {c0->serial, c1->serial, ContactKind::Trigger};
  } else {
    if (!(c0->owner && !c0->owner->kinematic) && !(c1->owner && !c1->owner->kinematic)) return std::nullopt;
    std::uint64_t s0 = c0->owner ? c0->owner->serial : c0->serial;
    std::uint64_t s1 = c1->owner ? c1->owner->serial : c1->serial;
    if (s1 < s0) {
      std::swap(c0, c1);
      std::swap(s0, s1);
    }
    touch.key = {s0, s1, ContactKind::Collision};
  }
  touch.a = c0;
  touch.b = c1;
  return touch;
}

void PhysicsWorld::collect_touches() {
  m_touches.clear();
  btDispatcher& dispatcher = *m_bullet->world.getDispatcher();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const auto* t0 = static_cast<const ObjectTag*>(m->getBody0()->getUserPointer());
    const auto* t1 = static_cast<const ObjectTag*>(m->getBody1()->getUserPointer());
    if (!t0 || !t1) continue;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() > k_contact_slop) continue;
      const std::optional<Touch> touch = touch_at(*t0, *t1, pt);
      if (!touch) continue;
      // Points of one manifold usually name the same colliders: keep one touch for them.
      if (!m_touches.empty()) {
        Touch& last = m_touches.back();
        if (last.key == touch->key && last.a == touch->a && last.b == touch->b) {
          last.touching = last.touching || touch->touching;
          continue;
        }
      }
      m_touches.push_back(*touch);
    }
  }
  // diff_pairs needs the touches of one pair side by side and the pairs in key order. The serials
  // after the key make the order of the hooks independent of the order of Bullet's manifolds.
  std::sort(m_touches.begin(), m_touches.end(), [](const Touch& x, const Touch& y) {
    if (x.key != y.key) return x.key < y.key;
    if (x.a->serial != y.a->serial) return x.a->serial < y.a->serial;
    if (x.b->serial != y.b->serial) return x.b->serial < y.b->serial;
    return x.touching > y.touching;
  });
}

// Merges two lists sorted by key, this step's touches and the pairs begun before. With pairs A and
// C begun and B and C touching now, A is carried as missed, B begins and C goes on with its count
// back at 0. Each pair is appended in key order, so the result is sorted for the next step.
void PhysicsWorld::diff_pairs() {
  m_next_pairs.clear();
  m_begins.clear();
  std::size_t old = 0;
  auto carry_missed = [&](const PairState& p) {
    // A pair outlives k_contact_grace_steps missed steps in a row and ends at the next one, so a
    // short bounce does not raise its hooks again.
    if (p.missed < k_contact_grace_steps) m_next_pairs.push_back({p.key, p.missed + 1});
  };
  for (std::size_t first = 0; first < m_touches.size();) {
    // The touches of one pair stand together (one per pair of colliders when two bodies meet at several parts).
    const PairKey& key = m_touches[first].key;
    std::size_t last = first;
    bool touching = false;
    for (; last < m_touches.size() && m_touches[last].key == key; ++last)
      touching = touching || m_touches[last].touching;
    while (old < m_pairs.size() && m_pairs[old].key < key) carry_missed(m_pairs[old++]);
    const bool was = old < m_pairs.size() && m_pairs[old].key == key;
    if (was) {
      m_next_pairs.push_back({key, 0});
      ++old;
    } else if (touching) {
      m_next_pairs.push_back({key, 0});
      m_begins.push_back({first, last});
    }
    first = last;
  }
  while (old < m_pairs.size()) carry_missed(m_pairs[old++]);
  // Swapping keeps the memory of both lists for the next step.
  std::swap(m_pairs, m_next_pairs);
}

// Both sides collect their colliders' objects and then the object of their body as receivers. When
// the bumper of a car hits a wall, bumper and car are both told of the wall, while the wall is
// told of the car. For a trigger the wall's place is told of the bumper, the object of the
// collider that entered.
PhysicsWorld::Begin PhysicsWorld::begin_of(const TouchRange& range) const {
  Begin begin;
  const Touch& head = m_touches[range.first];
  begin.kind = head.key.kind;
  const ColliderRecord* lead[2] = {head.a, head.b};
  for (std::size_t i = range.first; i < range.last; ++i) {
    const ColliderRecord* side_colliders[2] = {m_touches[i].a, m_touches[i].b};
    for (int s = 0; s < 2; ++s) {
      begin.colliders[s].emplace_back(side_colliders[s]->component);
      add_unique(begin.receivers[s], &side_colliders[s]->component->game_object());
    }
  }
  for (int s = 0; s < 2; ++s) {
    if (const BodyRecord* owner = lead[s]->owner) {
      begin.bodies[s] = Ref<RigidBody>(owner->component);
      add_unique(begin.receivers[s], &owner->component->game_object());
    }
  }
  for (int s = 0; s < 2; ++s) {
    const ColliderRecord* other = lead[1 - s];
    if (begin.kind == ContactKind::Trigger || !other->owner)
      begin.told[s] = &other->component->game_object();
    else
      begin.told[s] = &other->owner->component->game_object();
  }
  return begin;
}

void PhysicsWorld::dispatch_begins() {
  if (m_begins.empty()) return;
  // Everything the hooks need is taken now, as handles: a hook may switch off or remove any of it.
  std::vector<Begin> begins;
  begins.reserve(m_begins.size());
  for (const TouchRange& range : m_begins) begins.push_back(begin_of(range));
  m_begins.clear();
  // Several pairs can tell one receiver of the same other object in one step (two colliders of a car entering
  // one zone): it hears the first that is still on when its turn comes, and none after it.
  Heard heard;
  for (Begin& b : begins) dispatch(b, heard);
}

// One live collider is enough for a side, so a car that loses one of two touching parts is still
// there. had_body tells a side whose body has since gone, which ends the begin, from one that had
// none to start with.
bool PhysicsWorld::Begin::still_on() const {
  for (int s = 0; s < 2; ++s) {
    if (std::none_of(colliders[s].begin(), colliders[s].end(), collider_live)) return false;
    if (had_body[s] && !(bodies[s] && bodies[s]->in_world() && bodies[s]->is_active_and_enabled())) return false;
  }
  return true;
}

void PhysicsWorld::dispatch(Begin& begin, Heard& heard) {
  for (int s = 0; s < 2; ++s) begin.had_body[s] = begin.bodies[s] != nullptr;
  for (int s = 0; s < 2; ++s) {
    for (const auto& receiver : begin.receivers[s]) {
      // Asked again before each receiver, because the hook just run may have switched one side
      // off; the receivers left then hear nothing of this begin.
      if (!begin.still_on()) return;
      GameObject* r = receiver.get();
      GameObject* other = begin.told[s].get();
      if (!r || !other || !r->engine()) continue;
      const HeardBegin key{r, other, begin.kind};
      if (std::find(heard.begin(), heard.end(), key) != heard.end()) continue;
      heard.push_back(key);
      r->engine()->dispatch_contact(begin.kind, *r, *other);
    }
  }
}

// Erasing keeps the remaining pairs in key order, as diff_pairs needs. A dropped pair that still
// touches at the next step begins again.
void PhysicsWorld::forget_pairs(std::uint64_t serial) {
  std::erase_if(m_pairs, [&](const PairState& p) { return p.key.lo == serial || p.key.hi == serial; });
}

// ---- queries and scripted moves ----

namespace {
// The closest hit of a ray or sweep that is not a trigger, and which child of a compound it was (for a compound
// the child index arrives as the triangle index).
template <class Closest, class Result>
struct ClosestSolid final : Closest {
  using Closest::Closest;
  int child = -1;

  // Triggers are refused before their shape is tested, so a ray or sweep goes on to the solid
  // behind them.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!Closest::needsCollision(proxy)) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
    return tag && !is_trigger(*tag);
  }
  // Bullet passes on hits no farther than the best so far, so the child written last belongs to
  // the closest hit.
  btScalar addSingleResult(Result& r, bool normal_in_world) override {
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return Closest::addSingleResult(r, normal_in_world);
  }
};
using ClosestSolidHit = ClosestSolid<btCollisionWorld::ClosestRayResultCallback, btCollisionWorld::LocalRayResult>;
using ClosestSolidSweep =
    ClosestSolid<btCollisionWorld::ClosestConvexResultCallback, btCollisionWorld::LocalConvexResult>;
}  // namespace

// The direction may have any length: (0, 0, 2) and (0, 0, 5) give the same ray. The negated
// comparisons turn down not-a-number as well as zero. The hit comes as a fraction of the ray, so
// 0.25 with a max_distance of 40 is a distance of 10.
std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance) const {
  const float length = glm::length(direction);
  if (!(length > 1e-9f) || !(max_distance > 0) || !std::isfinite(max_distance)) return std::nullopt;
  const Vec3 to = origin + direction / length * max_distance;
  ClosestSolidHit hit(to_bt(origin), to_bt(to));
  // The default ray test is noisy on very large boxes (a ground of hundreds of metres); the convex-cast test
  // is exact there.
  hit.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  m_bullet->world.rayTest(to_bt(origin), to_bt(to), hit);
  if (!hit.hasHit() || !hit.m_collisionObject) return std::nullopt;
  const auto* tag = static_cast<const ObjectTag*>(hit.m_collisionObject->getUserPointer());
  ColliderRecord* c = tag ? part_of(*tag, hit.child) : nullptr;
  if (!c) return std::nullopt;
  RayHit out = hit_on(*c);
  out.point = from_bt(hit.m_hitPointWorld);
  out.normal = glm::normalize(from_bt(hit.m_hitNormalWorld));
  out.distance = hit.m_closestHitFraction * max_distance;
  return out;
}

namespace {
// A given yaw replaces the whole world rotation, pitch and roll included; without one the object
// keeps the rotation it has.
void place_by_hand(GameObject& object, const Vec3& position, std::optional<float> yaw_degrees) {
  if (yaw_degrees) object.transform().set_rotation(glm::angleAxis(glm::radians(*yaw_degrees), k_up));
  object.transform().set_position(position);
}
}  // namespace

namespace {
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
  bool solid_only = false;
  std::vector<ColliderRecord*> met;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* tag = o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
    return tag && !(solid_only && is_trigger(*tag));
  }
  btScalar addSingleResult(btManifoldPoint& pt, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points where the shapes are near each other but apart.
    if (pt.getDistance() > 0) return 0;
    // The query box is one side; the other names the collider (a compound's child by its index).
    const bool first_is_query = w0->getCollisionObject()->getUserPointer() == nullptr;
    const btCollisionObject* other = first_is_query ? w1->getCollisionObject() : w0->getCollisionObject();
    const auto* tag = static_cast<const ObjectTag*>(other->getUserPointer());
    if (ColliderRecord* c = tag ? part_of(*tag, first_is_query ? index1 : index0) : nullptr)
      if (std::find(met.begin(), met.end(), c) == met.end()) met.push_back(c);
    return 0;
  }
};


}  // namespace

std::vector<OverlapHit> PhysicsWorld::overlap_box(const Vec3& center, const Vec3& half_extents, const Quat& rotation,
                                                  bool solid_only) const {
  std::vector<OverlapHit> out;
  if (!(half_extents.x > 0 && half_extents.y > 0 && half_extents.z > 0)) return out;
  btBoxShape shape(to_bt(half_extents));
  // Left without a user pointer, which is how OverlapCollector tells the query box from the
  // objects in the world.
  btCollisionObject query;
  query.setCollisionShape(&shape);
  query.setWorldTransform(btTransform(to_bt(glm::normalize(rotation)), to_bt(center)));
  OverlapCollector collect;
  collect.solid_only = solid_only;
  m_bullet->world.contactTest(&query, collect);
  // By serial, the order of joining, so the answer does not depend on the order in which Bullet
  // finds them.
  std::sort(collect.met.begin(), collect.met.end(),
            [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; });
  for (ColliderRecord* c : collect.met) {
    const RayHit h = hit_on(*c);
    out.push_back({h.object, h.collider, h.body});
  }
  return out;
}

// Sweeps the box along the route leg by leg and stops at the first leg that hits something solid.
// A route of fewer than two points has no leg and meets nothing.
std::optional<RayHit> PhysicsWorld::sweep_box(const std::vector<Vec3>& route, const Vec3& half_extents) const {
  if (!(half_extents.x > 0 && half_extents.y > 0 && half_extents.z > 0)) return std::nullopt;
  btBoxShape shape(to_bt(half_extents));
  float travelled = 0;
  for (std::size_t i = 1; i < route.size(); ++i) {
    const Vec3 from = route[i - 1], to = route[i];
    const float length = glm::length(to - from);
    if (!(length > 1e-6f)) continue;
    const Vec3 flat(to.x - from.x, 0, to.z - from.z);
    // Turns the box's z axis along the leg as seen from above: a leg towards +x gives atan2(1, 0),
    // a quarter turn. A vertical leg has no heading and uses yaw 0.
    const float yaw = glm::length(flat) > 1e-6f ? std::atan2(flat.x, flat.z) : 0.0f;
    const btQuaternion facing = to_bt(glm::angleAxis(yaw, k_up));
    ClosestSolidSweep hit(to_bt(from), to_bt(to));
    m_bullet->world.convexSweepTest(&shape, btTransform(facing, to_bt(from)), btTransform(facing, to_bt(to)), hit);
    if (hit.hasHit() && hit.m_hitCollisionObject) {
      const auto* tag = static_cast<const ObjectTag*>(hit.m_hitCollisionObject->getUserPointer());
      if (ColliderRecord* c = tag ? part_of(*tag, hit.child) : nullptr) {
        RayHit out = hit_on(*c);
        out.point = from_bt(hit.m_hitPointWorld);
        out.normal = glm::normalize(from_bt(hit.m_hitNormalWorld));
        // Measured along the route: a hit halfway through a leg of 4 that follows a leg of 3 gives
        // 3 + 0.5 * 4 = 5.
        out.distance = travelled + hit.m_closestHitFraction * length;
        return out;
      }
    }
    travelled += length;
  }
  return std::nullopt;
}

// The object moves first, because the body and the colliders take their new poses from it. The
// jump is counted even when the body is not in the world.
void PhysicsWorld::teleport(GameObject& object, const Vec3& position, std::optional<float> yaw_degrees) {
  place_by_hand(object, position, yaw_degrees);
  RigidBody* r = object.get_component<RigidBody>();
  if (r) r->m_teleports++;
  if (r && r->m_record && r->m_world == this) stop_body_at_its_object(*r->m_record);
  reposition_colliders_under(object);
}

// The pose goes to the body, its interpolation transform and its motion state alike, as one left
// behind would bring the old place back. With the synced pose renewed, the next push_changes does
// not see a second move. Updating the body's bounds now lets a query made before the next step
// find it at the new place.
void PhysicsWorld::stop_body_at_its_object(BodyRecord& b) {
  const Transform& t = b.component->transform();
  const btTransform at = world_pose(t);
  b.body->setWorldTransform(at);
  b.body->setInterpolationWorldTransform(at);
  b.motion->setWorldTransform(at);
  b.body->setLinearVelocity(btVector3(0, 0, 0));
  b.body->setAngularVelocity(btVector3(0, 0, 0));
  b.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  b.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  b.body->clearForces();
  if (!b.kinematic) b.body->activate(true);
  b.synced_position = t.local_position();
  b.synced_rotation = t.local_rotation();
  move_riders(b);
  if (b.in_world) m_bullet->world.updateSingleAabb(b.body.get());
}

// Does for one subtree at once what sync_colliders does at each step. A collider that moved along
// with its body has an unchanged matrix and drops out at the top of follow_object.
void PhysicsWorld::reposition_colliders_under(GameObject& moved) {
  auto walk = [&](auto& self, GameObject& o) -> void {
    for (const auto& comp : o.components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      if (!c || !c->m_record || c->m_world != this || !c->m_record->placed) continue;
      ColliderRecord& rec = *c->m_record;
      follow_object(rec, matrix_below(o, rec.owner ? &rec.owner->component->game_object() : nullptr));
    }
    for (const auto& child : o.children()) self(self, *child);
  };
  walk(walk, moved);
}

// Works without a physics world too: the object is placed, and its body component counts the jump
// just the same.
void teleport(GameObject& object, const Vec3& position, std::optional<float> yaw_degrees) {
  if (PhysicsWorld* w = PhysicsWorld::of(object)) {
    w->teleport(object, position, yaw_degrees);
    return;
  }
  place_by_hand(object, position, yaw_degrees);
  if (RigidBody* r = object.get_component<RigidBody>()) {
    r->m_teleports++;
    r->set_velocity_zero();
  }
}

// An empty answer means nothing stands in the way. An object without colliders passes; the check
// for an empty list is needed because none_of is true for one.
std::string PhysicsWorld::why_no_begin(const GameObject& a, const GameObject& b) {
  for (const GameObject* o : {&a, &b}) {
    if (!o->active_in_hierarchy()) return "'" + o->path() + "' is switched off";
    const std::vector<Collider*> colliders = o->get_components<Collider>();
    if (!colliders.empty() &&
        std::none_of(colliders.begin(), colliders.end(), [](const Collider* c) { return c->is_active_and_enabled(); }))
      return "the colliders of '" + o->path() + "' are switched off";
  }
  return {};
}

// Raises the hooks by hand, without a touch, for each object and for the object of the nearest
// joined body at or above it. m_pairs is not changed, so a real contact between the two still
// begins on its own. Each side is told of the very object passed in, not of its body's.
std::string PhysicsWorld::raise_begin(ContactKind kind, GameObject& a, GameObject& b) {
  if (std::string why = why_no_begin(a, b); !why.empty()) return why;
  PhysicsWorld* w = of(a);
  auto receivers = [&](GameObject& o) {
    std::vector<Ref<GameObject>> list{Ref<GameObject>(&o)};
    if (!w) return list;
    for (const GameObject* up = &o; up; up = up->parent()) {
      RigidBody* rb = up->get_component<RigidBody>();
      if (rb && rb->m_record && rb->m_world == w && rb->is_active_and_enabled()) {
        add_unique(list, &rb->game_object());
        break;
      }
    }
    return list;
  };
  const std::vector<Ref<GameObject>> sides[2] = {receivers(a), receivers(b)};
  const Ref<GameObject> told[2] = {Ref<GameObject>(&b), Ref<GameObject>(&a)};
  for (int s = 0; s < 2; ++s) {
    for (const auto& r : sides[s]) {
      GameObject* receiver = r.get();
      GameObject* other = told[s].get();
      // A hook that ran earlier in this loop may have removed either object.
      if (!receiver || !other) continue;
      if (Engine* e = receiver->engine()) e->dispatch_contact(kind, *receiver, *other);
    }
  }
  return {};
}

}  // namespace lp
