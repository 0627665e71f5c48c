/*
 * Checks the process-wide log through its two outputs: a capped list of message texts in memory
 * and an optional file. Tests write with info, warn and error, then read back through lines, last
 * and count_containing, or open the file themselves. Calling init replaces the sinks, while
 * clear_memory empties the list. Because this state is shared by the whole program, the fixture
 * resets it around each test.
 */
#include "engine/platform/log.hpp"
#include "tests/support/temp_dir.hpp"

#include <atomic>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    m_dir = lp::test::unique_temp_dir("lp-log");
    fs::create_directory(m_dir);
    lp::log::clear_memory();
  }

  // The sinks are replaced first, so that a log file opened inside m_dir is let go before the
  // directory is removed.
  void TearDown() override {
    lp::log::init(nullptr);
    lp::log::clear_memory();
    fs::remove_all(m_dir);
  }

  // Opens the file independently of the sink, so it sees only what has already been written out. A
  // file that cannot be opened gives an empty string.
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_dir;
};

TEST_F(LogTest, MemoryKeepsTheExactTextOfEachLine) {
  struct Case {
    std::function<void()> write;
    std::string expected;
  };
  // A message without arguments is kept verbatim: "{not a format} 100%" would be rejected if it
  // were parsed as a format string.
  const std::vector<Case> cases{
      {[] { lp::log::info("SBB"); }, "SBB"},
      {[] { lp::log::warn("exit ad id: {}", 42); }, "exit ad id: 42"},
      {[] { lp::log::error("{not a format} 100%"); }, "{not a format} 100%"},
      {[] { lp::log::info(std::string("  padded\ttext  ")); }, "  padded\ttext  "},
      {[] { lp::log::warn("{} of {} at {:.2f}", "lap", 3, 1.5); }, "lap of 3 at 1.50"},
      {[] { lp::log::info(""); }, ""},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    c.write();
    expected.push_back(c.expected);
    EXPECT_EQ(lp::log::last(), c.expected);
  }
  // The full list also proves that the empty message was stored as a line, which last() alone
  // cannot show.
  EXPECT_EQ(lp::log::lines(), expected);
}

TEST_F(LogTest, CountLastAndClear) {
  lp::log::info("exit ad id: 1");
  lp::log::warn("car parked");
  lp::log::error("exit ad id: 2");
  EXPECT_EQ(lp::log::count_containing("exit ad id:"), 2u);
  EXPECT_EQ(lp::log::count_containing("parked"), 1u);
  EXPECT_EQ(lp::log::count_containing("never logged"), 0u);
  EXPECT_EQ(lp::log::last(), "exit ad id: 2");

  lp::log::clear_memory();
  EXPECT_TRUE(lp::log::lines().empty());
  EXPECT_EQ(lp::log::last(), "");
  EXPECT_EQ(lp::log::count_containing("exit ad id:"), 0u);

  lp::log::info("after clear");
  EXPECT_EQ(lp::log::lines(), std::vector<std::string>{"after clear"});
}

TEST_F(LogTest, MemoryDropsTheOldestLinesPastItsCap) {
  lp::log::init(nullptr, false);
  const std::size_t extra = 3;
  for (std::size_t i = 0; i < lp::log::memory_cap + extra; ++i) lp::log::info("line {}", i);
  const std::vector<std::string> kept = lp::log::lines();
  ASSERT_EQ(kept.size(), lp::log::memory_cap);
  EXPECT_EQ(kept.front(), "line " + std::to_string(extra));
  EXPECT_EQ(kept.back(), "line " + std::to_string(lp::log::memory_cap + extra - 1));
}

TEST_F(LogTest, FileSinkAppendsEachLineAtOnce) {
  const fs::path file = m_dir / "logs" / "game.log";
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the old text is in the file
  // before the sink opens it. Finding it first afterwards proves appending.
  std::ofstream(file) << "line from an earlier run\n";

  lp::log::init(&file, false);
  lp::log::info("SBB");
  lp::log::warn("exit ad id: {}", 7);
  // Read while the sink is still open: a crash right after a line must leave it in the file.
  const std::string text = read(file);

  EXPECT_EQ(text.rfind("line from an earlier run\n", 0), 0u) << text;
  EXPECT_NE(text.find("[info] SBB\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[warning] exit ad id: 7\n"), std::string::npos) << text;
  EXPECT_EQ(lp::log::lines(), (std::vector<std::string>{"SBB", "exit ad id: 7"}));
}

TEST_F(LogTest, UnopenableFileIsReportedAndLoggingGoesOn) {
  // A regular file stands where a directory is needed, so opening a path below it fails whatever
  // the user's rights.
  const fs::path blocker = m_dir / "not-a-directory";
  std::ofstream(blocker) << "x";
  const fs::path file = blocker / "game.log";

  lp::log::init(&file, false);
  EXPECT_EQ(lp::log::count_containing("cannot open log file " + file.string()), 1u);
  lp::log::info("still logging");
  EXPECT_EQ(lp::log::last(), "still logging");
}

TEST_F(LogTest, BackgroundThreadMayLogWhileTheSinksAreReplaced) {
  const int lines = 2000;
  std::atomic<bool> started{false};
  std::thread background([&] {
    started = true;
    for (int i = 0; i < lines; ++i) lp::log::info("background {}", i);
  });
  while (!started) std::this_thread::yield();
  for (int i = 0; i < 50; ++i) {
    lp::log::init(nullptr, false);
    (void)lp::log::lines();
  }
  background.join();
  // Replacing sinks must lose no line from memory. The count can be reached only if memory_cap is
  // at least 2000.
  EXPECT_EQ(lp::log::count_containing("background "), static_cast<std::size_t>(lines));
}

}  // namespace
