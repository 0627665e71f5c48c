#pragma once
// Automation commands and queries for buttons and sounds.

namespace liftpark_app {

class Automation;

/** `press|release|click OBJ` on buttons; `sound count OBJ` and `sound last OBJ` on the plays of this run. */
void add_media_commands(Automation& automation);

}  // namespace liftpark_app
