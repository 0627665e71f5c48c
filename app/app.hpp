#pragma once
// The LiftPark executable: command line, content and data locations, and the main loop.

#include "engine/setup/engine_setup.hpp"

namespace liftpark_app {

/**
 * Runs the game as the command line asks (see `liftpark --help`) and returns the process exit code. The
 * game's classes are registered first, then whatever `extra` adds (the test bed's behaviours).
 */
int run(int argc, char** argv, lp::ClassList extra = nullptr);

}  // namespace liftpark_app
