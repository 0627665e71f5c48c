#pragma once
// Analytics: the game sends named events, each with exactly one named text parameter. The game talks to the
// `Analytics` interface only; the app makes the client of this run (here the local stand-in) and the game
// reaches it through `Analytics::current()`, like the audio.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lp {
class Engine;
}

namespace liftpark::services {

/** What the dependency check found: the client can run (available), a part it needs is missing, or
 *  something else went wrong. */
enum class DependencyStatus { Available, Missing, Other };

/** "available", "missing" or "other". */
const char* dependency_status_name(DependencyStatus status);
/** The status of that name; none for any other word. */
std::optional<DependencyStatus> dependency_status_from_name(std::string_view name);

/** One event as the game sent it. */
struct AnalyticsEvent {
  std::string name;
  std::string parameter;
  std::string value;
};

/** Sends analytics events. Making a client makes it the current one until it is destroyed. */
class Analytics {
 public:
  Analytics();
  virtual ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  /** The client of this process: the last one made and not yet destroyed, or one that drops every event. */
  static Analytics& current();

  /** Told the status once the check is over; it may run on a worker thread, so it touches nothing but the
   *  client and the log. */
  using DependencyHandler = std::function<void(DependencyStatus)>;

  /** Sends event `name` with the parameter `parameter` set to `value`. Never fails: a client that cannot
   *  deliver an event logs it and goes on. */
  virtual void log_event(std::string_view name, std::string_view parameter, std::string_view value) = 0;
  /** Checks (and where it can, fixes) what the client needs, in the background; `on_done` hears once. */
  virtual void check_and_fix_dependencies(DependencyHandler on_done) { on_done(DependencyStatus::Available); }
  /** Whether events are collected; a client collects from the start of the process until told otherwise. */
  virtual void set_collection_enabled(bool /*on*/) {}
  /** The client's default app instance, ready for events. */
  virtual Analytics& default_instance() { return *this; }

 protected:
  /** A client that never becomes the current one (the fallback of `current()`). */
  struct Detached {};
  explicit Analytics(Detached) : m_detached(true) {}

 private:
  Analytics* m_previous = nullptr;
  bool m_detached = false;
};

/** One event as the stand-in kept it: the event, its number in the run (1 for the first) and the unscaled
 *  time of the run when it was sent. */
struct CollectedEvent {
  AnalyticsEvent event;
  std::size_t seq = 0;
  double time = 0;
};

/**
 * The stand-in client: appends each event as one JSON line, {"event":..,"parameter":..,"value":..,"seq":..,
 * "time":..}, to DIR/analytics.jsonl, and keeps the events of this run in memory for the tests and the
 * automation runner. No user identifier is written and nothing leaves the machine. It collects from the
 * moment it is made, so no event of a screen that starts before the analytics start-up is lost. Without a
 * directory it only keeps them in memory. A file that cannot be opened or written is reported once with a
 * warn line naming it; the events are still kept in memory. Any thread may call it.
 */
class LocalAnalytics final : public Analytics {
 public:
  static constexpr const char* k_file_name = "analytics.jsonl";

  /** An empty `data_dir` keeps the events in memory only. */
  explicit LocalAnalytics(const std::filesystem::path& data_dir = {});
  /** Waits for a dependency check still running. */
  ~LocalAnalytics() override;

  /** Stamps events with `engine`'s unscaled time and writes each to its platform's trace as "event"
   *  "NAME PARAM=VALUE"; the engine must outlive this client or be detached with nullptr. */
  void attach(lp::Engine* engine);

  void log_event(std::string_view name, std::string_view parameter, std::string_view value) override;
  /** Completes on a worker thread of its own with the status set by `set_dependency_status`. */
  void check_and_fix_dependencies(DependencyHandler on_done) override;
  /** Off: later events are logged as not collected and not kept. The game itself only switches it on. */
  void set_collection_enabled(bool on) override;
  Analytics& default_instance() override;

  /** What the next dependency checks find (available until told otherwise). */
  void set_dependency_status(DependencyStatus status) { m_status.store(status); }
  /** Blocks until every dependency check started so far has told its handler. */
  void wait_for_checks();

  bool collection_enabled() const { return m_collecting.load(); }
  /** How many times the default instance was asked for. */
  std::size_t default_instance_requests() const { return m_instance_requests.load(); }
  /** The events of this run, oldest first (a copy: other threads may add events). */
  std::vector<AnalyticsEvent> events() const;
  std::vector<CollectedEvent> collected() const;
  /** How many events named `name` were sent this run. */
  std::size_t count(std::string_view name) const;
  /** The parameter value of the last event named `name` this run; nullopt when there was none. */
  std::optional<std::string> last_value(std::string_view name) const;
  /** The file the events go to; empty when they are kept in memory only. */
  const std::filesystem::path& file() const { return m_file; }

 private:
  void write_line(const CollectedEvent& event);

  std::filesystem::path m_file;
  mutable std::mutex m_mutex;
  std::ofstream m_out;
  bool m_warned = false;
  std::vector<CollectedEvent> m_events;
  std::atomic<lp::Engine*> m_engine{nullptr};
  std::atomic<bool> m_collecting{true};
  std::atomic<DependencyStatus> m_status{DependencyStatus::Available};
  std::atomic<std::size_t> m_instance_requests{0};
  std::mutex m_checks_mutex;
  std::vector<std::thread> m_checks;
};

}  // namespace liftpark::services
