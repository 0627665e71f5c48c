/*
 * Walks the object trees of a built scene, finds the mission and level selection controllers in
 * them and turns each broken rule into one line of text. check_selection_screens owns the list of
 * faults, and ScreenChecks appends to it while check_tree recurses. Slot, button and marker faults
 * come from entry_faults, the same wording the screens log in play; click targets are compared
 * here by class, method and argument. The objects are only read.
 */
#include "game/menus/menu_checks.hpp"

#include <fmt/format.h>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/media/button.hpp"
#include "game/menus/level_selection.hpp"
#include "game/menus/mission_selection.hpp"
#include "game/menus/selection_entries.hpp"

namespace liftpark {
namespace {

using Entries = std::vector<lp::Ref<lp::GameObject>>;

/** Whether `event` calls `method` of `cls` with `arg` ("" for a method without one). */
bool calls(const lp::Event& event, std::string_view cls, std::string_view method, std::string_view arg = "") {
  // One matching binding is enough, and further bindings on the same event are accepted. A binding
  // whose class or method is not resolved counts as no match. Arguments are compared as text, so
  // "4" matches 4 but "04" does not.
  for (const lp::EventBinding& b : event.bindings)
    if (b.cls && b.method && b.cls->name == cls && b.method->name == method && b.argument == arg) return true;
  return false;
}

class ScreenChecks {
 public:
  // Keeps a reference to the caller's list, which must outlive this object.
  explicit ScreenChecks(std::vector<std::string>& faults) : m_faults(faults) {}

  void missions(const MissionOneSelection_ZR61& screen) {
    // Set before any check runs, because fault() puts this path at the head of every line.
    m_owner = screen.game_object().path();
    const Entries& entries = screen.levelsContent;
    entry_list(entries, "MissionOneSelection_ZR61.levelsContent", 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Entries count from 0 and handlers from 1, so entry 2 must call OnBtnLevel3.
      const std::string method = fmt::format("OnBtnLevel{}", i + 1);
      if (clicks(entries[i].get()) && !calls(*clicks(entries[i].get()), "MissionOneSelection_ZR61", method))
        fault(fmt::format("field 'MissionOneSelection_ZR61.levelsContent[{}]': entry '{}' does not call {}", i,
                          entries[i]->path(), method));
    }
  }

  void levels(const LevelSelection_ZR61& screen) {
    m_owner = screen.game_object().path();
    level_list(screen.levelsContent, "levelsContent", k_elevated_level_entries, "LevelSelect", "LevelSelectForLockbtn");
    level_list(screen.levelsContentMR, "levelsContentMR", k_ramp_level_entries, "LevelSelectMR",
               "LevelSelectForLockbtnMR");
  }

 private:
  // Null stands for both an empty slot and an entry without a Button. Callers test for it before
  // they dereference, and since entry_list has already named those faults, no entry is reported
  // twice for them.
  static const lp::Event* clicks(const lp::GameObject* entry) {
    const auto* button = entry ? entry->get_component<lp::Button>() : nullptr;
    return button ? &button->on_click : nullptr;
  }

  void fault(const std::string& what) { m_faults.push_back(fmt::format("object '{}': {}", m_owner, what)); }

  void entry_list(const Entries& entries, std::string_view field, std::size_t marker_child) {
    for (const std::string& f : entry_faults(entries, field, marker_child)) fault(f);
  }

  void level_list(const Entries& entries, std::string_view field, std::size_t count, std::string_view pick,
                  std::string_view locked) {
    const std::string name = fmt::format("LevelSelection_ZR61.{}", field);
    // A wrong size is one fault and does not stop the check: a list of 69 where 70 are needed gets
    // this line, and its 69 entries are still examined.
    if (entries.size() != count)
      fault(fmt::format("field '{}': holds {} entries, one per level needs {}", name, entries.size(), count));
    entry_list(entries, name, 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const lp::GameObject* entry = entries[i].get();
      if (!clicks(entry)) continue;  // reported above
      // Unlike the mission entries there is no shift: entry 4 must pass "4".
      if (!calls(*clicks(entry), "LevelSelection_ZR61", pick, std::to_string(i)))
        fault(fmt::format("field '{}[{}]': entry '{}' does not call {} with {}", name, i, entry->path(), pick, i));
      // The entry cannot be null here, since clicks() found a Button on it. A missing marker was
      // reported by entry_list, so only a marker that exists is tested for its own button.
      const lp::Event* lock = clicks(entry->child(1));
      if (entry->child(1) && (!lock || !calls(*lock, "LevelSelection_ZR61", locked)))
        fault(fmt::format("field '{}[{}]': the lock marker '{}' has no Button that calls {}", name, i,
                          entry->child(1)->path(), locked));
    }
  }

  std::vector<std::string>& m_faults;
  std::string m_owner;
};

// Handles an object before its children, so faults come out in tree order. Both loops take every
// controller of their type on the object, not just the first.
void check_tree(const lp::GameObject& object, ScreenChecks& checks) {
  for (const auto* screen : object.get_components<MissionOneSelection_ZR61>()) checks.missions(*screen);
  for (const auto* screen : object.get_components<LevelSelection_ZR61>()) checks.levels(*screen);
  for (const auto& child : object.children()) check_tree(*child, checks);
}

}  // namespace

std::vector<std::string> check_selection_screens(const std::vector<std::unique_ptr<lp::GameObject>>& roots) {
  std::vector<std::string> faults;
  ScreenChecks checks(faults);
  for (const auto& root : roots) check_tree(*root, checks);
  return faults;
}

}  // namespace liftpark
