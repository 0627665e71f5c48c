#pragma once
// The gameplay top bar's level number: the level the player picked in the menus, counted from 1.

#include "engine/core/behaviour.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/** Writes "LEVEL n" into the Text on its own object when it starts: the stored level of the mode being
 *  played ("level_number" in Elevated mode, "level_numberMR" in Ramp mode), plus one. */
class LevelBanner : public lp::Behaviour {
 public:
  void on_start() override;
};

void register_level_banner(lp::Registry& registry);

}  // namespace liftpark
