#include "game/objectives/checkpoints.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/text_mesh.hpp"
#include "engine/platform/log.hpp"
#include "game/objectives/arrows.hpp"
#include "game/objectives/required.hpp"

namespace liftpark {

int CheckpointController_ZR61::currentcheckpoint = 0;

namespace {

/** Aims the guide arrow at `at`; `switch_on` also switches its component on. False when there is no guide
 *  arrow (an active object tagged "arrow" with a DirectionalArroww_ZR61). */
bool aim_guide_arrow(lp::GameObject* at, bool switch_on) {
  lp::GameObject* arrow = lp::engine().find_with_tag("arrow");
  auto* guide = arrow ? arrow->get_component<DirectionalArroww_ZR61>() : nullptr;
  if (!guide) {
    lp::log::info("CheckpointController_ZR61: no guide arrow (tag \"arrow\") to aim");
    return false;
  }
  guide->target = lp::Ref<lp::GameObject>(at);
  if (switch_on) guide->set_enabled(true);
  return true;
}

}  // namespace

// ---- the route ----

bool CheckpointController_ZR61::show_first() {
  lp::GameObject* first = checkpoints.empty() ? nullptr : checkpoints.front().get();
  if (!first) {
    lp::log::warn("CheckpointController_ZR61 on '{}': checkpoints has no first element; the route shows nothing",
                  game_object().path());
    return false;
  }
  first->set_active(true);
  return aim_guide_arrow(first, true);
}

void CheckpointController_ZR61::on_start() {
  currentcheckpoint = 0;
  show_first();
}

void CheckpointController_ZR61::Start2() {
  i = 0;
  lp::log::info("start2 call1");
  currentcheckpoint = 0;
  if (show_first()) lp::log::info("start2 call2");
}

void CheckpointController_ZR61::start3() { invoke("Start2", k_restart_after); }

void CheckpointController_ZR61::play_sound() {
  // A missing source costs the sound, never the route.
  if (auto* source = game_object().get_component<lp::AudioSource>())
    source->play_once(checkpointsound);
  else
    lp::log::warn("CheckpointController_ZR61 on '{}': no AudioSource for '{}'", game_object().path(), checkpointsound);
}

void CheckpointController_ZR61::updatecheckpoint() {
  const int n = static_cast<int>(checkpoints.size());
  const int c = currentcheckpoint;
  // The controller counts passes, not which checkpoint was passed: it follows up only while its own index
  // and the checkpoints' count agree.
  if (c < n && i < n && i == c) {
    i = c + 1;
    lp::log::info("Current Checkpoint value={}", c);
    lp::log::info("I value={}", i);
    if (i < n) {
      if (lp::GameObject* next = checkpoints[static_cast<std::size_t>(i)].get()) {
        next->set_active(true);
        play_sound();
        aim_guide_arrow(next, false);
      } else {
        lp::log::warn("CheckpointController_ZR61 on '{}': checkpoints[{}] is not set; no next checkpoint shows",
                      game_object().path(), i);
      }
    }
  }
  // The checkpoint adds its pass after this call, so this holds only for a pass beyond the route's end.
  if (currentcheckpoint == n) {
    lp::log::info("sucess");
    play_sound();
  }
}

void CheckpointController_ZR61::register_class(lp::Registry& registry) {
  registry.add<CheckpointController_ZR61>("CheckpointController_ZR61")
      .static_field("currentcheckpoint", &CheckpointController_ZR61::currentcheckpoint)
      .field("checkpoints", &CheckpointController_ZR61::checkpoints)
      .required(1)
      .field("checkpointtxt", &CheckpointController_ZR61::checkpointtxt)
      .field("speedtxt", &CheckpointController_ZR61::speedtxt)
      .field("checkpointsound", &CheckpointController_ZR61::checkpointsound)
      .field("finish_ef", &CheckpointController_ZR61::finish_ef)
      .field("sucess_ef", &CheckpointController_ZR61::sucess_ef)
      .field("digitalspeedvelo", &CheckpointController_ZR61::digitalspeedvelo)
      .field("i", &CheckpointController_ZR61::i)
      .method("updatecheckpoint", &CheckpointController_ZR61::updatecheckpoint)
      .method("Start2", &CheckpointController_ZR61::Start2)
      .method("start3", &CheckpointController_ZR61::start3);
}

// ---- one checkpoint ----

void Checkpointt_ZR61::on_trigger_enter(lp::GameObject& other) {
  // Only the part of the player's car that drives routes passes a checkpoint, not its wheels or body.
  if (other.name() != "BasePP") return;
  if (lp::GameObject* marker = prkingpoint.get()) marker->set_active(true);
  lp::log::info("Update CheckPoints");
  if (!present(*this, "Checkpointt_ZR61", "ChckpointHandler", ChckpointHandler)) return;
  auto* route = ChckpointHandler->get_component<CheckpointController_ZR61>();
  if (!route) {
    lp::log::warn(
        "Checkpointt_ZR61 on '{}': no CheckpointController_ZR61 on ChckpointHandler '{}'; the handling "
        "stops at this step",
        game_object().path(), ChckpointHandler->path());
    return;
  }
  route->updatecheckpoint();
  CheckpointController_ZR61::currentcheckpoint = CheckpointController_ZR61::currentcheckpoint + 1;
  lp::log::info("Current Checkpoint value={}", CheckpointController_ZR61::currentcheckpoint);
  game_object().set_active(false);
}

void Checkpointt_ZR61::register_class(lp::Registry& registry) {
  registry.add<Checkpointt_ZR61>("Checkpointt_ZR61")
      .field("ChckpointHandler", &Checkpointt_ZR61::ChckpointHandler)
      .required()
      .field("Arrow", &Checkpointt_ZR61::Arrow)
      .field("prkingpoint", &Checkpointt_ZR61::prkingpoint);
}

void register_checkpoints(lp::Registry& registry) {
  CheckpointController_ZR61::register_class(registry);
  Checkpointt_ZR61::register_class(registry);
}

}  // namespace liftpark
