#pragma once
// What the menu screens share: the click on the screen's own audio source, and the entries of a
// list that unlock (an entry is a button on its own object with a lock marker among its children). An entry
// without its marker still unlocks its button and an empty slot is skipped; either is logged once per visit,
// and `liftpark --check-content` reports both from the scene file.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"

namespace lp {
class Behaviour;
}

namespace liftpark {

/** Plays `clip` once on the audio source of the screen controller's object; a missing source costs the sound. */
void play_screen_click(const lp::Behaviour& screen, const std::string& clip);

/** Whether the device is a phone: the selection screens' Escape goes back only there. */
bool back_key_leaves_screen();

/** Which of a button's two flags unlocking switches on. */
enum class UnlockFlag { Interactable, Enabled };

/** What is wrong with entry `index` of a list named `field` ("MissionOneSelection_ZR61.levelsContent") whose
 *  lock marker is child `marker_child`: an empty slot, no lock marker, no button; "" when it is fine. */
std::string entry_fault(const lp::GameObject* entry, std::string_view field, std::size_t index,
                        std::size_t marker_child);

/** The faults of every entry of a list, one line each. */
std::vector<std::string> entry_faults(const std::vector<lp::Ref<lp::GameObject>>& entries, std::string_view field,
                                      std::size_t marker_child);

/** Unlocks the entries of one list of a screen, logging each fault once for the life of the unlocker. */
class EntryUnlocker {
 public:
  EntryUnlocker(std::string field, std::size_t marker_child, UnlockFlag flag)
      : m_field(std::move(field)), m_marker_child(marker_child), m_flag(flag) {}

  /** Entries 0 to `count` - 1 that the list holds: the button switched on, the lock marker hidden. */
  void unlock(const std::vector<lp::Ref<lp::GameObject>>& entries, long long count);

 private:
  std::string m_field;
  std::size_t m_marker_child;
  UnlockFlag m_flag;
  std::set<std::size_t> m_logged;
};

}  // namespace liftpark
