#pragma once
// The runner's words for the device's services: the links the game opened, the clipboard and its notice,
// a quit request, and which kind of device the screens believe they run on.

namespace liftpark_app {

class Automation;

/** `platform android|desktop` and `link open LINK [KEY]`; queries `platform`, `link count`, `link last`,
 *  `link launched last`, `link refused count`, `quit`, `clipboard` and `notice`. */
void add_platform_commands(Automation& automation);

}  // namespace liftpark_app
