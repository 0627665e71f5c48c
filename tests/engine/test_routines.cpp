// Delayed routines, timed calls and bound calls: when they run, when they end, and how their failures are
// reported without stopping the game.

#include "tests/engine/core_test_support.hpp"

namespace lp::test {
namespace {

using Lines = std::vector<std::string>;

// Gives the tests one recorder on an object named Garage, made on first use, so a test that needs
// only its own objects does not get it.
class RoutineTest : public EngineTest {
 protected:
  TestRecorder& car() {
    if (!m_car) {
      m_car = &recorder(m_engine.create_object("Garage"), "car");
      // Turned off only after the recorder exists, so hooks that ran while it was being added may
      // already be in the journal. The clearing below removes them.
      m_car->record_hooks = false;
    }
    // Each call empties the journal, not just the first, so a test should fetch the recorder once
    // and keep the reference.
    journal().clear();
    return *m_car;
  }
  TestRecorder* m_car = nullptr;
};

// Steps of a routine written into the journal: "car.step0", "car.step1", ...
Routine counted_steps(TestRecorder& self, int steps, double seconds) {
  // The first step is noted as soon as the routine starts and each later one after a wait. With 3
  // steps that wait for frames, step0 comes at the start, step1 and step2 on the next two frames,
  // and "done" on the third.
  for (int i = 0; i < steps; ++i) {
    self.note("step" + std::to_string(i));
    // A negative time selects waiting for the next frame, which does not depend on the time scale.
    // Zero or more waits for that many scaled seconds.
    if (seconds < 0) {
      co_await Behaviour::next_frame();
    } else {
      co_await Behaviour::wait(seconds);
    }
  }
  self.note("done");
}

TEST_F(RoutineTest, RoutineRunsAtOnceToItsFirstWaitThenOnScaledTime) {
  TestRecorder& b = car();
  RoutineHandle h = b.start_routine("Blink");
  EXPECT_EQ(journal(), (Lines{"car.blink-on"})) << "the body up to the first wait runs inside start_routine";
  EXPECT_TRUE(h.running());
  EXPECT_EQ(b.routine_count(), 1u);
  // The wait in Blink ends on the 60th frame, so after 59 only the first line may be there.
  frames(59);
  EXPECT_EQ(journal().size(), 1u);
  frames(1);
  EXPECT_EQ(journal(), (Lines{"car.blink-on", "car.blink-off"}));
  EXPECT_FALSE(h.running());
  EXPECT_EQ(b.routine_count(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsWaitsButNotNextFrame) {
  TestRecorder& b = car();
  b.start_routine(counted_steps(b, 3, -1), "frames");
  // The recorder is passed as a parameter and not captured. The lambda is a temporary that is gone
  // after this statement, so a capture would dangle once the routine resumes, while parameters are
  // stored with the routine itself.
  b.start_routine([](TestRecorder& self) -> Routine {
    co_await Behaviour::wait(0);
    self.note("zero-wait");
  }(b));
  b.start_routine(counted_steps(b, 1, 0.1), "seconds");
  b.invoke("Ping", 0.1);
  // Time stops only after everything has been started, so step0 has already been noted; the next
  // line clears it away.
  m_engine.clock().set_time_scale(0);
  journal().clear();
  frames(1);
  EXPECT_EQ(journal(), (Lines{"car.step1", "car.zero-wait"}));
  // A hundred frames would be far more than the 0.1 s waits need if time were running.
  frames(100);
  EXPECT_EQ(journal(), (Lines{"car.step1", "car.zero-wait", "car.step2", "car.done"}))
      << "waits of seconds and timed calls stand still while time is stopped";
  EXPECT_EQ(b.pings, 0);
  m_engine.clock().set_time_scale(1);
  // Six frames of 1/60 s make up the 0.1 s. The second "done" belongs to the routine that waits in
  // seconds; the first was written while time stood still.
  frames(6);
  EXPECT_EQ(journal_of("car.done").size(), 2u);
  EXPECT_EQ(b.pings, 1);
}

TEST_F(RoutineTest, StoppingOneOrAllRoutines) {
  TestRecorder& b = car();
  RoutineHandle first = b.start_routine(counted_steps(b, 10, -1), "first");
  RoutineHandle second = b.start_routine(counted_steps(b, 10, -1), "second");
  // Both routines have now noted step1, so the single step2 expected below can only come from the
  // one that was not stopped.
  frames(1);
  b.stop_routine(first);
  EXPECT_FALSE(first.running());
  EXPECT_TRUE(second.running());
  EXPECT_EQ(b.routine_count(), 1u);
  journal().clear();
  frames(1);
  EXPECT_EQ(journal(), (Lines{"car.step2"}));
  b.stop_all_routines();
  b.stop_routine(first);  // stopping a stopped routine does nothing
  frames(3);
  // The one line is the step2 from before; three more frames added nothing.
  EXPECT_EQ(journal().size(), 1u);
  EXPECT_EQ(b.routine_count(), 0u);
  EXPECT_EQ(m_engine.scheduler().size(), 0u) << "stopped routines leave the queue by the end of the frame";
}

TEST_F(RoutineTest, DeactivationEndsRoutinesButDisablingTheBehaviourDoesNot) {
  TestRecorder& b = car();
  GameObject& parent = m_engine.create_object("Level");
  // The car is placed under a parent so that the test can deactivate it from above and not
  // directly.
  b.game_object().set_parent(&parent);
  b.start_routine(counted_steps(b, 5, -1), "ticks");
  b.set_enabled(false);
  // The start and these two frames give step0, step1 and step2, the three lines counted below.
  frames(2);
  EXPECT_EQ(journal_of("car.step").size(), 3u) << "a disabled behaviour's routine goes on";
  parent.set_active(false);
  // The count drops to 0 inside set_active, before another frame has run.
  EXPECT_EQ(b.routine_count(), 0u);
  parent.set_active(true);
  b.set_enabled(true);
  frames(5);
  EXPECT_EQ(journal_of("car.step").size(), 3u) << "an ended routine does not come back with its object";
  EXPECT_TRUE(journal_of("car.done").empty());
}

TEST_F(RoutineTest, DestroyingTheObjectEndsItsRoutinesAtOnce) {
  TestRecorder& b = car();
  b.start_routine(counted_steps(b, 5, -1), "ticks");
  auto& referee = recorder(m_engine.create_object("Referee"), "ref");
  // The car is destroyed in the update phase, while its routine is due to resume later in the same
  // frame. That step must not happen, so step0 stays its only line.
  referee.actions["update"] = [&](TestRecorder& self) {
    m_engine.destroy(b.game_object());
    self.actions.erase("update");
  };
  // A routine that destroys its own object from inside its body, and one of a component destroyed alone.
  auto& self_destroyer = recorder(m_engine.create_object("Bomb"), "bomb");
  self_destroyer.start_routine([](TestRecorder& self) -> Routine {
    co_await Behaviour::next_frame();
    engine().destroy(self.game_object());
    // The body goes on after its own object has been destroyed, up to the next wait. The object
    // therefore still has to exist at this point.
    self.note("fuse");
    co_await Behaviour::next_frame();
    self.note("never");
  }(self_destroyer));
  GameObject& post = m_engine.create_object("Post");
  auto& sign = recorder(post, "sign");
  sign.start_routine(counted_steps(sign, 5, -1), "ticks");
  // Destroys the component alone. Its routine ends too, while the Post object must still be found
  // at the end.
  m_engine.destroy(sign);
  frames(1);
  EXPECT_EQ(journal_of("car.step").size(), 1u) << "no step after the destroy, even in the same frame";
  EXPECT_EQ(journal_of("sign.step").size(), 1u);
  EXPECT_EQ(journal_of("bomb.fuse").size(), 1u);
  frames(2);
  EXPECT_TRUE(journal_of("bomb.never").empty());
  EXPECT_EQ(m_engine.scheduler().size(), 0u);
  EXPECT_EQ(m_engine.find("Post"), &post);
}

TEST_F(RoutineTest, RoutineMayEndItselfOrDeactivateItsOwnObject) {
  TestRecorder& b = car();
  // Through stop_all_routines, in its first run, before start_routine has returned.
  b.start_routine([](TestRecorder& self) -> Routine {
    // This runs while start_routine is still on the stack, so the routine must already be counted
    // among the behaviour's routines for the stop to reach it.
    self.stop_all_routines();
    co_await Behaviour::next_frame();
    self.note("never");
  }(b));
  // Through its own handle.
  auto handle = std::make_shared<RoutineHandle>();
  *handle = b.start_routine([](TestRecorder& self, std::shared_ptr<RoutineHandle> me) -> Routine {
    // The handle is filled in only when start_routine returns, after the body has run to this
    // wait. Reading it before the wait would find an empty handle.
    co_await Behaviour::next_frame();
    self.stop_routine(*me);
    self.note("after-stop");
    co_await Behaviour::next_frame();
    self.note("never");
  }(b, handle));
  frames(3);
  EXPECT_EQ(journal(), (Lines{"car.after-stop"})) << "the body runs on to its next wait, then ends";
  EXPECT_EQ(b.routine_count(), 0u);

  // By switching off its own object, then back on, in the middle of a step.
  b.start_routine([](TestRecorder& self) -> Routine {
    co_await Behaviour::wait(0.1);
    // Switching off ends the routine for good. By the next wait the object is active again, so a
    // check of the active state at that point alone would wrongly let it go on.
    self.game_object().set_active(false);
    self.game_object().set_active(true);
    self.note("switched");
    co_await Behaviour::next_frame();
    self.note("never");
  }(b));
  // The 0.1 s wait takes six frames; the remaining ones would give "never" the chance to appear.
  frames(10);
  EXPECT_EQ(journal_of("car.switched").size(), 1u);
  EXPECT_TRUE(journal_of("car.never").empty());
  EXPECT_EQ(b.routine_count(), 0u);
}

TEST_F(RoutineTest, RoutineOnAnInactiveObjectIsRefusedWithALogLine) {
  TestRecorder& b = car();
  b.game_object().set_active(false);
  RoutineHandle h = b.start_routine("Blink");
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(journal().empty() || journal().back() != "car.blink-on") << "the body never ran";
  EXPECT_EQ(log::count_containing("Garage: TestRecorder: routine 'Blink' not started"), 1u) << log::last();

  // This object was never added to the engine, and a routine on it is refused in the same way as
  // on an inactive one.
  GameObject detached("Loose");
  auto* loose = detached.add_component<TestRecorder>();
  EXPECT_FALSE(loose->start_routine("Blink").running());
  EXPECT_EQ(log::count_containing("Loose: TestRecorder: routine 'Blink' not started"), 1u);

  // The object is active again, so the next refusal can only be due to the unknown name.
  b.game_object().set_active(true);
  EXPECT_FALSE(b.start_routine("NoSuchRoutine").running());
  EXPECT_EQ(log::count_containing("Garage: TestRecorder: no routine named 'NoSuchRoutine'"), 1u);
}

TEST_F(RoutineTest, ExceptionEscapingARoutineIsLoggedAndTheGameGoesOn) {
  TestRecorder& b = car();
  b.start_routine("Crash");
  b.start_routine([](TestRecorder& self) -> Routine {
    throw std::runtime_error("jammed at once");
    // Never reached, but needed: a co_await in the body is what makes the lambda a coroutine.
    // Without it the exception would be thrown by the plain call, before start_routine is entered.
    co_await Behaviour::next_frame();
    self.note("never");
  }(b), "Jam");
  b.start_routine(counted_steps(b, 3, -1), "ticks");
  // Checked before a frame has run: the exception from the first part of the body is logged inside
  // start_routine and does not reach the caller.
  EXPECT_EQ(log::count_containing("Garage: TestRecorder.routine Jam: jammed at once"), 1u) << log::last();
  frames(5);
  EXPECT_EQ(log::count_containing("Garage: TestRecorder.routine Crash: brakes failed"), 1u) << log::last();
  EXPECT_EQ(journal_of("car.done").size(), 1u) << "the other routine went on";
  EXPECT_EQ(b.routine_count(), 0u);
}

// ---- timed calls ----

TEST_F(RoutineTest, TimedCallRunsLaterWhateverTheEnabledFlagSays) {
  TestRecorder& b = car();
  b.invoke("Ping", 0.5);
  // The flag is cleared after the call was scheduled, and the call must remain pending.
  b.set_enabled(false);
  EXPECT_TRUE(b.is_invoking("Ping"));
  EXPECT_TRUE(b.is_invoking());
  EXPECT_FALSE(b.is_invoking("Fail"));
  // Half a second is 30 frames, so the call is still waiting after 29.
  frames(29);
  EXPECT_EQ(b.pings, 0);
  frames(1);
  EXPECT_EQ(b.pings, 1);
  EXPECT_FALSE(b.is_invoking("Ping"));
}

TEST_F(RoutineTest, CancelInvokeDropsOneMethodOrAll) {
  TestRecorder& b = car();
  b.invoke("Ping", 0.1);
  // Scheduling the same method again adds a second call and does not replace the first; both pings
  // are counted below.
  b.invoke("Ping", 0.2);
  b.invoke("Fail", 0.1);
  b.cancel_invoke("Fail");
  EXPECT_FALSE(b.is_invoking("Fail"));
  EXPECT_TRUE(b.is_invoking("Ping"));
  frames(20);
  EXPECT_EQ(b.pings, 2);
  // The text is a part of the message Fail throws, so finding none in the log shows that the
  // cancelled call did not run.
  EXPECT_EQ(log::count_containing("lift cable"), 0u);
  b.invoke("Ping", 0.1);
  b.invoke("Fail", 0.1);
  // Without a name, the pending calls of all methods are dropped, which leaves the count at the 2
  // pings from before.
  b.cancel_invoke();
  EXPECT_FALSE(b.is_invoking());
  frames(20);
  EXPECT_EQ(b.pings, 2);
}

TEST_F(RoutineTest, TimedCallsAreDroppedWithTheirObject) {
  TestRecorder& b = car();
  b.invoke("Ping", 0.1);
  // The call is still in the queue when its object is destroyed. It must not run, and its entry
  // must be gone by the end.
  m_engine.destroy(b.game_object());
  frames(20);
  EXPECT_EQ(journal_of("car.Ping").size(), 0u);
  EXPECT_EQ(m_engine.scheduler().size(), 0u);
}

TEST_F(RoutineTest, BadTimedCallsAreLoggedNotScheduled) {
  TestRecorder& b = car();
  b.invoke("Nothing", 1);
  EXPECT_EQ(log::count_containing("Garage: TestRecorder: cannot call 'Nothing' later: no such registered method"), 1u)
      << log::last();
  // Say is registered, but a timed call has no way to hand over an argument, so it is refused at
  // once and not when it falls due.
  b.invoke("Say", 1);
  EXPECT_EQ(log::count_containing("cannot call 'Say' later: it takes an argument"), 1u) << log::last();
  EXPECT_EQ(m_engine.scheduler().size(), 0u);
}

TEST_F(RoutineTest, RoutinesAndTimedCallsShareOneQueueByDueTime) {
  TestRecorder& a = car();
  auto& b = recorder(m_engine.create_object("Booth"), "booth");
  b.record_hooks = false;
  // The waits are started out of order on purpose: 0.5, 0.5, 0.25 and 0.75 s.
  a.invoke("Ping", 0.5);
  a.start_routine([](TestRecorder& self) -> Routine {
    co_await Behaviour::wait(0.5);
    self.note("routine-0.5");
  }(a));
  b.invoke("Ping", 0.25);
  a.start_routine([](TestRecorder& self) -> Routine {
    co_await Behaviour::wait(0.75);
    self.note("routine-0.75");
  }(a));
  // A call scheduled inside the routine phase waits for a later frame, even with no delay.
  b.actions["Ping"] = [](TestRecorder& self) {
    // With this action removed, the second Ping only writes its line and does not schedule
    // anything more.
    self.actions.erase("Ping");
    self.start_routine([](TestRecorder& s) -> Routine {
      co_await Behaviour::next_frame();
      s.note("next-frame");
    }(self));
    self.invoke("Ping", 0);
  };
  journal().clear();
  // One frame of a full second makes all four due together. They run by due time, and the two at
  // 0.5 s in the order they were scheduled, so car.Ping precedes car.routine-0.5.
  m_engine.frame(1.0);
  EXPECT_EQ(journal(), (Lines{"booth.Ping", "car.Ping", "car.routine-0.5", "car.routine-0.75"}));
  // A tiny frame is enough: neither the next-frame wait nor the call without delay needs time to
  // pass, only another frame.
  m_engine.frame(0.01);
  EXPECT_EQ(journal_of("booth."), (Lines{"booth.Ping", "booth.next-frame", "booth.Ping"}));
}

// ---- bound calls and failures of hooks ----

TEST_F(RoutineTest, CallMethodRunsWhateverTheFlagAndLogsFailures) {
  TestRecorder& b = car();
  b.set_enabled(false);
  const ClassInfo& info = Registry::global().get("TestRecorder");
  // True means the method ran to its end. A method that throws and an argument of the wrong kind
  // both give false and one log line, and no exception reaches the caller.
  EXPECT_TRUE(m_engine.call_method(b, info.method("Ping"), std::monostate{}));
  EXPECT_EQ(b.pings, 1);
  EXPECT_TRUE(m_engine.call_method(b, info.method("Say"), parse_argument(ArgKind::String, "honk")));
  EXPECT_EQ(journal().back(), "car.Say:honk");
  EXPECT_FALSE(m_engine.call_method(b, info.method("Fail"), std::monostate{}));
  EXPECT_EQ(log::last(), "Garage: TestRecorder.Fail: the lift cable snapped");
  EXPECT_FALSE(m_engine.call_method(b, info.method("Say"), std::monostate{})) << "a missing argument";
  EXPECT_EQ(log::last(), "Garage: TestRecorder.Say: method 'Say' takes a string argument");
}

TEST_F(RoutineTest, EventCallsEachBindingAndLogsTheOnesThatCannotRun) {
  TestRecorder& b = car();
  const ClassInfo& info = Registry::global().get("TestRecorder");
  GameObject& bare = m_engine.create_object("Depot");
  Ref<GameObject> gone(&m_engine.create_object("Scrapped"));
  m_engine.destroy(*gone);
  // Once this frame has run, the reference must test as empty, which the "target is gone" binding
  // relies on.
  m_engine.frame(0.01);
  ASSERT_FALSE(gone);
  b.set_enabled(false);  // bound calls ignore the flag

  Event click;
  // Each binding stores its argument as text; it is turned into the method's kind only when the
  // event is invoked, so a bad one can be bound without an error here.
  auto bind = [&](Ref<GameObject> target, const char* method, std::string argument) {
    click.bindings.push_back({std::move(target), &info, &info.method(method), std::move(argument)});
  };
  // Four failing bindings lie between two good ones, so "last" is reached only if each failure is
  // logged and passed over.
  bind(&b.game_object(), "Say", "first");
  bind(&b.game_object(), "Fail", "");
  bind(gone, "Ping", "");
  bind(&bare, "Ping", "");
  bind(&b.game_object(), "Ping", "loud");
  bind(&b.game_object(), "Say", "last");
  click.invoke();
  EXPECT_EQ(journal(), (Lines{"car.Say:first", "car.Say:last"}));
  EXPECT_EQ(log::count_containing("Garage: TestRecorder.Fail: the lift cable snapped"), 1u);
  EXPECT_EQ(log::count_containing("event: TestRecorder.Ping: its target object is gone"), 1u);
  EXPECT_EQ(log::count_containing("event: 'Depot' has no TestRecorder component for Ping"), 1u);
  EXPECT_EQ(log::count_containing(
                "event: TestRecorder.Ping on 'Garage': the method takes no argument, but was given 'loud'"),
            1u);
  // None of the three Ping bindings may reach the method: one has no target, one has no component,
  // and one is refused for its argument.
  EXPECT_EQ(b.pings, 0);
}

TEST_F(RoutineTest, ExceptionsInCreateAndEnableHooksAreLogged) {
  auto object = std::make_unique<GameObject>("Booth");
  auto* b = object->add_component<TestRecorder>();
  // The actions must be in place before the object joins the engine, since both hooks run inside
  // add_root.
  b->actions["create"] = [](TestRecorder&) { throw std::runtime_error("no power"); };
  b->actions["enable"] = [](TestRecorder&) { throw std::runtime_error("no light"); };
  // Ownership moves to the engine but the object stays where it is, so the pointer b remains
  // valid.
  m_engine.add_root(std::move(object));
  EXPECT_EQ(log::count_containing("Booth: TestRecorder.on_create: no power"), 1u);
  EXPECT_EQ(log::count_containing("Booth: TestRecorder.on_enable: no light"), 1u);
  EXPECT_TRUE(b->is_active_and_enabled()) << "a failed hook does not switch the behaviour off";
  m_engine.frame(0.01);
  // Two failed hooks do not keep the start hook from running on the next frame.
  EXPECT_EQ(journal_of("r.start").size(), 1u);
}

TEST_F(RoutineTest, ExceptionsInHooksAndTimedCallsAreLoggedAndTheFrameGoesOn) {
  GameObject& level = m_engine.create_object("Level");
  GameObject& o = m_engine.create_object("Barrier", &level);
  auto& bad = *o.add_component<TestRecorder>();
  // A second, healthy recorder shows that the other objects still get their hooks in a frame where
  // this one fails in each phase.
  recorder(m_engine.create_object("Gate"), "gate");
  const std::vector<std::string> hooks{"start", "fixed", "update", "late", "gui"};
  for (const auto& h : hooks)
    bad.actions[h] = [h](TestRecorder&) { throw std::runtime_error("broken " + h); };
  // Throws an int, which is not a std::exception and has no message, so the log can only say
  // "unknown exception".
  bad.actions["Ping"] = [](TestRecorder&) { throw 42; };
  bad.invoke("Ping", 0);
  m_engine.frame(0.02);
  for (const auto& [hook, name] : std::vector<std::pair<std::string, std::string>>{
           {"start", "on_start"}, {"fixed", "on_fixed_update"}, {"update", "on_update"},
           {"late", "on_late_update"}, {"gui", "on_gui"}})
    EXPECT_EQ(log::count_containing("Level/Barrier: TestRecorder." + name + ": broken " + hook), 1u) << hook;
  EXPECT_EQ(log::count_containing("Level/Barrier: TestRecorder.Ping: unknown exception"), 1u);
  // The list also fixes the order of the phases within a frame: start, fixed update, update, late
  // update and gui.
  EXPECT_EQ(journal_of("gate."), (Lines{"gate.start", "gate.fixed", "gate.update", "gate.late", "gate.gui"}));

  bad.actions["disable"] = [](TestRecorder&) { throw std::runtime_error("stuck"); };
  bad.actions["destroy"] = [](TestRecorder&) { throw std::runtime_error("stuck too"); };
  // Destroying the parent also destroys the barrier below it. Its disable and destroy hooks both
  // throw, and the second must still run after the first has failed.
  m_engine.destroy(level);
  m_engine.frame(0.02);
  EXPECT_EQ(log::count_containing("Level/Barrier: TestRecorder.on_disable: stuck"), 1u);
  EXPECT_EQ(log::count_containing("Level/Barrier: TestRecorder.on_destroy: stuck too"), 1u);
  // Only Gate is left, so the failing hooks did not keep Level from being removed.
  EXPECT_EQ(m_engine.roots().size(), 1u);
}

}  // namespace
}  // namespace lp::test
