#pragma once
// Work that other threads hand to the main thread (a finished download, say): posted from any thread, run
// by the engine's frame on the main thread in the order it was posted.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace lp {

class MainThreadQueue {
 public:
  using Work = std::function<void()>;
  /** Runs one piece of work; the engine's frame passes one that logs what the work throws. */
  using Runner = std::function<void(const Work&)>;

  /** Any thread: `work` runs on the main thread at the next run_pending(). */
  void post(Work work);
  /** Main thread: runs, through `run`, what was posted before the call; work posted meanwhile waits for the
   *  next call. Returns how much ran. */
  std::size_t run_pending(const Runner& run);
  /** Blocks until some work is waiting or `bound` has passed; whether work is waiting. For tests and tools
   *  that have no frame loop waiting on a worker. */
  bool wait(std::chrono::milliseconds bound);
  std::size_t pending() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_posted;
  std::vector<Work> m_work;
};

}  // namespace lp
