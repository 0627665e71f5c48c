#include "app/analytics_commands.hpp"

#include <string>

#include "app/automation.hpp"
#include "services/analytics/analytics.hpp"

namespace liftpark_app {

void add_analytics_commands(Automation& automation, const liftpark::services::LocalAnalytics& analytics) {
  automation.add_query("analytics count", 1, [&analytics](Automation&, const auto& a) {
    return std::to_string(analytics.count(a[0]));
  });
  automation.add_query("analytics last", 1, [&analytics](Automation&, const auto& a) {
    return analytics.last_value(a[0]).value_or("");
  });
}

}  // namespace liftpark_app
