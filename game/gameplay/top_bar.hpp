#pragma once
// The gameplay top bar's texts: the level the player picked in the menus, counted from 1, and what the
// mode being played asks of the player.

#include <string>

#include "engine/core/behaviour.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/** Writes "LEVEL n" into the Text on its own object when it starts: the stored level of the mode being
 *  played ("level_number" in Elevated mode, "level_numberMR" in Ramp mode), plus one. A stored number
 *  outside the mode's levels shows as the nearest of them ("LEVEL 1" or "LEVEL 70" in Elevated mode). */
class LevelBanner : public lp::Behaviour {
 public:
  void on_start() override;
};

/** Writes the goal of the mode being played into the Text on its own object when it starts. */
class ModeGoal : public lp::Behaviour {
 public:
  std::string elevatedGoal;
  std::string rampGoal;

  void on_start() override;
};

void register_top_bar(lp::Registry& registry);

}  // namespace liftpark
