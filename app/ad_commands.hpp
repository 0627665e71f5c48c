#pragma once
// Automation words for the ad networks' stand-ins (fills, latencies, closing an ad, driving a video), the
// network switch, and the service trace that every outside service appends to. docs/automation.md lists
// them.

namespace liftpark_app {

class Automation;

/** Adds `ads`, `video`, `network` and `trace mark`, and the queries `ad ...`, `video ...`, `network` and
 *  `trace ...`. The ad words fail a line in a run that has no stand-ins. */
void add_ad_commands(Automation& automation);

}  // namespace liftpark_app
