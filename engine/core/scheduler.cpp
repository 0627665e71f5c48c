/*
 * Keeps routines and timed calls in two places: m_queue, sorted by due time and sequence number,
 * and m_incoming, for entries that must first wait for a later frame. Scheduling picks the place,
 * and pop_due moves entries across once their frame has come, then hands out the due ones one at a
 * time. Entries whose routine or target has ended are dropped on the way.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/behaviour.hpp"
#include "engine/core/clock.hpp"

namespace lp {

namespace {
// The routine is tested first because a routine entry has no target and would otherwise count as
// dead.
bool entry_dead(const Scheduler::Entry& e) {
  if (e.routine) return e.routine->finished;
  return !e.target;
}
}  // namespace

void Scheduler::add(Key key, Entry entry) {
  if (m_in_phase || entry.routine) {
    m_incoming.emplace_back(key, std::move(entry));
  } else {
    m_queue.emplace(key, std::move(entry));
  }
}

void Scheduler::schedule_routine(std::shared_ptr<RoutineState> routine, double now, std::uint64_t frame,
                                 double seconds) {
  Entry e;
  e.min_frame = frame + 1;
  e.routine = std::move(routine);
  // A wait of 0 at time 5.0 in frame 10 gets due time 5.0 and min_frame 11: it is due at once but
  // stays in m_incoming until frame 11, even if time stands still.
  add({now + std::max(seconds, 0.0), m_next_seq++}, std::move(e));
}

void Scheduler::schedule_call(Behaviour& target, const MethodInfo& method, double now, std::uint64_t frame,
                              double seconds) {
  Entry e;
  // During the routine phase a call with no delay would otherwise be popped again in the same
  // phase, and one that reschedules itself would never let it end.
  e.min_frame = m_in_phase ? frame + 1 : frame;
  e.target = Ref<Behaviour>(&target);
  e.method = &method;
  add({now + std::max(seconds, 0.0), m_next_seq++}, std::move(e));
}

void Scheduler::cancel_calls(const Behaviour& target, const MethodInfo* method) {
  auto matches = [&](const Entry& e) {
    return !e.routine && e.target.get() == &target && (!method || e.method == method);
  };
  std::erase_if(m_queue, [&](const auto& kv) { return matches(kv.second); });
  std::erase_if(m_incoming, [&](const auto& kv) { return matches(kv.second); });
}

bool Scheduler::has_calls(const Behaviour& target, const MethodInfo* method) const {
  auto matches = [&](const auto& kv) {
    const Entry& e = kv.second;
    return !e.routine && e.target.get() == &target && (!method || e.method == method);
  };
  return std::any_of(m_queue.begin(), m_queue.end(), matches) ||
         std::any_of(m_incoming.begin(), m_incoming.end(), matches);
}

void Scheduler::drop_dead() {
  std::erase_if(m_queue, [](const auto& kv) { return entry_dead(kv.second); });
  std::erase_if(m_incoming, [](const auto& kv) { return entry_dead(kv.second); });
}

bool Scheduler::pop_due(double now, std::uint64_t frame, Entry& out) {
  if (m_promoted_frame != frame && !m_incoming.empty()) {
    m_promoted_frame = frame;
    // Entries for this frame join the ordered queue; their sequence numbers keep ties in scheduling order.
    auto ready = std::stable_partition(m_incoming.begin(), m_incoming.end(),
                                       [&](const auto& kv) { return kv.second.min_frame > frame; });
    for (auto it = ready; it != m_incoming.end(); ++it) m_queue.emplace(it->first, std::move(it->second));
    m_incoming.erase(ready, m_incoming.end());
  }
  while (!m_queue.empty()) {
    auto it = m_queue.begin();
    // The map is sorted by due time, so once the first entry is not due, no other is.
    if (it->first.first > now + Clock::k_epsilon) return false;
    out = std::move(it->second);
    m_queue.erase(it);
    // A dead entry has already been moved into `out`, so `out` means something only when this
    // returns true.
    if (!entry_dead(out)) return true;
  }
  return false;
}

}  // namespace lp
