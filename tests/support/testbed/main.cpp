// The game's executable with the test behaviours registered beside the game's, for the engine scenarios.
#include "app/app.hpp"
#include "tests/support/test_behaviours.hpp"

int main(int argc, char** argv) { return liftpark_app::run(argc, argv, lp_test::register_test_behaviours); }
