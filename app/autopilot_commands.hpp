#pragma once
// Automation words for the autopilot (game/autopilot): switching it on and off, and where it is on its route.

namespace liftpark_app {

class Automation;

/** `autopilot on|off`; queries `autopilot step` (the step driven, or "none") and `autopilot route` (the
 *  route's path, or "none"). */
void add_autopilot_commands(Automation& automation);

}  // namespace liftpark_app
