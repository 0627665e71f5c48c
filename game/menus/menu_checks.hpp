#pragma once
// The selection screens' own rules, which a scene file can break without any load error: each would
// otherwise show only in play, as an entry that never unlocks or a level button that starts another level.
// `liftpark --check-content` runs these on every scene of the build list.

#include <memory>
#include <string>
#include <vector>

namespace lp {
class GameObject;
}

namespace liftpark {

/** The Elevated and Ramp level counts, one level selection entry each. */
inline constexpr std::size_t k_elevated_level_entries = 70;
inline constexpr std::size_t k_ramp_level_entries = 30;

/**
 * Checks the selection controllers among the built roots of one scene, and returns one line per fault naming
 * the object and the field ("object 'LevelSelection': field 'LevelSelection_ZR61.levelsContent[4]': empty
 * slot, skipped"). An empty result means every rule holds:
 *  - no entry of MissionOneSelection_ZR61.levelsContent nor of LevelSelection_ZR61.levelsContent or
 *    levelsContentMR is an empty slot; each carries a Button and its lock marker (child 0 of a mission
 *    entry, child 1 of a level entry);
 *  - mission entry i's click calls OnBtnLevel(i + 1);
 *  - the level lists hold k_elevated_level_entries and k_ramp_level_entries entries; level entry i's click
 *    calls LevelSelect (LevelSelectMR) with i, and its lock marker carries a Button whose click calls
 *    LevelSelectForLockbtn (LevelSelectForLockbtnMR).
 */
std::vector<std::string> check_selection_screens(const std::vector<std::unique_ptr<lp::GameObject>>& roots);

}  // namespace liftpark
