#pragma once
// The stored settings keys of the game's progress, shared by the screens that read and write them. They
// survive restarts; class-wide fields (which survive scene loads only) live as static members of their
// classes.

namespace liftpark::keys {

/** int: the Elevated-mode level set up next, and the highest one the level selection unlocks. */
inline constexpr const char* level_number = "level_number";
/** int: the same for Ramp mode. */
inline constexpr const char* level_numberMR = "level_numberMR";
/** The stored level key of a mode: `level_number` for Elevated, `level_numberMR` for Ramp. */
constexpr const char* level_key(bool elevated) { return elevated ? level_number : level_numberMR; }
/** int: how many missions the mission selection unlocks. */
inline constexpr const char* MissionOpen = "MissionOpen";
/** int: the vehicle-manager slot the player drives, and the one driven before the last switch. */
inline constexpr const char* SelectedPlayer = "SelectedPlayer";
inline constexpr const char* PreviousPlayer = "PreviousPlayer";
/** string holding a whole number: every how many won levels the success dialog shows an interstitial. */
inline constexpr const char* ShowAdAfterLevel = "ShowAdAfterLevel";
/** int: 1 enables the animator of the dialogs' "OUTER" object. */
inline constexpr const char* EnableDelayForbuttonsOnDialogs = "EnableDelayForbuttonsOnDialogs";
/** int: 1 keeps the level selection's loading panel up 3 s before the gameplay scene loads. */
inline constexpr const char* EnableDelayForLevelSelectionLoadingPanel = "EnableDelayForLevelSelectionLoadingPanel";
/** strings: the app's package identifier and the main menu's links. */
inline constexpr const char* BundleIdentifier = "BundleIdentifier";
inline constexpr const char* PrivacyPolicy = "PrivacyPolicy";
inline constexpr const char* MoreApps = "MoreApps";

}  // namespace liftpark::keys
