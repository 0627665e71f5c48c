#include "engine/core/main_thread_queue.hpp"

#include <utility>

namespace lp {

void MainThreadQueue::post(Work work) {
  {
    std::lock_guard lock(m_mutex);
    m_work.push_back(std::move(work));
  }
  m_posted.notify_all();
}

std::size_t MainThreadQueue::run_pending(const Runner& run) {
  std::vector<Work> batch;
  {
    std::lock_guard lock(m_mutex);
    batch.swap(m_work);
  }
  // Run outside the lock: the work may post more, or a worker may be posting at the same time.
  for (const auto& work : batch) run(work);
  return batch.size();
}

bool MainThreadQueue::wait(std::chrono::milliseconds bound) {
  std::unique_lock lock(m_mutex);
  return m_posted.wait_for(lock, bound, [this] { return !m_work.empty(); });
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(m_mutex);
  return m_work.size();
}

}  // namespace lp
