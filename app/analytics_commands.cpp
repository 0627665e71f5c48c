#include "app/analytics_commands.hpp"

#include <string>

#include "app/automation.hpp"
#include "engine/core/engine.hpp"
#include "services/analytics/analytics.hpp"
#include "services/remote_config/remote_config.hpp"

namespace liftpark_app {

void add_analytics_commands(Automation& automation, liftpark::services::LocalAnalytics& analytics) {
  automation.add_query("analytics count", 1,
                       [&analytics](Automation&, const auto& a) { return std::to_string(analytics.count(a[0])); });
  automation.add_query("analytics last", 1,
                       [&analytics](Automation&, const auto& a) { return analytics.last_value(a[0]).value_or(""); });
  automation.add_query("analytics seq", 1, [](Automation& s, const auto& a) {
    // Events are written to the trace as "NAME PARAM=VALUE", with NAME escaped as in the log.
    const std::string prefix = liftpark::services::escape_for_log(a[0]) + " ";
    const auto entries = s.engine().platform().trace().entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->kind == "event" && it->detail.starts_with(prefix)) return std::to_string(it->seq);
    throw ScriptFailure("no event '" + a[0] + "' is in the trace");
  });
  automation.add_command(
      "analytics",
      [](const auto& a) {
        constexpr const char* usage = "analytics deps available|missing|other, or analytics wait";
        check_args(a, 1, 2, usage);
        if (a[0] == "wait" && a.size() == 1) return;
        if (a[0] != "deps" || a.size() != 2 || !liftpark::services::dependency_status_from_name(a[1]))
          throw ScriptSyntaxError(std::string("usage: ") + usage);
      },
      [&analytics](Automation&, const auto& a) {
        // The dependency check answers on a thread of its own, so a script that reads what it logged first
        // waits for it; the check itself takes no time.
        if (a[0] == "wait") {
          analytics.wait_for_checks();
          return;
        }
        analytics.set_dependency_status(*liftpark::services::dependency_status_from_name(a[1]));
      });
}

}  // namespace liftpark_app
