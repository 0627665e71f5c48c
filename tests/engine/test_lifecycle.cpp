// Behaviour hooks, the order of one frame, the game clock, lookups and copies of object trees.

#include <cmath>
#include <limits>

#include "tests/engine/core_test_support.hpp"

namespace lp::test {
namespace {

using Lines = std::vector<std::string>;

// Adds nothing to the base fixture. Each test starts with its own m_engine and an empty journal,
// so whole-journal comparisons can be exact.
class LifecycleTest : public EngineTest {};

// ---- hooks ----

TEST_F(LifecycleTest, HooksOfAnObjectThatJoinsTheWorldThenLivesAndDies) {
  // The recorder is attached while the object is still detached, so create and enable run inside
  // add_root with the label already set, before any frame.
  GameObject& o = object_with_recorder("Lift", "a");
  EXPECT_EQ(journal(), (Lines{"a.create", "a.enable"}));
  // Without the GUI pass no "a.gui" lines appear, which keeps the exact list below to the hooks
  // under test.
  m_engine.set_gui_pass(false);
  // A frame of 0.02 s is exactly one physics step long, so each of the two frames writes one
  // "a.fixed". Only the first also writes "a.start".
  frames(2, 0.02);
  m_engine.destroy(o);
  EXPECT_EQ(journal_of("a.destroy").size(), 0u) << "destroy waits for the end of the frame";
  m_engine.frame(0.02);
  EXPECT_EQ(journal(), (Lines{"a.create", "a.enable", "a.start", "a.fixed", "a.update", "a.late", "a.fixed",
                              "a.update", "a.late", "a.disable", "a.destroy"}))
      << "an object destroyed before the frame gets no more frame hooks";
  EXPECT_EQ(m_engine.roots().size(), 0u);
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNeitherSwitchedOnNorStarted) {
  auto object = std::make_unique<GameObject>("Gate");
  // The component is switched off before its object joins the world. Creation depends on the
  // object being active, not on the component's own switch, so "a.create" is still written.
  recorder(*object, "a").set_enabled(false);
  GameObject& o = m_engine.add_root(std::move(object));
  frames(3);
  EXPECT_EQ(journal(), (Lines{"a.create"}));
  m_engine.destroy(o);
  m_engine.frame(1.0 / 60);
  EXPECT_EQ(journal(), (Lines{"a.create", "a.destroy"})) << "switched off already: no second on_disable";
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
  auto object = std::make_unique<GameObject>("Barrier");
  recorder(*object, "a");
  // With the whole object off, even create is held back. Activation later writes create and enable
  // inside the set_active call, while start still waits for the next frame.
  object->set_active(false);
  GameObject& o = m_engine.add_root(std::move(object));
  frames(2);
  EXPECT_TRUE(journal().empty());
  o.set_active(true);
  EXPECT_EQ(journal(), (Lines{"a.create", "a.enable"}));
  m_engine.frame(1.0 / 60);
  EXPECT_EQ(journal_of("a.start").size(), 1u);
}

TEST_F(LifecycleTest, BehaviourSwitchedOnDuringAFrameStartsAtTheTopOfTheNext) {
  // Only the component is switched off here, after it was created and enabled on joining, which
  // accounts for the first three lines expected of b.
  auto& late_comer = *object_with_recorder("Late", "b").get_component<TestRecorder>();
  late_comer.set_enabled(false);
  object_with_recorder("Driver", "a").get_component<TestRecorder>()->actions["update"] = [&](TestRecorder& self) {
    late_comer.set_enabled(true);
    // note() runs a copy of the action, so erasing the map entry does not destroy the closure that
    // is still executing.
    self.actions.erase("update");
  };
  m_engine.set_gui_pass(false);
  m_engine.frame(1.0 / 60);  // frame 1: a starts and switches b on during its update
  Lines b_frame1 = journal_of("b.");
  // b is on again before the late phase of frame 1 runs, yet no "b.late" is written: a behaviour
  // that has not started is passed over by every frame hook.
  EXPECT_EQ(b_frame1, (Lines{"b.create", "b.enable", "b.disable", "b.enable"})) << "no frame hook before start";
  journal().clear();
  // The first frame adds about 0.0167 s, too little for a 0.02 s step. The second brings the sum
  // to about 0.0333 s, so one step runs here and "b.fixed" is expected.
  m_engine.frame(1.0 / 60);
  EXPECT_EQ(journal_of("b."), (Lines{"b.start", "b.fixed", "b.update", "b.late"}));
  EXPECT_EQ(journal().front(), "b.start") << "start comes before every other hook of the frame";
}

TEST_F(LifecycleTest, SwitchingOffAndOnAgainNeverCreatesOrStartsTwice) {
  GameObject& parent = object_with_recorder("Floor", "p");
  GameObject& child = object_with_recorder("Car", "c", &parent);
  GameObject& off_child = object_with_recorder("Parked", "x", &parent);
  // This object's own flag stays off while its parent is toggled, so no "x" line may appear in the
  // comparisons below.
  off_child.set_active(false);
  m_engine.set_gui_pass(false);
  m_engine.frame(0.001);  // frames too short for a physics step
  // The create, enable and start lines are dropped here, so a second create or start would show up
  // as an extra line in the lists that follow.
  journal().clear();

  // The disable hooks run inside the call, parent before child. The child's own flag is untouched:
  // it is off only through its parent.
  parent.set_active(false);
  EXPECT_EQ(journal(), (Lines{"p.disable", "c.disable"}));
  EXPECT_FALSE(child.active_in_hierarchy());
  EXPECT_FALSE(child.get_component<TestRecorder>()->is_active_and_enabled());
  m_engine.frame(0.001);
  EXPECT_EQ(journal().size(), 2u) << "no frame hooks while the parent is off";

  parent.set_active(true);
  m_engine.frame(0.001);
  // The journal was not cleared in between, so the two disable lines still lead the list. Each
  // phase finishes for the whole tree before the next begins, hence both updates come before both
  // late hooks.
  EXPECT_EQ(journal(), (Lines{"p.disable", "c.disable", "p.enable", "c.enable", "p.update", "c.update", "p.late",
                              "c.late"}))
      << "an inactive child stays off and uncreated when its parent comes back";

  journal().clear();
  auto& b = *child.get_component<TestRecorder>();
  // Off and on in a row are not merged into nothing: both hooks are written, although the state
  // ends where it began.
  b.set_enabled(false);
  b.set_enabled(true);
  m_engine.frame(0.001);
  EXPECT_EQ(journal_of("c."), (Lines{"c.disable", "c.enable", "c.update", "c.late"}));
}

TEST_F(LifecycleTest, SwitchedOnAndOffBeforeTheFrameStartsOnlyWhenFinallyOn) {
  // recorder() sets the label only after add_component returns, so hooks run inside that call
  // would carry the default label "r". The test therefore counts only start lines.
  auto& b = recorder(m_engine.create_object("Door"), "a");
  b.set_enabled(false);
  // This frame passes while b is off and must not use up its start. The single "a.start" belongs
  // to the next frame, the first one in which b is on.
  m_engine.frame(0.01);
  b.set_enabled(true);
  frames(1, 0.01);
  b.set_enabled(false);
  frames(1, 0.01);
  EXPECT_EQ(journal_of("a.start").size(), 1u);
  journal().clear();
  b.set_enabled(true);
  m_engine.frame(0.01);
  EXPECT_TRUE(journal_of("a.start").empty());
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObjectInPlace) {
  GameObject& o = m_engine.create_object("Pillar");
  auto& a = recorder(o, "a");
  auto& b = recorder(o, "b");
  m_engine.frame(0.001);
  journal().clear();
  // Two effects at different times: lookups skip the component at once, so get_component moves on
  // to b, but its disable and destroy hooks wait until after the late phase.
  m_engine.destroy(a);
  EXPECT_EQ(o.get_component<TestRecorder>(), &b) << "a destroyed component is no longer found";
  m_engine.set_gui_pass(false);
  m_engine.frame(0.001);
  EXPECT_EQ(journal(), (Lines{"b.update", "b.late", "a.disable", "a.destroy"}));
  EXPECT_EQ(o.components().size(), 1u);
}

// ---- the order of one frame ----

class OrderSource final : public SceneSource {
 public:
  // The scene name is ignored, so any load yields the same single object. The label is set while
  // the object is detached, so its create line already reads "n.create".
  void build(std::string_view, std::vector<std::unique_ptr<GameObject>>& roots, std::vector<std::string>&) override {
    auto o = std::make_unique<GameObject>("Next");
    o->add_component<TestRecorder>()->label = "n";
    roots.push_back(std::move(o));
  }
};

TEST_F(LifecycleTest, OneFrameRunsItsPhasesInTheWrittenOrder) {
  OrderSource source;
  m_engine.scenes().set_build_list({"First", "Second"});
  // The scene list receives a plain pointer, so source must outlive the load that happens inside
  // the first frame.
  m_engine.scenes().set_source(&source);
  TestStepSystem& system = m_engine.add_system<TestStepSystem>();

  GameObject& a_object = object_with_recorder("A", "a");
  GameObject& b_object = object_with_recorder("B", "b");
  auto& a = *a_object.get_component<TestRecorder>();
  auto& b = *b_object.get_component<TestRecorder>();
  // One dispatch reaches only the first object given: a records "trigger:B" and b records nothing.
  // The call runs inside the step, so its line follows "system.step".
  system.during_step = [&] { m_engine.dispatch_contact(ContactKind::Trigger, a_object, b_object); };
  // This action runs right after "a.start" is written. Its two notes show that queued input has
  // been applied and the clock has taken this frame's delta before the start hooks run.
  a.actions["start"] = [&](TestRecorder& self) {
    if (m_engine.input().key_down(Key::Space)) self.note("space-down");
    if (m_engine.clock().frame_count() == 1 && m_engine.clock().time() == 0.02) self.note("clock-ticked");
  };
  // Both requests are made while the GUI phase is still walking the objects, including the one
  // being destroyed. Both are held until the phase is over, the destroy first and then the load.
  b.actions["gui"] = [&](TestRecorder& self) {
    m_engine.destroy(self.game_object());
    m_engine.scenes().load("Second");
  };
  m_engine.input().queue_key(Key::Space, true);
  // The lambda captures nothing on purpose. A coroutine keeps its parameters but not the closure,
  // and this closure is a temporary that dies at the end of the statement, so a captured reference
  // would dangle on resuming.
  a.start_routine([](TestRecorder& self) -> Routine {
    co_await next_frame();
    self.note("routine");
  }(a));
  // A delay of 0 does not call Ping inside invoke. It joins the queue that is served after the
  // update hooks.
  a.invoke("Ping", 0);
  journal().clear();

  m_engine.frame(0.02);
  EXPECT_EQ(journal(), (Lines{"a.start", "a.space-down", "a.clock-ticked", "b.start",  // start hooks
                              "a.fixed", "b.fixed", "system.step", "a.trigger:B",        // one physics step
                              "a.update", "b.update",                                    // frame hooks
                              "a.routine", "a.Ping",                                     // one queue, by due time
                              "a.late", "b.late", "a.gui", "b.gui",                      // late, GUI
                              "b.disable", "b.destroy",                                  // end-of-frame destroys
                              "a.disable", "a.destroy", "n.create", "n.enable"}))        // the scene load
      << "objects of the old scene go before the new scene's are created";
  EXPECT_EQ(m_engine.scenes().current_name(), "Second");
  // The step callback refers to a_object and b_object, which the scene load has destroyed. The
  // next 0.02 s frame would run a step and dispatch a contact between dead objects, so the system
  // has to go first.
  m_engine.remove_system<TestStepSystem>();
  journal().clear();
  m_engine.frame(0.02);
  EXPECT_EQ(journal().front(), "n.start");
}

TEST_F(LifecycleTest, HooksOfOnePhaseRunDepthFirstInSceneOrder) {
  // A breadth-first walk would put r2 ahead of c11. Depth first, the whole subtree of R1, down to
  // G121, comes before the next root.
  GameObject& root1 = object_with_recorder("R1", "r1");
  object_with_recorder("C11", "c11", &root1);
  GameObject& c12 = object_with_recorder("C12", "c12", &root1);
  object_with_recorder("G121", "g121", &c12);
  object_with_recorder("R2", "r2");
  m_engine.frame(0.01);
  Lines updates;
  for (const auto& line : journal())
    if (line.ends_with(".update")) updates.push_back(line);
  EXPECT_EQ(updates, (Lines{"r1.update", "c11.update", "c12.update", "g121.update", "r2.update"}));
}

// ---- the clock and the physics step ----

TEST_F(LifecycleTest, ThreeSecondWaitFallsDueOnTheHundredAndEightiethFrame) {
  // 180 frames of 1/60 s make 3 s, but repeated addition of doubles need not give exactly 3. A
  // due-time check without tolerance could slip to frame 181, which both exact comparisons would
  // catch.
  auto& a = recorder(m_engine.create_object("Timer"), "a");
  std::uint64_t routine_frame = 0;
  std::uint64_t call_frame = 0;
  // The engine and the result are passed as parameters, not captured, because the closure is gone
  // when the wait ends. Both referents live until after the last frame.
  a.start_routine([](Engine& e, std::uint64_t& at) -> Routine {
    co_await Behaviour::wait(3.0);
    at = e.clock().frame_count();
  }(m_engine, routine_frame));
  a.actions["Ping"] = [&](TestRecorder&) { call_frame = m_engine.clock().frame_count(); };
  a.invoke("Ping", 3.0);
  // Twenty frames more than needed, so a call that comes late shows its wrong frame number instead
  // of leaving 0.
  frames(200);
  EXPECT_EQ(routine_frame, 180u);
  EXPECT_EQ(call_frame, 180u);
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTime) {
  struct Case {
    double time_scale;
    std::vector<double> deltas;
    int steps;
  };
  // Steps follow the sum of the deltas times the scale: 30 frames of 1/60 s at scale 2 give 1 s,
  // and 1 / 0.02 = 50. A frame of 0.5 s would be 25 steps without the cap. In the last case the
  // extra 1/60 s is shorter than a step, so any further step would have to come from time that
  // should have been dropped.
  const std::vector<Case> cases{
      {1.0, std::vector<double>(60, 1.0 / 60), 50},  // one second of frames: 50 steps of 0.02 s
      {1.0, {0.02, 0.02, 0.02}, 3},
      {2.0, std::vector<double>(30, 1.0 / 60), 50},
      {0.5, std::vector<double>(120, 1.0 / 60), 50},
      {0.0, std::vector<double>(60, 1.0 / 60), 0},
      {1.0, {0.5}, Clock::k_max_fixed_steps},           // a long frame is capped...
      {1.0, {0.5, 1.0 / 60}, Clock::k_max_fixed_steps},  // ...and the rest of its time is dropped
  };
  for (const Case& c : cases) {
    // Each case needs its own engine, since time left over from one case would shift the step
    // count of the next.
    Engine engine;
    auto* b = engine.create_object("Car").add_component<TestRecorder>();
    int steps = 0;
    b->actions["fixed"] = [&](TestRecorder&) {
      ++steps;
      // Inside the fixed hook delta() is the step length, whatever the frame's length or the time
      // scale.
      EXPECT_DOUBLE_EQ(engine.clock().delta(), 0.02);
    };
    // A frame of zero length lets the behaviour start without adding time, so the counted frames
    // begin with nothing accumulated.
    engine.frame(0);  // the start phase
    engine.clock().set_time_scale(c.time_scale);
    for (double dt : c.deltas) engine.frame(dt);
    EXPECT_EQ(steps, c.steps) << "time scale " << c.time_scale << ", " << c.deltas.size() << " frames";
  }
}

TEST_F(LifecycleTest, NoPhysicsStepAtTimeScaleZeroAfterACappedFrame) {
  // A long frame that leaves just under one step of time behind when it hits the cap: that remainder
  // counts as a whole step, and it must not run later while time is stopped.
  Clock clock;
  // begin_frame returns the number of steps due. Once the capped steps are taken from this delta,
  // k_fixed_delta - k_epsilon / 2 is left, which is within k_epsilon of a full step.
  EXPECT_EQ(clock.begin_frame(Clock::k_fixed_delta * (Clock::k_max_fixed_steps + 1) - Clock::k_epsilon / 2),
            Clock::k_max_fixed_steps);
  clock.set_time_scale(0);
  // At scale 0 these calls add no scaled time, so a step could come only from the remainder. The
  // second call shows that it was not merely put off by a frame.
  EXPECT_EQ(clock.begin_frame(1.0 / 60), 0);
  EXPECT_EQ(clock.begin_frame(1.0 / 60), 0);
}

TEST_F(LifecycleTest, TimeScaleStopsScaledTimeFromTheNextFrame) {
  Clock& clock = m_engine.clock();
  auto& a = recorder(m_engine.create_object("Menu"), "a");
  std::vector<double> deltas;
  // Each frame pushes two values, one in update and one in late. The size reaches 3 in the update
  // of frame 2, yet the late hook of that frame still reads 0.25: a new scale leaves the running
  // frame alone. Frame 3 then gives 0 twice.
  a.actions["update"] = [&](TestRecorder&) {
    deltas.push_back(clock.delta());
    if (deltas.size() == 3) clock.set_time_scale(0);  // during frame 2
  };
  a.actions["late"] = [&](TestRecorder&) { deltas.push_back(clock.delta()); };
  frames(3, 0.25);
  EXPECT_EQ(deltas, (std::vector<double>{0.25, 0.25, 0.25, 0.25, 0, 0}));
  EXPECT_DOUBLE_EQ(clock.time(), 0.5);
  EXPECT_DOUBLE_EQ(clock.unscaled_time(), 0.75);
  EXPECT_DOUBLE_EQ(clock.unscaled_delta(), 0.25);
  EXPECT_EQ(clock.frame_count(), 3u);
}

// ---- lookups ----

TEST_F(LifecycleTest, LookupsSeeActiveObjectsFirstInSceneOrder) {
  // The tree is Level with an inactive Spot, a Row holding a Spot, and another Spot, followed by a
  // second root named Spot. The inactive one comes first in scene order, so every lookup that
  // returns another Spot has had to skip it.
  GameObject& level = m_engine.create_object("Level");
  GameObject& off = m_engine.create_object("Spot", &level);
  off.set_tag("Parking");
  off.set_active(false);
  GameObject& deep_parent = m_engine.create_object("Row", &level);
  GameObject& deep = m_engine.create_object("Spot", &deep_parent);
  deep.set_tag("Parking");
  GameObject& later = m_engine.create_object("Spot", &level);
  later.set_tag("Parking");
  GameObject& other_root = m_engine.create_object("Spot");
  other_root.set_tag("Parking");

  EXPECT_EQ(m_engine.find("Spot"), &deep) << "depth first: the nested one comes before its parent's sibling";
  EXPECT_EQ(m_engine.find("Level/Row/Spot"), &deep);
  EXPECT_EQ(m_engine.find("Level/Spot"), &later) << "the first active object on that path";
  EXPECT_EQ(m_engine.find("Row/Spot"), nullptr) << "a path starts at a root object";
  EXPECT_EQ(m_engine.find("Nowhere"), nullptr);
  EXPECT_EQ(m_engine.find_with_tag("Parking"), &deep);
  EXPECT_EQ(m_engine.find_all_with_tag("Parking"), (std::vector<GameObject*>{&deep, &later, &other_root}));
  EXPECT_TRUE(m_engine.find_all_with_tag("Nothing").empty());

  // Switching off Row hides the Spot below it although that object's own flag is still on: lookups
  // go by the state in the hierarchy.
  deep_parent.set_active(false);
  EXPECT_EQ(m_engine.find("Spot"), &later);
  EXPECT_EQ(m_engine.find("Level/Row/Spot"), nullptr);
  level.set_active(false);
  EXPECT_EQ(m_engine.find("Spot"), &other_root);
}

TEST_F(LifecycleTest, DestroyedObjectIsNotFoundInTheRestOfTheFrame) {
  GameObject& car = m_engine.create_object("Car");
  car.set_tag("Player");
  GameObject& wheel = m_engine.create_object("Wheel", &car);
  auto& a = recorder(m_engine.create_object("Referee"), "a");
  std::vector<bool> seen;
  a.actions["update"] = [&](TestRecorder& self) {
    // The object leaves memory only at the end of the frame, but lookups by name, path and tag
    // must miss it at once, and its child with it.
    m_engine.destroy(car);
    seen = {m_engine.find("Car") != nullptr, m_engine.find("Wheel") != nullptr,
            m_engine.find("Car/Wheel") != nullptr, m_engine.find_with_tag("Player") != nullptr};
    self.actions.erase("update");
  };
  a.actions["late"] = [&](TestRecorder& self) {
    seen.push_back(m_engine.find("Car") != nullptr);
    self.actions.erase("late");
  };
  (void)wheel;
  m_engine.frame(0.01);
  EXPECT_EQ(seen, (std::vector<bool>{false, false, false, false, false}));
  // Only the referee is left: the car was taken out of the roots when the frame ended.
  EXPECT_EQ(m_engine.roots().size(), 1u);
}

TEST_F(LifecycleTest, ChildByIndexIsNullPastTheEnd) {
  GameObject& entry = m_engine.create_object("Entry");
  GameObject& label = m_engine.create_object("Label", &entry);
  GameObject& lock = m_engine.create_object("Lock", &entry);
  struct Case {
    std::size_t index;
    GameObject* child;
  };
  // The largest index guards against arithmetic such as index + 1, which would wrap to 0 and pass
  // a range check.
  const std::vector<Case> cases{
      {0, &label}, {1, &lock}, {2, nullptr}, {3, nullptr}, {std::numeric_limits<std::size_t>::max(), nullptr}};
  for (const Case& c : cases) EXPECT_EQ(entry.child(c.index), c.child) << c.index;
  // A destroyed child leaves at the end of the frame, and the index past the new end is empty.
  m_engine.destroy(label);
  m_engine.frame(0.01);
  EXPECT_EQ(entry.child_count(), 1u);
  // The remaining child moves down from index 1 to index 0, so an index is not a lasting handle to
  // a child.
  EXPECT_EQ(entry.child(0), &lock);
  EXPECT_EQ(entry.child(1), nullptr);
  const GameObject empty("Slot");
  EXPECT_EQ(empty.child(0), nullptr);
}

// ---- copies ----

TEST_F(LifecycleTest, InstantiateCopiesTheTreeWithFieldsAndInnerReferences) {
  GameObject& outside = m_engine.create_object("Outside");
  GameObject& prefab = m_engine.create_object("Bus");
  prefab.set_tag("Vehicle");
  prefab.transform().set_local_scale({2, 2, 2});
  GameObject& door = m_engine.create_object("Door", &prefab);
  door.set_active(false);
  door.transform().set_local_position({1, 0, 0});
  auto& body = recorder(prefab, "body");
  auto& door_rec = recorder(door, "door");
  door_rec.set_enabled(false);
  body.pings = 7;
  body.buddy = &door;
  body.partner = &door_rec;
  // The three entries cover the cases a copy must tell apart: an object inside the tree, one
  // outside it, and the root of the tree itself.
  body.crowd = {Ref<GameObject>(&door), Ref<GameObject>(&outside), Ref<GameObject>(&prefab)};
  m_engine.frame(0.01);
  journal().clear();

  GameObject* copy = m_engine.instantiate(prefab, {10, 0, 5}, euler_to_quat({0, 90, 0}));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->name(), "Bus");
  EXPECT_EQ(copy->tag(), "Vehicle");
  // The line reads "body.create", not "r.create", so the fields are already copied when the create
  // hook runs.
  EXPECT_EQ(journal(), (Lines{"body.create", "body.enable"})) << "the inactive door copy is not created yet";

  auto* body_copy = copy->get_component<TestRecorder>();
  ASSERT_NE(body_copy, nullptr);
  ASSERT_EQ(copy->child_count(), 1u);
  GameObject* door_copy = copy->child(0);
  EXPECT_FALSE(door_copy->active_self());
  EXPECT_FALSE(door_copy->get_component<TestRecorder>()->enabled());
  EXPECT_EQ(body_copy->pings, 7);
  EXPECT_EQ(body_copy->label, "body");
  EXPECT_EQ(body_copy->buddy.get(), door_copy);
  EXPECT_EQ(body_copy->partner.get(), door_copy->get_component<TestRecorder>());
  EXPECT_EQ(body_copy->crowd.size(), 3u);
  EXPECT_EQ(body_copy->crowd[0].get(), door_copy);
  EXPECT_EQ(body_copy->crowd[1].get(), &outside) << "references out of the tree stay as they are";
  EXPECT_EQ(body_copy->crowd[2].get(), copy);

  // The door's local (1, 0, 0) is doubled to (2, 0, 0), turned 90 degrees about y to (0, 0, -2)
  // and moved by (10, 0, 5), giving (10, 0, 3). The tolerance absorbs the rounding of the
  // rotation.
  const Vec3 p = door_copy->transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4) << "the child keeps its local place, turned and scaled with the copy";
  EXPECT_EQ(copy->transform().local_scale(), Vec3(2, 2, 2));
  EXPECT_EQ(body.buddy.get(), &door) << "the original is untouched";
  EXPECT_EQ(m_engine.find_all_with_tag("Vehicle"), (std::vector<GameObject*>{&prefab, copy}))
      << "a copy is a root created at run time: last in scene order";

  // A copy of a child is a root of its own, placed where it is told.
  door.set_active(true);
  GameObject* door_alone = m_engine.instantiate(door, {0, 1, 0}, Quat(1, 0, 0, 0));
  ASSERT_NE(door_alone, nullptr);
  EXPECT_EQ(door_alone->parent(), nullptr);
  EXPECT_EQ(door_alone->transform().position(), Vec3(0, 1, 0));
  EXPECT_TRUE(door_alone->active_in_hierarchy());
}

}  // namespace
}  // namespace lp::test
