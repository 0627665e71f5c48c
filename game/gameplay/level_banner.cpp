/*
 * Shows the player which level is being played, by turning the stored zero-based number of the
 * current mode into a label once, when the object starts.
 */
#include "game/gameplay/level_banner.hpp"

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/settings.hpp"
#include "engine/media/ui.hpp"
#include "engine/platform/log.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/state/stored_keys.hpp"

namespace liftpark {

void LevelBanner::on_start() {
  auto* text = game_object().get_component<lp::Text>();
  if (!text) {
    lp::log::warn("LevelBanner on '{}': no Text to write the level into", game_object().path());
    return;
  }
  const bool elevated = missionstart_ZR61::IsElevated_Game;
  // A missing key reads as 0, so a fresh store shows "LEVEL 1"; a stored 6 shows "LEVEL 7".
  const int stored = lp::engine().settings().get_int(elevated ? keys::level_number : keys::level_numberMR, 0);
  text->text = fmt::format("LEVEL {}", stored + 1);
}

void register_level_banner(lp::Registry& registry) { registry.add<LevelBanner>("LevelBanner"); }

}  // namespace liftpark
