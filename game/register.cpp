#include "game/register.hpp"

#include "engine/core/registry.hpp"

namespace liftpark {

void register_classes(lp::Registry& /*registry*/) {
  // The game's behaviour classes are added here as they are written.
}

}  // namespace liftpark
