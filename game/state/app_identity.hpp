#pragma once
// Who the game is to the stores and the outside services: its package identifier, which the ad manager stores
// under "BundleIdentifier" after a fresh remote response and the main menu's rate and share links carry.

namespace liftpark {

inline constexpr const char* k_package_identifier = "org.liftpark.game";

}  // namespace liftpark
