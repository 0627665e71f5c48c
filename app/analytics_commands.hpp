#pragma once
// Automation queries on the analytics events of this run.

namespace liftpark::services {
class LocalAnalytics;
}

namespace liftpark_app {

class Automation;

/** `analytics count EVENT`: how many events named EVENT this run sent; `analytics last EVENT`: the parameter
 *  value of the last one ("" when there was none). Both read `analytics`, which outlives the runner. */
void add_analytics_commands(Automation& automation, const liftpark::services::LocalAnalytics& analytics);

}  // namespace liftpark_app
