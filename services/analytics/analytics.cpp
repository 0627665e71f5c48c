#include "services/analytics/analytics.hpp"

#include <nlohmann/json.hpp>

#include "engine/platform/log.hpp"

namespace liftpark::services {

namespace {

Analytics* g_current = nullptr;

/** Stands in while the app has made no client (unit tests of other layers, content checks). */
class DroppingAnalytics final : public Analytics {
 public:
  DroppingAnalytics() : Analytics(Detached{}) {}
  void log_event(std::string_view, std::string_view, std::string_view) override {}
};

}  // namespace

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
  m_out.open(m_file, std::ios::app | std::ios::binary);
  if (!m_out) {
    lp::log::warn("analytics: cannot open '{}'; events are kept for this run only", m_file.string());
    m_warned = true;
  }
}

void LocalAnalytics::log_event(std::string_view name, std::string_view parameter, std::string_view value) {
  m_events.push_back({std::string(name), std::string(parameter), std::string(value)});
  write_line(m_events.back());
}

void LocalAnalytics::write_line(const AnalyticsEvent& event) {
  if (m_file.empty() || !m_out.is_open()) return;
  nlohmann::json line = {{"event", event.name}, {"parameter", event.parameter}, {"value", event.value}};
  // Invalid UTF-8 in a text becomes U+FFFD rather than an exception: an event is never lost to its text.
  m_out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  m_out.flush();
  if (!m_out && !m_warned) {
    lp::log::warn("analytics: cannot write to '{}'; events are kept for this run only", m_file.string());
    m_warned = true;
  }
}

std::size_t LocalAnalytics::count(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& e : m_events)
    if (e.name == name) ++n;
  return n;
}

std::optional<std::string> LocalAnalytics::last_value(std::string_view name) const {
  for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
    if (it->name == name) return it->value;
  return std::nullopt;
}

}  // namespace liftpark::services
