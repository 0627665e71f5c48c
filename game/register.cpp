/*
 * Gathers the registration of the game's behaviour classes and packs it into the setup an engine
 * is built from. register_classes calls one registration function per area, and game_setup puts
 * register_classes itself into the setup's list next to the add-ons' function.
 */
#include "game/register.hpp"

#include "addons/register.hpp"
#include "engine/core/registry.hpp"
#include "game/ads/ads_script.hpp"
#include "game/ads/analytics_ini.hpp"
#include "game/ads/screen_ads.hpp"
#include "game/ads/video_ad_load.hpp"
#include "game/ads/widgets.hpp"
#include "game/autopilot/route.hpp"
#include "game/effects/spinner.hpp"
#include "game/effects/typewriter.hpp"
#include "game/effects/victory_animation.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/gameplay/register_driving.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/lift/elevator.hpp"
#include "game/lift/enemy_elevator.hpp"
#include "game/menus/consent.hpp"
#include "game/menus/level_selection.hpp"
#include "game/menus/main_menu.hpp"
#include "game/menus/mission_selection.hpp"
#include "game/objectives/arrows.hpp"
#include "game/objectives/checkpoints.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/parking.hpp"

namespace liftpark {

// Each area's function decides which classes it adds, so a new class in an existing area needs no
// change here, while a new area needs its header and a call.
void register_classes(lp::Registry& registry) {
  register_ads_script(registry);
  register_analytics_ini(registry);
  register_screen_ads(registry);
  register_video_ads(registry);
  register_ad_widgets(registry);
  register_time_manager(registry);
  register_controls(registry);
  register_driving(registry);
  register_gameplay_level(registry);
  register_checkpoints(registry);
  register_arrows(registry);
  register_win_routes(registry);
  register_autopilot_routes(registry);
  register_spinner(registry);
  register_lift(registry);
  register_typewriter(registry);
  register_victory_animation(registry);
  register_enemy_lift(registry);
  register_main_menu(registry);
  register_consent(registry);
  register_mission_selection(registry);
  register_level_selection(registry);
}

lp::EngineSetup game_setup(lp::ClassList extra) {
  lp::EngineSetup setup;
  // The functions are stored here, not called, so building a setup registers nothing yet.
  setup.classes = {lp::register_addons, register_classes};
  // The default null is left out, so the list holds two entries without extra and three with it.
  if (extra) setup.classes.push_back(extra);
  return setup;
}

}  // namespace liftpark
