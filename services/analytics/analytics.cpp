/*
 * Keeps a process-wide pointer to the current analytics client and implements the local client
 * behind it. An event passes the collection switch, gets its number and time under one mutex, goes
 * to the trace of an attached engine, and is then stored in memory and appended to the file. The
 * query methods take the same mutex, so they see whole events only. Dependency checks run on their
 * own threads under a second mutex and are joined before the client goes away.
 */
#include "services/analytics/analytics.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/platform/log.hpp"
#include "services/remote_config/remote_config.hpp"

namespace liftpark::services {

namespace {

Analytics* g_current = nullptr;

/** Stands in while the app has made no client (unit tests of other layers, content checks). */
class DroppingAnalytics final : public Analytics {
 public:
  // The detached constructor leaves `g_current` alone; the default one would register this
  // fallback as the current client.
  DroppingAnalytics() : Analytics(Detached{}) {}
  void log_event(std::string_view, std::string_view, std::string_view) override {}
};

}  // namespace

const char* dependency_status_name(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "available";
    case DependencyStatus::Missing:
      return "missing";
    case DependencyStatus::Other:
      break;
  }
  return "other";
}

// Compares with the names given by `dependency_status_name`, so both directions agree. The match
// is exact: "missing" is found, "Missing" gives nullopt.
std::optional<DependencyStatus> dependency_status_from_name(std::string_view name) {
  for (auto status : {DependencyStatus::Available, DependencyStatus::Missing, DependencyStatus::Other})
    if (name == dependency_status_name(status)) return status;
  return std::nullopt;
}

// Each client remembers the one it replaced: after A and then B are made, destroying B makes A
// current again.
Analytics::Analytics() : m_previous(g_current) { g_current = this; }

Analytics::~Analytics() {
  if (!m_detached && g_current == this) g_current = m_previous;
}

Analytics& Analytics::current() {
  if (g_current) return *g_current;
  static DroppingAnalytics dropping;
  return dropping;
}

LocalAnalytics::LocalAnalytics(const std::filesystem::path& data_dir) {
  if (data_dir.empty()) return;
  m_file = data_dir / k_file_name;
  // Append mode keeps the lines of earlier runs, while `seq` starts again at 1 in each run.
  m_out.open(m_file, std::ios::app | std::ios::binary);
  if (!m_out) {
    lp::log::warn("analytics: cannot open '{}'; events are kept for this run only", m_file.string());
    m_warned = true;
  }
}

LocalAnalytics::~LocalAnalytics() { wait_for_checks(); }

void LocalAnalytics::attach(lp::Engine* engine) { m_engine.store(engine); }

void LocalAnalytics::log_event(std::string_view name, std::string_view parameter, std::string_view value) {
  if (!m_collecting.load()) {
    lp::log::info("analytics: collection is off; {} not collected", escape_for_log(name));
    return;
  }
  lp::Engine* engine = m_engine.load();
  std::lock_guard lock(m_mutex);
  // The number comes from the list size under the lock, so with two events stored the next gets 3.
  // The time stays 0 when no engine is attached.
  CollectedEvent e{{std::string(name), std::string(parameter), std::string(value)}, m_events.size() + 1, 0.0};
  if (engine) {
    e.time = engine->clock().unscaled_time();
    // Under the lock, so the trace holds the events in the order of their numbers.
    engine->platform().trace().add("event", escape_for_log(e.event.name) + " " + escape_for_log(e.event.parameter) +
                                                "=" + escape_for_log(e.event.value));
  }
  m_events.push_back(std::move(e));
  // Still under the lock, which also guards the stream and `m_warned` and keeps the file in number
  // order.
  write_line(m_events.back());
}

void LocalAnalytics::check_and_fix_dependencies(DependencyHandler on_done) {
  // Read at the call: a status set later affects only later checks.
  const DependencyStatus status = m_status.load();
  std::lock_guard lock(m_checks_mutex);
  // A thread of its own, as a device's check would be: the handler must not touch the game.
  m_checks.emplace_back([status, on_done = std::move(on_done)] { on_done(status); });
}

void LocalAnalytics::wait_for_checks() {
  std::vector<std::thread> checks;
  {
    // The threads are joined outside the lock, so a handler that starts another check does not
    // block on this mutex while it is being waited for.
    std::lock_guard lock(m_checks_mutex);
    checks.swap(m_checks);
  }
  for (auto& t : checks) t.join();
}

void LocalAnalytics::set_collection_enabled(bool on) { m_collecting.store(on); }

Analytics& LocalAnalytics::default_instance() {
  ++m_instance_requests;
  return *this;
}

void LocalAnalytics::write_line(const CollectedEvent& e) {
  if (m_file.empty() || !m_out.is_open()) return;
  nlohmann::json line = {{"event", e.event.name},
                         {"parameter", e.event.parameter},
                         {"value", e.event.value},
                         {"seq", e.seq},
                         {"time", e.time}};
  // Invalid UTF-8 in a text becomes U+FFFD rather than an exception: an event is never lost to its text.
  m_out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  // Flushing each line makes a write failure show in the test below, at the event that met it.
  m_out.flush();
  if (!m_out && !m_warned) {
    lp::log::warn("analytics: cannot write to '{}'; events are kept for this run only", m_file.string());
    m_warned = true;
  }
}

std::vector<AnalyticsEvent> LocalAnalytics::events() const {
  std::lock_guard lock(m_mutex);
  std::vector<AnalyticsEvent> out;
  out.reserve(m_events.size());
  for (const auto& e : m_events) out.push_back(e.event);
  return out;
}

std::vector<CollectedEvent> LocalAnalytics::collected() const {
  std::lock_guard lock(m_mutex);
  return m_events;
}

std::size_t LocalAnalytics::count(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  std::size_t n = 0;
  for (const auto& e : m_events)
    if (e.event.name == name) ++n;
  return n;
}

// Searches from the newest event back. An event sent with an empty value gives an empty string,
// not nullopt.
std::optional<std::string> LocalAnalytics::last_value(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
    if (it->event.name == name) return it->event.value;
  return std::nullopt;
}

}  // namespace liftpark::services
