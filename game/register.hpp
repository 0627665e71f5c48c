#pragma once
// Every behaviour class of the game, added to the registry under the names its scenes use.

namespace lp {
struct Registry;
}

namespace liftpark {

void register_classes(lp::Registry& registry);

}  // namespace liftpark
