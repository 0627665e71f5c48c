#pragma once
// The game's own gameplay scene for the tests that play whole levels through the real physics: read from
// the game's content, loaded at a stored level of one mode, and its mission started.

#include <stdexcept>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/settings.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/media/button.hpp"
#include "engine/platform/log.hpp"
#include "game/gameplay/mission_start.hpp"
#include "game/objectives/controls.hpp"
#include "game/objectives/hit_parking_car.hpp"

namespace liftpark::test {

/** The hit count and the drive values, which outlive a scene, back at rest. */
inline void rest_class_wide_play() {
  HitParkingCar_ZR61::reset_hits();
  Controlshorizontal::SteeringEular = 0;
  Controlsvertical::SteeringEular = 0;
}

/** Loads GamePlay_ZR61 from `files` with `level` stored for the mode, runs its creation step and the start
 *  of its behaviours, and clicks the mission dialog's start button, which starts the level. */
inline void start_gameplay(lp::Engine& engine, lp::SceneFiles& files, bool elevated, int level) {
  constexpr double frame = 1.0 / 60.0;
  lp::log::clear_memory();
  rest_class_wide_play();
  engine.scenes().set_build_list({"StartUp", "MainMenu", "MissionSelection", "LevelSelection_ZR61", "GamePlay_ZR61"});
  engine.scenes().set_source(&files);
  engine.set_settings(lp::Settings::in_memory());
  engine.settings().set_int(elevated ? "level_number" : "level_numberMR", level);
  missionstart_ZR61::IsElevated_Game = elevated;
  engine.scenes().load("GamePlay_ZR61");
  engine.frame(frame);  // the load, with the creation step
  engine.frame(frame);  // the scene's behaviours start
  lp::GameObject* start = lp::find_path(engine.roots(), "Canvas/missionDialoge/Start");
  auto* button = start ? start->get_component<lp::Button>() : nullptr;
  if (!button) throw std::runtime_error("GamePlay_ZR61 has no start button at Canvas/missionDialoge/Start");
  button->click();
  engine.frame(frame);
}

}  // namespace liftpark::test
