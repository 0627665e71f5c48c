#pragma once
// One queue of waiting routines and timed calls, ordered by due time; ties run in the order scheduled.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace lp {

class Behaviour;
struct MethodInfo;

class Scheduler {
 public:
  struct Entry {
    std::uint64_t min_frame = 0;               // not before this frame
    std::shared_ptr<RoutineState> routine;     // a routine to resume, or
    Ref<Behaviour> target;                     // a timed call of `method` on `target`
    const MethodInfo* method = nullptr;
  };

  /** Resumes `routine` once `seconds` of scaled time have passed, and never in the current frame. */
  void schedule_routine(std::shared_ptr<RoutineState> routine, double now, std::uint64_t frame, double seconds);
  /** Calls `method` of `target` once `seconds` of scaled time have passed. */
  void schedule_call(Behaviour& target, const MethodInfo& method, double now, std::uint64_t frame, double seconds);
  /** Drops pending timed calls of `target` (of `method` only, unless it is null). */
  void cancel_calls(const Behaviour& target, const MethodInfo* method);
  bool has_calls(const Behaviour& target, const MethodInfo* method) const;
  /** Drops every entry whose routine or target belongs to no live object. */
  void drop_dead();

  /** Takes the next entry due by `now` in frame `frame`, in order; false when none is due. */
  bool pop_due(double now, std::uint64_t frame, Entry& out);
  /** Entries scheduled from now on run no earlier than the next frame (set during the routine phase). */
  void set_in_routine_phase(bool in_phase) { m_in_phase = in_phase; }
  std::size_t size() const { return m_queue.size() + m_incoming.size(); }

 private:
  using Key = std::pair<double, std::uint64_t>;  // due time, sequence number
  void add(Key key, Entry entry);

  std::map<Key, Entry> m_queue;                       // entries that may run this frame
  std::vector<std::pair<Key, Entry>> m_incoming;      // entries that wait for a later frame first
  std::uint64_t m_next_seq = 0;
  std::uint64_t m_promoted_frame = ~std::uint64_t{0};
  bool m_in_phase = false;
};

}  // namespace lp
