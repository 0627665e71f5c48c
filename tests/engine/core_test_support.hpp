#pragma once
// Behaviours shared by the engine core tests: a recorder that writes every hook it receives into one
// journal, so a test can read back the order of a whole frame, and a system that records its steps.

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"

namespace lp::test {

/** The journal every recorder appends to, one "label.what" line per hook or call. */
inline std::vector<std::string>& journal() {
  static std::vector<std::string> lines;
  return lines;
}

/** The journal lines that start with `prefix`. */
inline std::vector<std::string> journal_of(std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& l : journal())
    if (std::string_view(l).substr(0, prefix.size()) == prefix) out.push_back(l);
  return out;
}

/** Records each hook as "label.hook"; an action set for a hook runs right after the line is written. */
class TestRecorder : public Behaviour {
 public:
  std::string label = "r";
  int pings = 0;
  Ref<GameObject> buddy;
  Ref<TestRecorder> partner;
  std::vector<Ref<GameObject>> crowd;
  std::map<std::string, std::function<void(TestRecorder&)>, std::less<>> actions;

  /** When false, hooks run their actions without writing lines (tests of routines and calls). */
  bool record_hooks = true;

  void on_create() override { hook("create"); }
  void on_enable() override { hook("enable"); }
  void on_start() override { hook("start"); }
  void on_update() override { hook("update"); }
  void on_fixed_update() override { hook("fixed"); }
  void on_late_update() override { hook("late"); }
  void on_trigger_enter(GameObject& other) override { hook("trigger:" + other.name()); }
  void on_collision_enter(GameObject& other) override { hook("collision:" + other.name()); }
  void on_gui() override { hook("gui"); }
  void on_disable() override { hook("disable"); }
  void on_destroy() override { hook("destroy"); }

  // Registered methods: timed calls and bound calls.
  void Ping() {
    ++pings;
    note("Ping");
  }
  void Fail() { throw std::runtime_error("the lift cable snapped"); }
  void Say(std::string_view word) { note("Say:" + std::string(word)); }

  // Registered routines.
  Routine Blink() {
    note("blink-on");
    co_await wait(1.0);
    note("blink-off");
  }
  Routine Crash() {
    co_await next_frame();
    throw std::runtime_error("brakes failed");
  }

  void hook(const std::string& what) { note(what, record_hooks); }
  void note(const std::string& what, bool write = true) {
    if (write) journal().push_back(label + "." + what);
    if (auto it = actions.find(what); it != actions.end()) {
      auto action = it->second;  // an action may replace itself
      action(*this);
    }
  }
};

/** An engine part that records each physics step and, when told, raises a contact in it. */
class TestStepSystem : public EngineSystem {
 public:
  explicit TestStepSystem(Engine& /*engine*/) {}
  std::function<void()> during_step;
  void fixed_step(double /*dt*/) override {
    journal().push_back("system.step");
    if (during_step) during_step();
  }
};

/** Registers the test classes in the global registry, once for the whole test program. */
inline void register_core_test_classes() {
  static const bool done = [] {
    Registry::global()
        .add<TestRecorder>("TestRecorder")
        .field("label", &TestRecorder::label)
        .field("pings", &TestRecorder::pings)
        .field("buddy", &TestRecorder::buddy)
        .field("partner", &TestRecorder::partner)
        .field("crowd", &TestRecorder::crowd)
        .method("Ping", &TestRecorder::Ping)
        .method("Fail", &TestRecorder::Fail)
        .method("Say", &TestRecorder::Say)
        .routine("Blink", &TestRecorder::Blink)
        .routine("Crash", &TestRecorder::Crash);
    return true;
  }();
  (void)done;
}

/** A fresh engine, journal and log record for each test. */
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_core_test_classes();
    journal().clear();
    log::clear_memory();
  }
  void TearDown() override { journal().clear(); }

  TestRecorder& recorder(GameObject& object, std::string label) {
    auto* r = object.add_component<TestRecorder>();
    r->label = std::move(label);
    return *r;
  }
  /** A recorder added to a detached object before it joins the world, so its creation is recorded too. */
  GameObject& object_with_recorder(std::string name, std::string label, GameObject* parent = nullptr) {
    auto object = std::make_unique<GameObject>(std::move(name));
    recorder(*object, std::move(label));
    if (parent) return parent->add_child(std::move(object));
    return m_engine.add_root(std::move(object));
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) m_engine.frame(dt);
  }

  Engine m_engine;
};

}  // namespace lp::test
