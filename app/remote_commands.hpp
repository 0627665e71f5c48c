#pragma once
// Automation words for the remote settings: a settings server on this machine that a script drives (what it
// answers, how late, or not at all), the client's cache, and queries on what the client asked and heard.

namespace liftpark_app {

class Automation;

/**
 * The `remote ...` and `services init ...` words and the `remote ...` queries (docs/automation.md). The
 * first `remote` word starts a loopback HTTP server on 127.0.0.1 with a port of its own and points the run's
 * remote settings client at it; the server stops when the runner goes.
 */
void add_remote_commands(Automation& automation);

}  // namespace liftpark_app
