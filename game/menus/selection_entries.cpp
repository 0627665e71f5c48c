/*
 * Holds the click sound and the lock handling that the menu screens share. entry_fault words each
 * fault in one place: entry_faults collects the lines for a whole list, and EntryUnlocker::unlock
 * logs them in play before doing what it still can for the entry. unlock may be called every
 * frame, as the mission screen does, because it sets the same states again and remembers which
 * entries it has logged.
 */
#include "game/menus/selection_entries.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/behaviour.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/button.hpp"
#include "engine/platform/log.hpp"

namespace liftpark {

void play_screen_click(const lp::Behaviour& screen, const std::string& clip) {
  if (auto* source = screen.game_object().get_component<lp::AudioSource>())
    source->play_once(clip);
  else
    lp::log::warn("{} on '{}': no AudioSource for '{}'", screen.class_name(), screen.game_object().path(), clip);
}

bool back_key_leaves_screen() { return lp::engine().platform().is_android(); }

std::string entry_fault(const lp::GameObject* entry, std::string_view field, std::size_t index,
                        std::size_t marker_child) {
  const std::string where = fmt::format("field '{}[{}]'", field, index);
  // The null test must come first, as the later ones dereference the entry. Only the first fault
  // is returned: an entry with neither button nor marker is reported for its button alone.
  if (!entry) return where + ": empty slot, skipped";
  if (!entry->get_component<lp::Button>())
    return fmt::format("{}: entry '{}' has no Button to unlock", where, entry->path());
  if (!entry->child(marker_child))
    return fmt::format("{}: entry '{}' has no lock marker (child {}); its button still unlocks", where, entry->path(),
                       marker_child);
  return "";
}

std::vector<std::string> entry_faults(const std::vector<lp::Ref<lp::GameObject>>& entries, std::string_view field,
                                      std::size_t marker_child) {
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string fault = entry_fault(entries[i].get(), field, i, marker_child);
    if (!fault.empty()) faults.push_back(std::move(fault));
  }
  return faults;
}

void EntryUnlocker::unlock(const std::vector<lp::Ref<lp::GameObject>>& entries, long long count) {
  // Zero and below are handled before the cast, since -1 as an unsigned number would be huge and
  // unlock the whole list. With 4 entries, a count of 5 gives 4 and a count of -1 gives 0.
  const std::size_t end =
      count <= 0 ? 0 : std::min<unsigned long long>(entries.size(), static_cast<unsigned long long>(count));
  for (std::size_t i = 0; i < end; ++i) {
    lp::GameObject* entry = entries[i].get();
    // A faulty entry is named once; the rest of the list still unlocks.
    if (!m_logged.contains(i)) {
      // An entry without a fault is examined on every call, so one that breaks later is still
      // logged. Once logged, its index is not examined again.
      const std::string fault = entry_fault(entry, m_field, i, m_marker_child);
      if (!fault.empty()) {
        lp::log::warn("{}", fault);
        m_logged.insert(i);
      }
    }
    if (!entry) continue;
    if (auto* button = entry->get_component<lp::Button>()) {
      if (m_flag == UnlockFlag::Interactable)
        button->interactable = true;
      else
        button->set_enabled(true);
    }
    // Goes one way only: nothing here shows a marker again or switches a button off when the count
    // drops.
    if (lp::GameObject* marker = entry->child(m_marker_child)) marker->set_active(false);
  }
}

}  // namespace liftpark
