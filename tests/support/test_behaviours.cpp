/*
 * Gives the test behaviours their bodies and enters them in a registry under string names, with
 * the fields, methods and routine that can be reached by name. The engine hooks leave their
 * results in public fields, which a test can read after running frames. Clock, input and scene
 * calls go through lp::engine(), so they act on whichever engine that returns at the time.
 */
#include "tests/support/test_behaviours.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/templates.hpp"

namespace lp_test {

void DialogOpener::Open() {
  dialog->set_active(true);
  // Counts calls, not changes: opening a dialog that is already open adds one as well.
  ++opened;
}

void DialogOpener::Close() { dialog->set_active(false); }

// The string must match the routine name given in register_test_behaviours.
void SecondsCounter::on_start() { start_routine("Count"); }

// The endless loop gives control back at each wait, so `seconds` first becomes 1 after a full
// second.
lp::Routine SecondsCounter::Count() {
  for (;;) {
    co_await wait(1.0);
    ++seconds;
  }
}

void ContactRecorder::on_trigger_enter(lp::GameObject& other) {
  ++triggers;
  // Triggers and collisions share this field, so it holds the latest contact of either kind.
  last_other = &other;
}

void ContactRecorder::on_collision_enter(lp::GameObject& other) {
  ++collisions;
  last_other = &other;
}

void KeyCounter::on_update() {
  // Looked up each frame, so `key` may change while running. An unknown name returns early and
  // leaves the counts and `held` as they were.
  const auto k = lp::key_from_name(key);
  if (!k) return;
  const lp::Input& input = lp::engine().input();
  if (input.key_down(*k)) ++presses;
  if (input.key_up(*k)) ++releases;
  held = input.key(*k);
}

void Mover::on_update() {
  // World space keeps the direction fixed however the object is turned. At 3 units per second, a
  // 0.02 s step moves it 0.06.
  transform().translate(velocity * static_cast<float>(lp::engine().clock().delta()), lp::Space::World);
}

// One copy serves all sessions and nothing here resets it, so a test should compare against the
// value it started from.
int Session::visits = 0;
std::string Session::player = "nobody";

void Session::on_create() { ++visits; }

void GameControl::Pause() { lp::engine().clock().set_time_scale(0); }
// Sets the scale to 1 rather than the value before the pause: 0.5, paused and resumed, becomes 1.
void GameControl::Resume() { lp::engine().clock().set_time_scale(1); }
void GameControl::SetTimeScale(float scale) { lp::engine().clock().set_time_scale(scale); }
void GameControl::LoadScene(std::string name) { lp::engine().scenes().load(name); }
void GameControl::LoadIndex(int index) { lp::engine().scenes().load(index); }

void Spawner::Spawn() { lp::instantiate(*this, effect, transform().position(), transform().rotation()); }

void register_test_behaviours(lp::Registry& registry) {
  // "Counter" stands for the whole set: if it is known, nothing below is added again.
  if (registry.find("Counter")) return;
  registry.add<Spawner>("Spawner").field("effect", &Spawner::effect).method("Spawn", &Spawner::Spawn);
  registry.add<Counter>("Counter")
      .field("count", &Counter::count)
      .field("speed", &Counter::speed)
      .field("flag", &Counter::flag)
      .field("label", &Counter::label)
      .field("offset", &Counter::offset)
      .field("tint", &Counter::tint)
      .field("target", &Counter::target)
      .field("buddy", &Counter::buddy)
      .field("items", &Counter::items)
      .field("others", &Counter::others)
      .method("Add", &Counter::Add)
      .method("AddAmount", &Counter::AddAmount)
      .method("Scale", &Counter::Scale)
      .method("SetFlag", &Counter::SetFlag)
      .method("SetLabel", &Counter::SetLabel)
      .method("PokeBuddy", &Counter::PokeBuddy);
  registry.add<Label>("Label").field("text", &Label::text);
  registry.add<DialogOpener>("DialogOpener")
      .field("dialog", &DialogOpener::dialog)
      .field("opened", &DialogOpener::opened)
      .method("Open", &DialogOpener::Open)
      .method("Close", &DialogOpener::Close);
  registry.add<SecondsCounter>("SecondsCounter")
      .field("seconds", &SecondsCounter::seconds)
      .routine("Count", &SecondsCounter::Count);
  registry.add<ContactRecorder>("ContactRecorder")
      .field("triggers", &ContactRecorder::triggers)
      .field("collisions", &ContactRecorder::collisions)
      .field("last_other", &ContactRecorder::last_other);
  registry.add<KeyCounter>("KeyCounter")
      .field("key", &KeyCounter::key)
      .field("presses", &KeyCounter::presses)
      .field("releases", &KeyCounter::releases)
      .field("held", &KeyCounter::held);
  registry.add<Mover>("Mover").field("velocity", &Mover::velocity);
  registry.add<Session>("Session").static_field("visits", &Session::visits).static_field("player", &Session::player);
  registry.add<GameControl>("GameControl")
      .method("Pause", &GameControl::Pause)
      .method("Resume", &GameControl::Resume)
      .method("SetTimeScale", &GameControl::SetTimeScale)
      .method("LoadScene", &GameControl::LoadScene)
      .method("LoadIndex", &GameControl::LoadIndex);
}

}  // namespace lp_test
