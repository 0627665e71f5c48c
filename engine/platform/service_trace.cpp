/*
 * Keeps the entries behind one mutex and hands results back by value, so they stay valid after the
 * lock is released.
 */
#include "engine/platform/service_trace.hpp"

namespace lp {

void ServiceTrace::add(std::string kind, std::string detail) {
  const double time = m_now.load();
  std::lock_guard lock(m_mutex);
  // The number is taken under the same lock as the append, so seq rises in vector order.
  m_entries.push_back(Entry{m_next_seq++, time, std::move(kind), std::move(detail)});
}

std::vector<ServiceTrace::Entry> ServiceTrace::entries() const {
  std::lock_guard lock(m_mutex);
  return m_entries;
}

std::size_t ServiceTrace::size() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

std::size_t ServiceTrace::count(std::string_view kind, std::optional<std::string_view> detail) const {
  std::lock_guard lock(m_mutex);
  std::size_t n = 0;
  for (const Entry& e : m_entries)
    if (e.kind == kind && (!detail || e.detail == *detail)) ++n;
  return n;
}

std::optional<ServiceTrace::Entry> ServiceTrace::last(std::string_view kind) const {
  std::lock_guard lock(m_mutex);
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
    if (it->kind == kind) return *it;
  return std::nullopt;
}

void ServiceTrace::clear() {
  std::lock_guard lock(m_mutex);
  // m_next_seq carries on: after three entries and a clear, the next one gets 4.
  m_entries.clear();
}

}  // namespace lp
