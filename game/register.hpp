#pragma once
// Every behaviour class of the game, added to the registry under the names its scenes use.

#include "engine/setup/engine_setup.hpp"

namespace liftpark {

void register_classes(lp::Registry& registry);

/** What the game asks of a ready engine (lp::make_engine): the add-ons' classes and its own, then `extra`. */
lp::EngineSetup game_setup(lp::ClassList extra = nullptr);

}  // namespace liftpark
