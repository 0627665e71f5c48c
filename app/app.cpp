#include "app/app.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/ad_commands.hpp"
#include "app/analytics_commands.hpp"
#include "app/automation.hpp"
#include "app/autopilot_commands.hpp"
#include "app/autoplay.hpp"
#include "app/media_commands.hpp"
#include "app/paths.hpp"
#include "app/remote_commands.hpp"
#include "app/scene_loads.hpp"
#include "app/script_words.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/scene_builder.hpp"
#include "engine/data/scene_file.hpp"
#include "engine/data/settings_file.hpp"
#include "engine/media/audio.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_script.hpp"
#include "game/ads/widgets.hpp"
#include "game/gameplay/content_checks.hpp"
#include "game/menus/consent.hpp"
#include "game/menus/menu_checks.hpp"
#include "game/register.hpp"
#include "services/ads/stand_in_ads.hpp"
#include "services/analytics/analytics.hpp"
#include "services/remote_config/http_remote_config.hpp"
#ifdef LP_WINDOW
#include "app/window_run.hpp"
#include "engine/render/window.hpp"
#endif

namespace fs = std::filesystem;

namespace liftpark_app {

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void on_stop_signal(int) { g_stop = 1; }

struct Options {
  std::optional<fs::path> content;
  std::optional<fs::path> data_dir;
  std::optional<std::string> scene;
  std::optional<fs::path> script;
  std::optional<fs::path> screenshot;
  std::optional<double> seconds;
  double dt = 1.0 / 60.0;
  bool headless = false;
  bool window = false;
  bool check_content = false;
  bool autoplay = false;
  std::string mode = "elevated";
  int level = 0;
};

// The game's own rules, checked on each scene of the build list that loads without errors: the gameplay
// scene's, the main menu's consent panel wherever a main menu is, the selection screens' entries and the ad
// widgets' slides and rings, and the ad manager's video ad client.
void check_game_content(lp::SceneFiles& files, std::vector<std::string>& errors) {
  std::vector<std::string> list_errors;
  for (const std::string& scene : files.read_build_list(list_errors)) {
    std::vector<std::string> build_errors;
    std::vector<std::unique_ptr<lp::GameObject>> roots;
    files.build(scene, roots, build_errors);
    if (!build_errors.empty()) continue;  // already reported by check_all
    const std::string file = (files.content_dir() / "scenes" / (scene + ".json")).string();
    std::vector<std::string> faults = liftpark::check_consent_panel(roots);
    for (std::string& e : liftpark::check_selection_screens(roots)) faults.push_back(std::move(e));
    for (std::string& e : liftpark::check_ad_widgets(roots)) faults.push_back(std::move(e));
    for (std::string& e : liftpark::check_ad_managers(roots)) faults.push_back(std::move(e));
    if (scene == liftpark::k_gameplay_scene)
      for (std::string& e : liftpark::check_gameplay_content(roots)) faults.push_back(std::move(e));
    for (const std::string& e : faults) errors.push_back(file + ": " + e);
  }
}

// The time options' bounds: a run's frame count, seconds / dt, always fits the frame counter. The longest
// frame is the runner's (k_max_dt).
constexpr double k_max_seconds = 1e7;  // about 115 days
constexpr double k_min_dt = 1e-6;

// A number in [lo, hi]; NaN and infinities are refused, which the library's own range check lets through.
CLI::Validator finite_within(double lo, double hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        const std::optional<double> value = parse_number(text);
        if (!value || *value < lo || *value > hi) return fmt::format("{} is not a number from {} to {}", text, lo, hi);
        return {};
      },
      fmt::format("NUMBER in [{} - {}]", lo, hi));
}

int fail(const std::string& message) {
  std::cerr << "liftpark: " << message << '\n';
  return 1;
}

// The frame loop without a window: a fixed unscaled delta per frame, either as fast as it goes or paced to
// real time, until the time is up, a stop signal arrives, the game asks to quit or a scene fails to load. Paced
// runs stand in for a window nobody could open.
int run_headless(lp::Engine& engine, const std::string& start_scene, const Options& options, bool paced) {
  g_stop = 0;
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);
  const SceneLoads loads(engine.scenes());
  engine.scenes().load(start_scene);

  const double dt = options.dt;
  // -1: until a stop signal.
  const long frames = options.seconds ? static_cast<long>(std::ceil(*options.seconds / dt - 1e-6)) : -1;
  const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(dt));
  auto next = std::chrono::steady_clock::now();
  long done = 0;
  while (!g_stop && (frames < 0 || done < frames) && !engine.platform().quit_requested()) {
    engine.frame(dt);
    ++done;
    if (done == 1) {
      if (const std::string problem = start_scene_problem(loads, start_scene); !problem.empty()) return fail(problem);
    }
    for (const SceneLoads::Outcome& outcome : loads.outcomes())
      if (!outcome.loaded()) return fail(load_failure_text(outcome));
    if (paced) {
      next += step;
      const auto now = std::chrono::steady_clock::now();
      // After a long stall (a debugger, a suspended laptop) carry on from now instead of racing to catch up.
      if (now > next + 10 * step) next = now;
      std::this_thread::sleep_until(next);
    }
  }
  lp::log::info("headless run ended after {} frames in '{}'", done, engine.scenes().current_name());
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return 0;
}

}  // namespace

int run(int argc, char** argv, lp::ClassList extra) {
  CLI::App cli{"LiftPark: drive the car onto the lift and park it."};
  Options options;
  std::string content, data_dir, scene, script, screenshot, remote_url;
  double seconds = 0;
  auto* o_content = cli.add_option("--content", content, "Read the game's content from DIR")->type_name("DIR");
  auto* o_data = cli.add_option("--data-dir", data_dir, "Keep stored settings and the log in DIR")->type_name("DIR");
  auto* o_headless = cli.add_flag("--headless", options.headless, "Run without a window, as fast as the frames go");
  auto* o_window =
      cli.add_flag("--window", options.window,
                   "Run the --script or --autoplay in a window, drawing every frame (offscreen without a display)");
  auto* o_shot = cli.add_option("--screenshot", screenshot,
                                "Draw the first scene (or --scene) for a second, write a PNG to FILE and exit")
                     ->type_name("FILE");
  auto* o_seconds = cli.add_option("--seconds", seconds, "Stop after S seconds of unscaled game time")
                        ->type_name("S")
                        ->check(finite_within(0, k_max_seconds));
  cli.add_option("--dt", options.dt, "Unscaled seconds per frame (default 1/60)")
      ->type_name("D")
      ->check(finite_within(k_min_dt, k_max_dt));
  auto* o_scene =
      cli.add_option("--scene", scene, "Start in scene NAME instead of the first of the build list")->type_name("NAME");
  auto* o_check = cli.add_flag("--check-content", options.check_content,
                               "Load every scene of the build list, print every error, and exit");
  auto* o_script = cli.add_option("--script", script, "Run an automation script headless and exit with its result")
                       ->type_name("FILE");
  auto* o_autoplay = cli.add_flag("--autoplay", options.autoplay,
                                  "Let the autopilot play the levels of --mode from --level to the last, one after "
                                  "another, and exit: 0 when every one was won");
  auto* o_mode = cli.add_option("--mode", options.mode, "With --autoplay: the mode played, elevated (default) or ramp")
                     ->type_name("MODE")
                     ->check(CLI::IsMember({"elevated", "ramp"}));
  auto* o_level = cli.add_option("--level", options.level, "With --autoplay: the first level played (default 0)")
                      ->type_name("N")
                      ->check(CLI::Range(0, 34));
  auto* o_remote = cli.add_option("--remote-config", remote_url,
                                  "Fetch the remote settings from URL for this run (https, or http to this machine)")
                       ->type_name("URL");
  o_mode->needs(o_autoplay);
  o_level->needs(o_autoplay);
  o_script->excludes(o_check)->excludes(o_scene)->excludes(o_shot);
  o_autoplay->excludes(o_script)->excludes(o_check)->excludes(o_scene)->excludes(o_shot)->excludes(o_seconds);
  o_check->excludes(o_scene)->excludes(o_shot);
  o_headless->excludes(o_window)->excludes(o_shot);
  cli.footer(
      "Without --headless the game opens a 1280x720 window (F11: full screen); with no display it says so and "
      "runs headless. Plain liftpark starts at the first scene of the build list, the start-up screen. Window "
      "runs that cannot open a window (--window, --screenshot) exit with 77.");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  if (*o_content) options.content = content;
  if (*o_data) options.data_dir = data_dir;
  if (*o_scene) options.scene = scene;
  if (*o_script) options.script = script;
  if (*o_shot) options.screenshot = screenshot;
  if (*o_seconds) options.seconds = seconds;
  if (*o_remote) {
    if (const std::string problem = liftpark::services::remote_config_url_problem(remote_url); !problem.empty()) {
      std::cerr << "--remote-config: '" << liftpark::services::escape_for_log(remote_url) << "' " << problem << '\n';
      return 2;
    }
  }
  if (options.window && !options.script && !options.autoplay) {
    std::cerr << "--window needs --script or --autoplay\n";
    return 2;
  }
  const bool elevated = options.mode == "elevated";
  if (options.autoplay && options.level >= autoplay_level_count(elevated)) {
    std::cerr << "--level: " << options.mode << " levels run from 0 to " << autoplay_level_count(elevated) - 1 << '\n';
    return 2;
  }

  const lp::EngineSetup setup = liftpark::game_setup(extra);
  const fs::path content_path = content_dir(options.content);

  if (options.check_content) {
    // The scenes are built without being played: no physics world.
    lp::EngineSetup check = setup;
    check.physics = false;
    const std::unique_ptr<lp::Engine> engine = lp::make_engine(check);
    lp::Audio audio(content_path, lp::AudioMode::Silent);
    lp::SceneFiles files(content_path, lp::Registry::global());
    std::vector<std::string> errors = files.check_all();
    check_game_content(files, errors);
    for (const auto& e : errors) std::cerr << e << '\n';
    if (!errors.empty()) {
      const std::size_t total = lp::error_count(errors);
      std::cerr << "liftpark: " << total << " error" << (total == 1 ? "" : "s") << " in " << content_path.string()
                << '\n';
      return 1;
    }
    std::cout << "liftpark: every scene of " << content_path.string() << " loads\n";
    return 0;
  }

  // Script and autoplay runs keep nothing: unless told otherwise they get a directory of their own, so that
  // they never touch the player's progress.
  std::unique_ptr<TemporaryDir> scratch;
  fs::path data_path;
  if (options.data_dir) {
    data_path = *options.data_dir;
  } else if (options.script || options.autoplay) {
    try {
      scratch = std::make_unique<TemporaryDir>();
    } catch (const std::exception& e) {
      return fail(e.what());
    }
    data_path = scratch->path();
  } else {
    data_path = default_data_dir();
  }
  if (const std::string problem = make_data_dir(data_path); !problem.empty()) return fail(problem);
  const fs::path log_file = data_path / "liftpark.log";
  lp::log::init(&log_file);
  // The log file goes before the scratch directory does.
  struct LogReset {
    ~LogReset() { lp::log::init(nullptr); }
  } log_reset;

  // Held to the end of the run: a second copy on the same directory would lose the writes of both.
  std::unique_ptr<DataDirLock> data_lock;
  std::unique_ptr<lp::Settings> settings;
  try {
    data_lock = std::make_unique<DataDirLock>(data_path);
    settings = lp::open_settings(data_path);
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  lp::SceneFiles files(content_path, lp::Registry::global());
  const std::unique_ptr<lp::Engine> ready = lp::make_engine(setup);
  lp::Engine& engine = *ready;

  // A window for play (unless told --headless), for a script told --window, and for a screenshot.
  const bool wants_window =
      options.screenshot || (options.script || options.autoplay ? options.window : !options.headless);
  const bool unattended = options.script || options.screenshot || options.autoplay;
#ifdef LP_WINDOW
  std::unique_ptr<lp::render::Window> window;
  if (wants_window) {
    std::string why;
    window = open_game_window(unattended, &why);
    if (!window && unattended) {
      std::cerr << "liftpark: cannot open a window: " << why << '\n';
      return k_exit_no_display;
    }
    if (!window) std::cout << "liftpark: " << why << "; running headless in real time (Ctrl+C to stop)" << std::endl;
  }
  const bool windowed = window != nullptr;
#else
  if (wants_window && unattended) {
    std::cerr << "liftpark: this build has no window\n";
    return 77;
  }
  if (wants_window)
    std::cout << "liftpark: this build has no window; running headless in real time (Ctrl+C to stop)" << std::endl;
  const bool windowed = false;
#endif
  // Headless runs are silent; window runs play on the sound device when there is one.
  lp::Audio audio(content_path, windowed ? lp::AudioMode::Device : lp::AudioMode::Silent);
  // Events go to DIR/analytics.jsonl; the game reaches the client through Analytics::current().
  liftpark::services::LocalAnalytics analytics(data_path);
  analytics.attach(&engine);
  struct AnalyticsDetach {
    liftpark::services::LocalAnalytics& analytics;
    ~AnalyticsDetach() { analytics.attach(nullptr); }
  } analytics_detach{analytics};
  std::vector<std::string> errors;
  std::vector<std::string> build_list = files.read_build_list(errors);
  if (!errors.empty()) {
    for (const auto& e : errors) std::cerr << e << '\n';
    return fail("cannot read the build list of " + content_path.string());
  }
  engine.scenes().set_build_list(std::move(build_list));
  engine.scenes().set_source(&files);
  engine.set_settings(std::move(settings));
  // The ad networks of every run: stand-ins drawn as placeholders. Scripts hear them in the next frame;
  // other runs wait as long as a network takes.
  liftpark::services::add_stand_in_ads(engine, options.script ? liftpark::services::StandInAdsOptions::scripted()
                                                              : liftpark::services::StandInAdsOptions::windowed());
  // The remote settings client of every run, from the stored settings; --remote-config points this run
  // elsewhere without storing it.
  {
    auto& remote = engine.add_system<liftpark::services::HttpRemoteConfig>(
        liftpark::services::remote_config_options(engine.settings(), content_path, data_path));
    if (*o_remote) remote.set_url(remote_url);
  }
#ifdef LP_WINDOW
  // The player sees that progress was not saved; the store tries again at the next change. Headless runs
  // have the store's log line, and the runner fails a script on it.
  struct NoticeReset {
    lp::Engine& engine;
    ~NoticeReset() {
      engine.settings().set_write_listener({});
      forget_window_platform(engine);
    }
  } notice_reset{engine};
  if (window) {
    use_window_platform(engine, *window, !unattended);
    engine.settings().set_write_listener([w = window.get()](const lp::Settings::WriteFailure& failure) {
      w->show_notice("Progress could not be saved: " + failure.reason, k_save_notice_seconds);
    });
  }
#endif

  if (options.script) {
    Automation automation(engine, std::cout, std::cerr);
    add_media_commands(automation);
    add_autopilot_commands(automation);
    add_analytics_commands(automation, analytics);
    add_ad_commands(automation);
    add_remote_commands(automation);
#ifdef LP_WINDOW
    if (window) add_window_commands(automation, *window);
#endif
    return automation.run_file(*options.script);
  }

  if (options.autoplay) {
    const AutoplayOptions play{elevated, options.level};
#ifdef LP_WINDOW
    if (window) {
      const int code = run_autoplay(engine, play, std::cout, window_frames(engine, *window));
      std::signal(SIGINT, SIG_DFL);
      std::signal(SIGTERM, SIG_DFL);
      return code;
    }
#endif
    // Headless: the game clock at full speed, no waits.
    return run_autoplay(engine, play, std::cout, [&engine](double dt) {
      engine.frame(dt);
      return true;
    });
  }

  const auto& list = engine.scenes().build_list();
  if (list.empty()) return fail("the build list of " + content_path.string() + " is empty");
  const std::string start = options.scene.value_or(list.front());
  if (engine.scenes().build_index_of(start) < 0) return fail("scene '" + start + "' is not in the build list");
#ifdef LP_WINDOW
  if (window) {
    if (options.screenshot) return screenshot_run(engine, *window, start, *options.screenshot);
    return play_in_window(engine, *window, start, options.seconds);
  }
#endif
  return run_headless(engine, start, options, !options.headless);
}

}  // namespace liftpark_app
