#pragma once
// The driving behaviours: the game's vehicle manager, the touch input, the path follower and the camera
// behaviours. The vehicle package must be registered first.

namespace lp {
struct Registry;
}

namespace liftpark {

void register_driving(lp::Registry& registry);

}  // namespace liftpark
