/*
 * Lets a script switch the autopilot on and off and ask where it is. The command attaches it to
 * the engine or detaches it, and the queries look it up there each time, so no state is kept here.
 * With no autopilot attached, both queries answer "none" and do not fail.
 */
#include "app/autopilot_commands.hpp"

#include <string>
#include <vector>

#include "app/automation.hpp"
#include "app/script_words.hpp"
#include "game/autopilot/autopilot.hpp"

namespace liftpark_app {

void add_autopilot_commands(Automation& automation) {
  automation.add_command(
      "autopilot",
      [](const std::vector<std::string>& a) {
        if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) throw ScriptSyntaxError("usage: autopilot on|off");
      },
      [](Automation& s, const std::vector<std::string>& a) {
        if (a[0] == "on")
          liftpark::Autopilot::attach(s.engine());
        else
          liftpark::Autopilot::detach(s.engine());
      });
  automation.add_query("autopilot step", 0, [](Automation& s, const auto&) {
    const liftpark::Autopilot* pilot = liftpark::Autopilot::find(s.engine());
    // A missing autopilot and one that reports a negative step share the same path, so both read
    // as "none"; step 0 is a real step.
    const int step = pilot ? pilot->step_index() : -1;
    return step < 0 ? std::string("none") : std::to_string(step);
  });
  automation.add_query("autopilot route", 0, [](Automation& s, const auto&) {
    const liftpark::Autopilot* pilot = liftpark::Autopilot::find(s.engine());
    const std::string route = pilot ? pilot->route_path() : std::string();
    return route.empty() ? std::string("none") : route;
  });
}

}  // namespace liftpark_app
