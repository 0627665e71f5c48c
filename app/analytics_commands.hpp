#pragma once
// Automation words and queries on the analytics client of this run.

namespace liftpark::services {
class LocalAnalytics;
}

namespace liftpark_app {

class Automation;

/** `analytics count EVENT`: how many events named EVENT this run sent; `analytics last EVENT`: the parameter
 *  value of the last one ("" when there was none); `analytics seq EVENT`: the trace number of the last one;
 *  `analytics deps available|missing|other`: what the next dependency check finds. All use `analytics`,
 *  which outlives the runner. */
void add_analytics_commands(Automation& automation, liftpark::services::LocalAnalytics& analytics);

}  // namespace liftpark_app
