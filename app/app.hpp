#pragma once
// The LiftPark executable: command line, content and data locations, and the main loop.

#include <functional>

namespace lp {
struct Registry;
}

namespace liftpark_app {

/**
 * Runs the game as the command line asks (see `liftpark --help`) and returns the process exit code. The
 * game's classes are registered first, then whatever `extra` adds (the test bed's behaviours).
 */
int run(int argc, char** argv, const std::function<void(lp::Registry&)>& extra = {});

}  // namespace liftpark_app
