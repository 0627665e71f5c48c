#include "game/gameplay/top_bar.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/media/ui.hpp"
#include "engine/platform/log.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/state/progression.hpp"
#include "game/state/stored_keys.hpp"

namespace liftpark {

namespace {

lp::Text* own_text(lp::Behaviour& b, const char* who) {
  auto* text = b.game_object().get_component<lp::Text>();
  if (!text) lp::log::warn("{} on '{}': no Text to write into", who, b.game_object().path());
  return text;
}

}  // namespace

void LevelBanner::on_start() {
  lp::Text* text = own_text(*this, "LevelBanner");
  if (!text) return;
  const bool elevated = missionstart_ZR61::IsElevated_Game;
  const int stored = lp::engine().settings().get_int(keys::level_key(elevated), 0);
  // Levels count from 1 on screen. A stored number outside the mode's levels (a damaged store, a hand-edited
  // one) shows as the nearest level: never "LEVEL 10000", nor a number that wraps round past the largest int.
  const int last = elevated ? k_last_elevated_level : k_last_ramp_level;
  text->text = fmt::format("LEVEL {}", std::clamp(stored, 0, last) + 1);
}

void ModeGoal::on_start() {
  if (lp::Text* text = own_text(*this, "ModeGoal"))
    text->text = missionstart_ZR61::IsElevated_Game ? elevatedGoal : rampGoal;
}

void register_top_bar(lp::Registry& registry) {
  registry.add<LevelBanner>("LevelBanner");
  registry.add<ModeGoal>("ModeGoal")
      .field("elevatedGoal", &ModeGoal::elevatedGoal)
      .field("rampGoal", &ModeGoal::rampGoal);
}

}  // namespace liftpark
