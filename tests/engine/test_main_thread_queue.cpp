// Work handed to the main thread by other threads: when the frame runs it, in which order, and what a
// failing piece of work does to the frame.

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/engine/core_test_support.hpp"

namespace lp::test {
namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

class MainThreadQueueTest : public EngineTest {};

TEST_F(MainThreadQueueTest, WorkFromWorkersRunsOnTheMainThreadInPostOrderBetweenUpdateAndLateUpdate) {
  recorder(m_engine.create_object("Car"), "car");
  m_engine.frame(0.02);  // past the start phase
  journal().clear();
  const auto main_id = std::this_thread::get_id();
  std::vector<std::thread::id> ran_on;
  std::thread worker([&] {
    // Each lambda copies i but refers to ran_on, since the loop variable is gone by the time the
    // frame runs the work. Neither ran_on nor the journal needs a lock: the worker only posts, and
    // both are filled later on the main thread.
    for (int i = 0; i < 3; ++i)
      m_engine.main_thread().post([&, i] {
        ran_on.push_back(std::this_thread::get_id());
        journal().push_back("posted" + std::to_string(i));
      });
  });
  worker.join();
  // The worker is joined, so all three pieces are already queued and the 5 s bound is not used up.
  // wait only reports that work is there; it runs none of it.
  ASSERT_TRUE(m_engine.main_thread().wait(5s));
  EXPECT_TRUE(ran_on.empty()) << "nothing runs before the frame";
  m_engine.frame(0.02);
  EXPECT_EQ(journal(), (Lines{"car.fixed", "car.update", "posted0", "posted1", "posted2", "car.late", "car.gui"}));
  ASSERT_EQ(ran_on.size(), 3u);
  for (const auto& id : ran_on) EXPECT_EQ(id, main_id);
  EXPECT_EQ(m_engine.main_thread().pending(), 0u);
}

TEST_F(MainThreadQueueTest, WorkPostedWhileRunningWaitsForTheNextFrame) {
  int runs = 0;
  m_engine.main_thread().post([&] {
    ++runs;
    // Queued while the first piece runs. A queue drained until empty would run both in one frame
    // and give runs == 2 at the first check.
    m_engine.main_thread().post([&] { ++runs; });
  });
  m_engine.frame(0.02);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(m_engine.main_thread().pending(), 1u);
  m_engine.frame(0.02);
  EXPECT_EQ(runs, 2);
}

TEST_F(MainThreadQueueTest, AFailingPieceIsLoggedAndTheRestAndTheFrameGoOn) {
  bool later_ran = false;
  // The throwing piece is posted first, so later_ran can only become true if the queue carries on
  // past the exception.
  m_engine.main_thread().post([] { throw std::runtime_error("download handler broke"); });
  m_engine.main_thread().post([&] { later_ran = true; });
  m_engine.frame(0.02);
  EXPECT_TRUE(later_ran);
  EXPECT_EQ(log::count_containing("posted work: download handler broke"), 1u);
}

TEST_F(MainThreadQueueTest, WaitGivesUpAfterItsBoundWhenNothingIsPosted) {
  MainThreadQueue queue;
  EXPECT_FALSE(queue.wait(10ms));
  queue.post([] {});
  // A bound of zero still succeeds, because the work is there before the call.
  EXPECT_TRUE(queue.wait(0ms));
}

}  // namespace
}  // namespace lp::test
