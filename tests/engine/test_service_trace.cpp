/*
 * Checks the trace of platform service calls: entries added from several threads at once all
 * arrive and are numbered without gaps, and each carries the engine time of its frame.
 */
#include "engine/platform/service_trace.hpp"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"

namespace {

TEST(ServiceTrace, KeepsTheOrderAcrossThreadsAndStampsTheFrameTime) {
  lp::Engine engine;
  lp::ServiceTrace& trace = engine.platform().trace();
  engine.frame(0.5);
  trace.add("banner show", "TopLeft 0");
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&trace] {
      for (int i = 0; i < 100; ++i) trace.add("loaded", "worker");
    });
  for (auto& w : workers) w.join();
  engine.frame(0.25);
  engine.platform().open_link("https://example.org/", "MoreApps");
  engine.platform().request_quit();

  const auto entries = trace.entries();
  // One banner entry, 4 times 100 from the workers, the link and the quit make 403.
  ASSERT_EQ(entries.size(), 403u);
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].seq, i + 1);
  EXPECT_EQ(entries.front().time, 0.5);
  EXPECT_EQ(trace.count("loaded"), 400u);
  EXPECT_EQ(trace.count("banner show", "TopLeft 1"), 0u);
  EXPECT_EQ(trace.last("link")->detail, "https://example.org/");
  // The two frames add up: 0.5 + 0.25 = 0.75.
  EXPECT_EQ(trace.last("link")->time, 0.75);
  EXPECT_EQ(entries.back().kind, "quit");
  EXPECT_FALSE(trace.last("video start"));
}

}  // namespace
