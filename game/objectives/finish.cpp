/*
 * Ends a level in success on a trigger entry or a collision, and plays a sound at the finish line.
 * Both winning behaviours start a delayed routine and stop the countdown in the same call, so the
 * clock cannot run out during the wait. The dialog opens only when the routine resumes.
 */
#include "game/objectives/finish.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/audio_source.hpp"
#include "game/objectives/required.hpp"
#include "game/objectives/win_steps.hpp"

namespace liftpark {

// ---- MissionComplete_ZR61 ----

void MissionComplete_ZR61::on_trigger_enter(lp::GameObject& other) {
  if (other.name() != "ShowTire") return;
  // Started by name, so this string must match the one given to routine() in register_class.
  start_routine("showMissionComplete");
  win::stop_countdown(*this, k_class, win::named(*this, k_class, "Main Camera"));
}

lp::Routine MissionComplete_ZR61::showMissionComplete() {
  co_await wait(k_success_after);
  // Checked after the wait because the reference can become empty during those seconds; the
  // routine then ends without a dialog.
  if (!present(*this, k_class, "MainCamera", MainCamera)) co_return;
  win::open_success(*this, k_class, MainCamera.get());
}

void MissionComplete_ZR61::register_class(lp::Registry& registry) {
  registry.add<MissionComplete_ZR61>(k_class)
      .field("MainCamera", &MissionComplete_ZR61::MainCamera)
      .required()
      .routine("showMissionComplete", &MissionComplete_ZR61::showMissionComplete);
}

// ---- Finish_ZR61 ----

void Finish_ZR61::on_collision_enter(lp::GameObject& other) {
  // If the body cannot be frozen, neither the dialog routine nor the countdown stop follows.
  if (!win::freeze_body(*this, k_class, other)) return;
  start_routine("start");
  win::stop_countdown(*this, k_class, win::named(*this, k_class, "Main Camera"));
}

lp::Routine Finish_ZR61::start() {
  co_await wait(k_success_after);
  // The dialog's object is found by tag, whereas the countdown above is found by the object name
  // "Main Camera"; renaming or retagging that object affects only one of them.
  win::open_success(*this, k_class, win::tagged(*this, k_class, "MainCamera"));
}

void Finish_ZR61::register_class(lp::Registry& registry) {
  registry.add<Finish_ZR61>(k_class).field("success", &Finish_ZR61::success).routine("start", &Finish_ZR61::start);
}

// ---- FinishLine_ZR61 ----

void FinishLine_ZR61::on_collision_enter(lp::GameObject& /*other*/) {
  auto* source = win::component_on<lp::AudioSource>(*this, k_class, game_object(), "AudioSource");
  if (!source) return;
  source->play_once(clip);
}

void FinishLine_ZR61::register_class(lp::Registry& registry) {
  registry.add<FinishLine_ZR61>(k_class).field("clip", &FinishLine_ZR61::clip).required();
}

}  // namespace liftpark
