#pragma once
// The game in a window: play until the window closes, a script whose frames are drawn, a screenshot run.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lp {
class Engine;
namespace render {
class Window;
}
}  // namespace lp

namespace liftpark_app {

class Automation;

/** The exit code of a window run (a script with --window, a screenshot) where no window can be opened. */
constexpr int k_exit_no_display = 77;

/** How long the notice that progress could not be saved stays on screen. */
constexpr double k_save_notice_seconds = 4;

/**
 * Opens the game's window, 1280x720. `unattended` runs (scripts, screenshots) need no one to look: where
 * there is no display they draw through the offscreen video driver instead. Null, with the reason in
 * `error`, when no window can be had; vsync only for runs someone watches.
 */
std::unique_ptr<lp::render::Window> open_game_window(bool unattended, std::string* error);

/**
 * Plays from scene `start` until the window closes, the game asks to quit (after that frame is drawn), a
 * stop signal arrives, or `seconds` of unscaled time have passed. Each frame takes the real time since the last
 * one, at most 0.1 s (a dragged window or a stall never fast-forwards the game), and waits out the clock's target
 * frame rate. A scene that fails to load shows its first error on screen until the window closes, and the run
 * returns 1.
 */
int play_in_window(lp::Engine& engine, lp::render::Window& window, const std::string& start,
                   std::optional<double> seconds);

/** Draws `start` for one second of frames of 1/60 s and writes a PNG; 1 when a
 *  scene failed to load, whose error screen is then the picture. */
int screenshot_run(lp::Engine& engine, lp::render::Window& window, const std::string& start,
                   const std::filesystem::path& file);

/** One drawn frame for runs that drive the clock themselves (`--autoplay` in a window): the window's events,
 *  a frame of the given delta, drawn, then a wait to real time. False once the window is closed or a stop
 *  signal came. */
std::function<bool(double dt)> window_frames(lp::Engine& engine, lp::render::Window& window);

/** Shows the game's notices (the clipboard's) in `window`. Runs someone watches (`attended`) also open
 *  links in the desktop's browser and write the system clipboard; scripts and screenshots only record. */
void use_window_platform(lp::Engine& engine, lp::render::Window& window, bool attended);
/** Undoes use_window_platform, before the window goes. */
void forget_window_platform(lp::Engine& engine);

/** Makes each of the script's frames a drawn one and adds `screenshot FILE`, `frametime`, `frametime submit`
 *  and `drawn objects`. */
void add_window_commands(Automation& automation, lp::render::Window& window);

}  // namespace liftpark_app
