#pragma once
// Small behaviours for the unit tests and the test bed: each one exercises a piece of the engine that the
// game's own behaviours rely on (fields of every kind, bound methods, dialogs, routines, contacts, keys,
// class-wide fields, time scale and scene loads).

#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/value.hpp"

namespace lp {
struct Registry;
}

namespace lp_test {

/** Spawns a copy of its template where it stands, as an effect on a hit would be. */
class Spawner : public lp::Behaviour {
 public:
  lp::Template effect;
  void Spawn();
};

/** Fields of every kind and a method for each argument kind. */
class Counter : public lp::Behaviour {
 public:
  int count = 0;
  float speed = 1;
  bool flag = false;
  std::string label;
  lp::Vec3 offset{0, 0, 0};
  lp::Color tint;
  lp::Ref<lp::GameObject> target;
  lp::Ref<Counter> buddy;
  std::vector<int> items;
  std::vector<lp::Ref<lp::GameObject>> others;

  void Add() { ++count; }
  void AddAmount(int amount) { count += amount; }
  void Scale(float factor) { speed *= factor; }
  void SetFlag(bool on) { flag = on; }
  void SetLabel(std::string text) { label = std::move(text); }
  /** Adds one to the buddy's count: goes through a reference that may be missing. */
  void PokeBuddy() { buddy->Add(); }
};

/** A piece of UI text. */
class Label : public lp::Behaviour {
 public:
  std::string text;
};

/** Opens and closes a dialog object, as a menu's buttons would. */
class DialogOpener : public lp::Behaviour {
 public:
  lp::Ref<lp::GameObject> dialog;
  int opened = 0;

  void Open();
  void Close();
};

/** Counts whole seconds of scaled time in a routine started with the behaviour. */
class SecondsCounter : public lp::Behaviour {
 public:
  int seconds = 0;

  void on_start() override;
  lp::Routine Count();
};

/** Remembers the contacts it was told about. */
class ContactRecorder : public lp::Behaviour {
 public:
  int triggers = 0;
  int collisions = 0;
  lp::Ref<lp::GameObject> last_other;

  void on_trigger_enter(lp::GameObject& other) override;
  void on_collision_enter(lp::GameObject& other) override;
};

/** Watches one key: presses and releases counted in the frames they happen. */
class KeyCounter : public lp::Behaviour {
 public:
  std::string key = "Space";
  int presses = 0;
  int releases = 0;
  bool held = false;

  void on_update() override;
};

/** Moves by `velocity` units per scaled second. */
class Mover : public lp::Behaviour {
 public:
  lp::Vec3 velocity{0, 0, 0};

  void on_update() override;
};

/** Class-wide state that outlives scenes: each created session counts a visit. */
class Session : public lp::Behaviour {
 public:
  static int visits;
  static std::string player;

  void on_create() override;
};

/** The switches a game's menus pull: time scale and scene loads. */
class GameControl : public lp::Behaviour {
 public:
  void Pause();
  void Resume();
  void SetTimeScale(float scale);
  void LoadScene(std::string name);
  void LoadIndex(int index);
};

/** Registers every class above (once; later calls do nothing). */
void register_test_behaviours(lp::Registry& registry);

}  // namespace lp_test
