#include "app/window_run.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <fmt/format.h>

#include "app/automation.hpp"
#include "app/scene_loads.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/desktop_launcher.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/window.hpp"
#include "services/ads/stand_in_ads.hpp"

namespace liftpark_app {

namespace {

/** The longest frame the game is told about: past this a stall counts as this much. */
constexpr double k_max_frame_delta = 0.1;

volatile std::sig_atomic_t g_stop = 0;
extern "C" void on_window_stop_signal(int) { g_stop = 1; }

using Clock = std::chrono::steady_clock;

// Tells of the scene loads that failed since outcome `seen`: each on standard error, the first of the run on
// the error screen, where it stays until the window closes. After the first frame, the one that loads it, a
// start scene that did not load at all counts too. True once a load of the run has failed.
bool tell_failed_loads(const SceneLoads& loads, std::size_t& seen, long frames, const std::string& start,
                       lp::render::Window& window) {
  const auto show = [&window](const std::string& title, const std::string& detail) {
    if (window.error_title().empty()) window.show_error(title, detail);
  };
  for (; seen < loads.outcomes().size(); ++seen) {
    const SceneLoads::Outcome& outcome = loads.outcomes()[seen];
    if (outcome.loaded()) continue;
    std::cerr << "liftpark: " << load_failure_text(outcome) << '\n';
    std::string detail = outcome.errors.front();
    if (outcome.errors.size() > 1)
      detail += fmt::format("\n\n... and {} more error{} in the log.", outcome.errors.size() - 1,
                            outcome.errors.size() == 2 ? "" : "s");
    show(fmt::format("The scene '{}' cannot be loaded", outcome.scene), detail);
  }
  if (frames == 1 && !loads.last_of(start)) {
    const std::string problem = start_scene_problem(loads, start);
    std::cerr << "liftpark: " << problem << '\n';
    show(fmt::format("The scene '{}' cannot be loaded", start), problem);
  }
  return !window.error_title().empty();
}

// The ad networks' placeholders as the window draws them: a labelled panel for each banner stack that is up,
// and a full-window placeholder for an interstitial (with its close button) or a video (with its countdown,
// skip button and click area). Clearly not the game's: dark panels with an amber edge, marked "AD".
std::vector<lp::render::OverlayItem> ad_overlay(const lp::Engine& engine, lp::Vec2 window) {
  using lp::render::OverlayColor;
  using lp::render::OverlayItem;
  const liftpark::services::AdScreen screen = liftpark::services::ad_screen(engine, window.x, window.y);
  const OverlayColor panel{32, 34, 44, 235}, edge{250, 190, 40, 255}, label{255, 232, 160, 255};
  const auto item = [](const liftpark::services::AdRect& r, OverlayColor fill, OverlayColor border, std::string text,
                       OverlayColor text_colour, float text_size = 0) {
    return OverlayItem{{r.x, r.y}, {r.w, r.h}, fill, border, std::move(text), text_size, text_colour};
  };
  std::vector<OverlayItem> items;
  for (const liftpark::services::AdPanel& p : screen.panels) {
    const std::string stack = p.count > 1 ? fmt::format("  \u00d7{}", p.count) : "";
    items.push_back(item(p.rect, panel, edge,
                         fmt::format("AD  {} #{}{}\n{}", p.position, p.index, stack, p.id.empty() ? "(no id)" : p.id),
                         label));
  }
  if (!screen.full) return items;
  const liftpark::services::FullWindowAd& full = *screen.full;
  const float scale = std::sqrt((window.x / 1280) * (window.y / 720));
  const liftpark::services::AdRect whole{0, 0, window.x, window.y};
  items.push_back(item(whole, {14, 15, 22, 255}, edge, "", label));
  const liftpark::services::AdRect middle{window.x * 0.15f, window.y * 0.3f, window.x * 0.7f, window.y * 0.4f};
  if (full.kind == "video") {
    const std::string left = full.remaining < 0 ? "plays until skipped"
                             : full.started     ? fmt::format("{:.0f} s left", std::ceil(full.remaining))
                                                : "starting";
    items.push_back(
        item(middle, {}, {}, fmt::format("AD\nvideo placeholder: {}\n{}", full.name, left), label, 56 * scale));
    const liftpark::services::AdRect hint{0, window.y * 0.72f, window.x, 40 * scale};
    items.push_back(item(hint, {}, {}, "a click here counts as a click on the ad", {200, 200, 210, 255}, 24 * scale));
    items.push_back(item(full.skip, {70, 70, 84, 255}, edge, "Skip >>", {255, 255, 255, 255}, 30 * scale));
  } else {
    items.push_back(
        item(middle, {}, {},
             fmt::format("AD\n{} placeholder\n{}", full.kind == "inter" ? "interstitial" : "rewarded", full.name),
             label, 56 * scale));
    items.push_back(item(full.close, {200, 64, 52, 255}, {255, 255, 255, 255}, "X", {255, 255, 255, 255}));
  }
  return items;
}

}  // namespace

std::unique_ptr<lp::render::Window> open_game_window(bool unattended, std::string* error) {
  lp::render::WindowOptions options;
  options.vsync = !unattended;
  std::string first_error;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool driver_asked = driver && *driver;
  // Without a display SDL falls back to drawing offscreen, which nobody would see: play runs headless then.
  options.needs_display = !unattended;
  if (auto w = lp::render::Window::open(options, &first_error)) return w;
  if (unattended && !driver_asked) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::string second_error;
    if (auto w = lp::render::Window::open(options, &second_error)) {
      lp::log::info("window: {}; drawing offscreen", first_error);
      return w;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
    first_error += "; offscreen: " + second_error;
  }
  if (error) *error = first_error;
  return nullptr;
}

int play_in_window(lp::Engine& engine, lp::render::Window& window, const std::string& start,
                   std::optional<double> seconds) {
  g_stop = 0;
  std::signal(SIGINT, on_window_stop_signal);
  std::signal(SIGTERM, on_window_stop_signal);
  const SceneLoads loads(engine.scenes());
  engine.scenes().load(start);
  auto last = Clock::now();
  double played = 0;
  long frames = 0;
  bool drawable = true;
  std::size_t seen = 0;
  int code = 0;
  while (!g_stop && window.poll_events(engine)) {
    const auto frame_start = Clock::now();
    double dt = frames == 0 ? 1.0 / 60 : std::chrono::duration<double>(frame_start - last).count();
    last = frame_start;
    dt = std::clamp(dt, 0.0, k_max_frame_delta);
    // The GUI pass runs for frames that will be seen.
    engine.set_gui_pass(drawable);
    engine.frame(dt);
    ++frames;
    // A scene that cannot be loaded stays on screen until the player closes the window; the run then fails.
    if (tell_failed_loads(loads, seen, frames, start, window)) code = 1;
    drawable = window.draw(engine);
    // The game asked to quit (the exit dialog's Yes): the window closes after this frame, as it was drawn.
    if (engine.platform().quit_requested()) break;
    played += dt;
    if (seconds && played >= *seconds - 1e-9) break;
    if (const int fps = engine.clock().target_frame_rate(); fps > 0)
      std::this_thread::sleep_until(
          frame_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps)));
    else if (!drawable)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // minimised: no swap paces the loop
  }
  lp::log::info("window run ended after {} frames in '{}'", frames, engine.scenes().current_name());
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return code;
}

int screenshot_run(lp::Engine& engine, lp::render::Window& window, const std::string& start,
                   const std::filesystem::path& file) {
  const SceneLoads loads(engine.scenes());
  engine.scenes().load(start);
  std::size_t seen = 0;
  bool failed = false;
  for (int frame = 1; frame <= 60; ++frame) {
    window.poll_events(engine);
    engine.set_gui_pass(true);
    engine.frame(1.0 / 60);
    // The picture of a scene that cannot be loaded is the error screen a player would see; the run fails.
    failed = tell_failed_loads(loads, seen, frame, start, window) || failed;
    window.draw(engine);
  }
  std::string error;
  if (!window.screenshot(engine, file, &error)) {
    std::cerr << "liftpark: screenshot: " << error << '\n';
    return 1;
  }
  std::cout << "liftpark: wrote " << file.string() << " of scene '" << engine.scenes().current_name() << "'\n";
  return failed ? 1 : 0;
}

void use_window_platform(lp::Engine& engine, lp::render::Window& window, bool attended) {
  // The ads' placeholders over the game; a press on a full-window ad is the ad's.
  window.set_overlay([&engine](lp::Vec2 size) { return ad_overlay(engine, size); },
                     [&engine](lp::Vec2 at, lp::Vec2 size) {
                       return liftpark::services::press_ad_screen(engine, size.x, size.y, at.x, at.y);
                     });
  lp::Platform& platform = engine.platform();
  platform.set_notice_listener(
      [&window](const std::string& text, double seconds) { window.show_notice(text, seconds); });
  // Scripts and screenshots in a window still launch nothing and leave the player's clipboard alone.
  if (!attended) return;
  platform.set_link_launcher(std::make_unique<lp::DesktopLinkLauncher>());
  platform.set_clipboard_writer([](const std::string& text, std::string& error) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
  });
}

void forget_window_platform(lp::Engine& engine) {
  lp::Platform& platform = engine.platform();
  platform.set_notice_listener({});
  platform.set_clipboard_writer({});
  platform.set_link_launcher(nullptr);
}

std::function<bool(double)> window_frames(lp::Engine& engine, lp::render::Window& window) {
  g_stop = 0;
  std::signal(SIGINT, on_window_stop_signal);
  std::signal(SIGTERM, on_window_stop_signal);
  return [&engine, &window, next = Clock::now()](double dt) mutable {
    if (g_stop || !window.poll_events(engine)) return false;
    engine.set_gui_pass(true);
    engine.frame(dt);
    window.draw(engine);
    // A watched demo runs at the pace of the game's own clock, however fast the frames go.
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
    const auto now = Clock::now();
    if (now > next + std::chrono::milliseconds(200)) next = now;
    std::this_thread::sleep_until(next);
    return !engine.platform().quit_requested();
  };
}

void add_window_commands(Automation& automation, lp::render::Window& window) {
  automation.set_frame_function([&automation, &window](double dt) {
    lp::Engine& engine = automation.engine();
    window.poll_events(engine);
    engine.set_gui_pass(true);
    engine.frame(dt);
    window.draw(engine);
  });
  automation.add_command(
      "screenshot",
      [](const std::vector<std::string>& a) {
        if (a.size() != 1) throw ScriptSyntaxError("usage: screenshot FILE");
      },
      [&window](Automation& s, const std::vector<std::string>& a) {
        std::string error;
        if (!window.screenshot(s.engine(), a[0], &error)) throw ScriptFailure("screenshot " + a[0] + ": " + error);
      });
  // A click as the player makes it, through the window's own event queue: the ad overlay takes it first,
  // then the game's buttons. `pointer click` presses in the next frame and lets go in the one after.
  automation.add_command(
      "pointer",
      [](const std::vector<std::string>& a) {
        check_args(a, 3, 3, "pointer down|up|click X Y");
        if (a[0] != "down" && a[0] != "up" && a[0] != "click")
          throw ScriptSyntaxError("'" + a[0] + "' is not down, up or click");
        check_float(a[1]);
        check_float(a[2]);
      },
      [&window](Automation& s, const std::vector<std::string>& a) {
        const lp::Vec2 at(*parse_float(a[1]), *parse_float(a[2]));
        if (a[0] != "up") window.queue_mouse_button(at, true);
        if (a[0] == "click") s.run_frames(1);
        if (a[0] != "down") window.queue_mouse_button(at, false);
      });
  const auto times = [&window]() {
    const lp::render::FrameTimes t = window.frame_times();
    if (t.frames == 0) throw ScriptFailure("no frame has been drawn yet");
    return t;
  };
  automation.add_query(
      "frametime", 0, [times](Automation&, const auto&) { return format_number(static_cast<float>(times().draw_ms)); });
  automation.add_query("frametime submit", 0, [times](Automation&, const auto&) {
    return format_number(static_cast<float>(times().submit_ms));
  });
  automation.add_query("frametime cpu", 0,
                       [times](Automation&, const auto&) { return format_number(static_cast<float>(times().cpu_ms)); });
  automation.add_query("drawn objects", 0,
                       [&window](Automation&, const auto&) { return std::to_string(window.scene_stats().objects); });
}

}  // namespace liftpark_app
