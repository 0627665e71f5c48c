// The analytics stand-in as a run has it: each event numbered, stamped with the run's unscaled time and
// written to the service trace and the events file, none lost (before the analytics start-up, or from
// several threads at once), and the dependency check completing on a thread of its own.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/platform/log.hpp"
#include "services/analytics/analytics.hpp"
#include "tests/services/services_test_support.hpp"

namespace liftpark::services {
namespace {

namespace fs = std::filesystem;

// Each line must be one complete JSON document: parse throws on a blank or broken line, which
// fails the calling test. A file that cannot be opened gives an empty vector, so callers compare
// the size before indexing.
std::vector<nlohmann::json> read_lines(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

class LocalAnalyticsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fresh_test_dir("lp_analytics_");
    // The log memory outlives a single test, so it is emptied here for the tests that count
    // messages exactly.
    lp::log::clear_memory();
  }
  // An analytics object local to a test body is already destroyed when this runs, so the directory
  // goes after its writer.
  void TearDown() override { fs::remove_all(m_dir); }

  lp::Engine m_engine;
  fs::path m_dir;
};

TEST_F(LocalAnalyticsRun, EventsAreNumberedTimedTracedAndWrittenInTheOrderSent) {
  LocalAnalytics analytics(m_dir);
  analytics.attach(&m_engine);
  // An entry of another kind comes first, so the trace's own numbering and the filter on "event"
  // below are both exercised.
  m_engine.platform().trace().add("link", "before");
  std::vector<double> sent_at;
  // The line break in the last value must stay escaped: written raw, it would split one event over
  // two lines of the file, and read_lines would throw.
  const std::vector<AnalyticsEvent> sent = {
      {"MainMenu", "MainMenu", "1"}, {"LevelNumber", "LevelNumber", "12"}, {"Odd", "p", "a\nHBB level"}};
  for (const auto& e : sent) {
    // The clock moves on before each event, so a stamp belonging to a neighbouring event would not
    // match sent_at.
    m_engine.frame(0.25);
    sent_at.push_back(m_engine.clock().unscaled_time());
    analytics.log_event(e.name, e.parameter, e.value);
  }
  analytics.attach(nullptr);

  const auto collected = analytics.collected();
  const auto lines = read_lines(m_dir / LocalAnalytics::k_file_name);
  ASSERT_EQ(collected.size(), sent.size());
  ASSERT_EQ(lines.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(sent[i].name);
    EXPECT_EQ(collected[i].seq, i + 1);
    EXPECT_DOUBLE_EQ(collected[i].time, sent_at[i]);
    EXPECT_EQ(lines[i]["event"], sent[i].name);
    EXPECT_EQ(lines[i]["parameter"], sent[i].parameter);
    EXPECT_EQ(lines[i]["value"], sent[i].value);
    EXPECT_EQ(lines[i]["seq"], i + 1);
    EXPECT_DOUBLE_EQ(lines[i]["time"].get<double>(), sent_at[i]);
    // Nothing else is written: no user or device identifier.
    std::set<std::string> keys;
    for (const auto& [key, value] : lines[i].items()) keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"event", "parameter", "value", "seq", "time"}));
  }
  std::vector<std::string> traced;
  std::size_t last_seq = 0;
  for (const auto& e : m_engine.platform().trace().entries()) {
    // Numbers in the trace must rise strictly from at least 1 across all kinds; gaps are allowed.
    EXPECT_GT(e.seq, last_seq);
    last_seq = e.seq;
    if (e.kind == "event") traced.push_back(e.detail);
  }
  EXPECT_EQ(traced,
            (std::vector<std::string>{"MainMenu MainMenu=1", "LevelNumber LevelNumber=12", "Odd p=a\\nHBB level"}));
  // Detached: still collected, no longer traced.
  analytics.log_event("MainMenu", "MainMenu", "1");
  // One MainMenu from the loop and one after detaching make 2, while the trace stays at the loop's
  // 3 events.
  EXPECT_EQ(analytics.count("MainMenu"), 2u);
  EXPECT_EQ(m_engine.platform().trace().count("event"), 3u);
}

TEST_F(LocalAnalyticsRun, NoEventIsLostBeforeTheStartUpOrFromSeveralThreadsAtOnce) {
  LocalAnalytics analytics(m_dir);
  analytics.attach(&m_engine);
  EXPECT_TRUE(analytics.collection_enabled()) << "collecting from the moment it is made";
  analytics.log_event("MainMenu", "MainMenu", "1");
  constexpr int k_threads = 4;
  constexpr int k_each = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < k_threads; ++t)
    threads.emplace_back([&analytics, t] {
      // Each thread sends its own range of values: thread 2 at i = 5 sends 405, and together the
      // four cover 0 to 799 without overlap.
      for (int i = 0; i < k_each; ++i)
        analytics.log_event("LevelNumber", "LevelNumber", std::to_string(t * k_each + i));
    });
  // Joining comes before any reading, so all 800 threaded events are in; destroying a thread still
  // joinable would end the process.
  for (auto& t : threads) t.join();
  // Enabling again when already enabled must neither drop nor repeat what was collected: the total
  // stays 1 + 4 * 200 = 801.
  analytics.set_collection_enabled(true);
  analytics.attach(nullptr);

  const std::size_t total = 1 + k_threads * k_each;
  const auto collected = analytics.collected();
  ASSERT_EQ(collected.size(), total);
  std::set<std::string> values;
  for (std::size_t i = 0; i < total; ++i) {
    EXPECT_EQ(collected[i].seq, i + 1);
    // Index 0 is the event logged before the threads began. Its value "1" is also sent by thread
    // 0, so counting it could hide the loss of that one.
    if (i > 0) values.insert(collected[i].event.value);
  }
  EXPECT_EQ(values.size(), static_cast<std::size_t>(k_threads * k_each)) << "every event once";
  // Parsing also proves that concurrent writes did not mix within a line.
  EXPECT_EQ(read_lines(m_dir / LocalAnalytics::k_file_name).size(), total);
  EXPECT_EQ(m_engine.platform().trace().count("event"), total);
}

TEST_F(LocalAnalyticsRun, SwitchedOffItCollectsNothingAndSaysSo) {
  LocalAnalytics analytics;
  analytics.set_collection_enabled(false);
  analytics.log_event("MainMenu", "MainMenu", "1");
  EXPECT_EQ(analytics.count("MainMenu"), 0u);
  EXPECT_EQ(lp::log::count_containing("analytics: collection is off; MainMenu not collected"), 1u);
  analytics.set_collection_enabled(true);
  analytics.log_event("MainMenu", "MainMenu", "1");
  EXPECT_EQ(analytics.count("MainMenu"), 1u);
}

TEST_F(LocalAnalyticsRun, TheDependencyCheckCompletesOnAThreadOfItsOwnWithTheStatusSet) {
  for (const auto status : {DependencyStatus::Available, DependencyStatus::Missing, DependencyStatus::Other}) {
    SCOPED_TRACE(dependency_status_name(status));
    LocalAnalytics analytics;
    analytics.set_dependency_status(status);
    std::optional<DependencyStatus> heard;
    std::thread::id on;
    // The callback writes to locals by reference, so wait_for_checks must return before they are
    // read or leave scope.
    analytics.check_and_fix_dependencies([&](DependencyStatus s) {
      heard = s;
      on = std::this_thread::get_id();
    });
    analytics.wait_for_checks();
    // An empty optional never equals a status, so this also proves that the callback ran; the
    // thread comparison alone would pass with a default id.
    EXPECT_EQ(heard, status);
    EXPECT_NE(on, std::this_thread::get_id());
    EXPECT_EQ(dependency_status_from_name(dependency_status_name(status)), status);
  }
  EXPECT_EQ(dependency_status_from_name("present"), std::nullopt);
}

}  // namespace
}  // namespace liftpark::services
