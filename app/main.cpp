/*
 * Passes the command line to the app and returns its exit code.
 */
#include "app/app.hpp"

int main(int argc, char** argv) { return liftpark_app::run(argc, argv); }
