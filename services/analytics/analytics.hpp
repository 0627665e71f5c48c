#pragma once
// Analytics: the game sends named events, each with exactly one named text parameter. The game talks to the
// `Analytics` interface only; the app makes the client of this run (here the local stand-in) and the game
// reaches it through `Analytics::current()`, like the audio.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace liftpark::services {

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

  /** Sends event `name` with the parameter `parameter` set to `value`. Never fails: a client that cannot
   *  deliver an event logs it and goes on. */
  virtual void log_event(std::string_view name, std::string_view parameter, std::string_view value) = 0;

 protected:
  /** A client that never becomes the current one (the fallback of `current()`). */
  struct Detached {};
  explicit Analytics(Detached) : m_detached(true) {}

 private:
  Analytics* m_previous = nullptr;
  bool m_detached = false;
};

/**
 * The stand-in client: appends each event as one JSON line, {"event":..,"parameter":..,"value":..}, to
 * DIR/analytics.jsonl, and keeps the events of this run in memory for the tests and the automation runner.
 * Without a directory it only keeps them in memory. A file that cannot be opened or written is reported once
 * with a warn line naming it; the events are still kept in memory.
 */
class LocalAnalytics final : public Analytics {
 public:
  static constexpr const char* k_file_name = "analytics.jsonl";

  /** An empty `data_dir` keeps the events in memory only. */
  explicit LocalAnalytics(const std::filesystem::path& data_dir = {});

  void log_event(std::string_view name, std::string_view parameter, std::string_view value) override;

  /** The events of this run, oldest first. */
  const std::vector<AnalyticsEvent>& events() const { return m_events; }
  /** How many events named `name` were sent this run. */
  std::size_t count(std::string_view name) const;
  /** The parameter value of the last event named `name` this run; nullopt when there was none. */
  std::optional<std::string> last_value(std::string_view name) const;
  /** The file the events go to; empty when they are kept in memory only. */
  const std::filesystem::path& file() const { return m_file; }

 private:
  void write_line(const AnalyticsEvent& event);

  std::filesystem::path m_file;
  std::ofstream m_out;
  bool m_warned = false;
  std::vector<AnalyticsEvent> m_events;
};

}  // namespace liftpark::services
