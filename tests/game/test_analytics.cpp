// The analytics stand-in: one JSON line per event in the data directory, this run's events in memory, and
// the automation queries that read them.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/analytics_commands.hpp"
#include "app/automation.hpp"
#include "app/paths.hpp"
#include "services/analytics/analytics.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

using services::Analytics;
using services::LocalAnalytics;

// Exercises the local analytics client at three levels: the JSON lines it appends, the events it
// keeps in memory, and the automation queries that read them. Events go in through log_event and
// are checked through the file, through count and last_value, or through script text passed to
// run_text, whose result is 0 for success, 1 for a failed expectation and 2 for a malformed
// command. The reader here parses line by line and throws on an incomplete line, so a record split
// over two lines fails the test. Clients also register themselves as the current one, which makes
// their lifetimes part of what is tested.
std::vector<nlohmann::json> read_lines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

class AnalyticsStandIn : public GameTest {
 protected:
  // GoogleTest builds a new fixture for each test, so no test finds another's event file here.
  liftpark_app::TemporaryDir m_dir;
};

TEST_F(AnalyticsStandIn, AppendsOneJsonLinePerEventAcrossRuns) {
  {
    // The inner scope ends the first client before the second opens the same directory, as two
    // runs in a row would.
    LocalAnalytics first(m_dir.path());
    first.log_event("MainMenu", "MainMenu", "1");
  }
  LocalAnalytics second(m_dir.path());
  second.log_event("LevelNumber", "LevelNumber", "69");
  // A quote, a line break and a two-byte UTF-8 character must survive the round trip. The break
  // has to be escaped in the file, or the count of three lines below would be wrong.
  second.log_event("Odd \"name\"", "p\nq", "caf\xc3\xa9");

  const auto lines = read_lines(m_dir.path() / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  // Each run numbers its own events from 1; a client attached to no engine stamps them at time 0.
  EXPECT_EQ(
      lines[0],
      (nlohmann::json{{"event", "MainMenu"}, {"parameter", "MainMenu"}, {"value", "1"}, {"seq", 1}, {"time", 0.0}}));
  EXPECT_EQ(lines[1],
            (nlohmann::json{
                {"event", "LevelNumber"}, {"parameter", "LevelNumber"}, {"value", "69"}, {"seq", 1}, {"time", 0.0}}));
  // Second event of the second run, though it is the third line of the file.
  EXPECT_EQ(lines[2]["seq"], 2);
  EXPECT_EQ(lines[2]["event"], "Odd \"name\"");
  EXPECT_EQ(lines[2]["parameter"], "p\nq");
  EXPECT_EQ(lines[2]["value"], "caf\xc3\xa9");
  // Only this run's events are in memory.
  EXPECT_EQ(second.events().size(), 2u);
  EXPECT_EQ(second.count("MainMenu"), 0u);
}

TEST_F(AnalyticsStandIn, CountsAndLastValuesPerEvent) {
  LocalAnalytics analytics;
  analytics.log_event("LevelNumber", "LevelNumber", "3");
  analytics.log_event("GamePlayStart", "GamePlayStart", "1");
  analytics.log_event("LevelNumber", "LevelNumber", "4");
  EXPECT_EQ(analytics.count("LevelNumber"), 2u);
  EXPECT_EQ(analytics.last_value("LevelNumber"), "4");
  EXPECT_EQ(analytics.count("MainMenu"), 0u);
  // An event that was not logged gives no value at all, which keeps it distinct from one logged
  // with an empty value.
  EXPECT_EQ(analytics.last_value("MainMenu"), std::nullopt);
  // A client made without a directory keeps its events in memory and names no file.
  EXPECT_TRUE(analytics.file().empty());
}

TEST_F(AnalyticsStandIn, AFileThatCannotBeOpenedIsReportedOnceAndEventsAreKept) {
  const auto blocked = m_dir.path() / "not-a-dir";
  // A plain file now stands where the client expects a directory, so opening analytics.jsonl
  // beneath it must fail. The temporary stream closes at the end of this statement.
  std::ofstream(blocked) << "a plain file";
  LocalAnalytics analytics(blocked);
  analytics.log_event("MainMenu", "MainMenu", "1");
  analytics.log_event("MainMenu", "MainMenu", "1");
  EXPECT_EQ(analytics.count("MainMenu"), 2u);
  // Two events but one report: the failure is not logged again for each event, and neither event
  // is lost from memory.
  EXPECT_EQ(lp::log::count_containing("analytics: cannot open '" + (blocked / "analytics.jsonl").string()), 1u);
}

// Current clients nest like a stack: destroying the inner one brings back the outer, and
// destroying that brings back whatever was current before the test.
TEST_F(AnalyticsStandIn, TheCurrentClientIsTheLastOneMadeUntilItGoes) {
  auto before = &Analytics::current();
  {
    LocalAnalytics outer;
    {
      LocalAnalytics inner;
      EXPECT_EQ(&Analytics::current(), &inner);
    }
    EXPECT_EQ(&Analytics::current(), &outer);
    Analytics::current().log_event("MainMenu", "MainMenu", "1");
    EXPECT_EQ(outer.count("MainMenu"), 1u);
  }
  EXPECT_EQ(&Analytics::current(), before);
  // Scripts may log at any time, so the call must work with none of this test's clients alive.
  EXPECT_NO_THROW(Analytics::current().log_event("MainMenu", "MainMenu", "1"));
}

TEST_F(AnalyticsStandIn, ScriptsQueryThisRunsEvents) {
  LocalAnalytics analytics(m_dir.path());
  std::ostringstream out, err;
  liftpark_app::Automation automation(m_engine, out, err);
  liftpark_app::add_analytics_commands(automation, analytics);
  analytics.log_event("LevelNumber", "LevelNumber", "12");
  analytics.log_event("LevelNumber", "LevelNumber", "13");

  // In a script an event that was not logged reads as an empty last value, where last_value itself
  // returns nullopt.
  EXPECT_EQ(automation.run_text("ok.lps",
                                "expect analytics count LevelNumber 2\n"
                                "expect analytics last LevelNumber 13\n"
                                "expect analytics count MainMenu 0\n"
                                "expect analytics last MainMenu \"\"\n"),
            0)
      << err.str();
  // A false expectation gives 1 and reports the actual value, here 13, the later of the two
  // events. The incomplete command further down gives 2.
  EXPECT_EQ(automation.run_text("bad.lps", "expect analytics last LevelNumber 12\n"), 1);
  EXPECT_NE(err.str().find("actual: 13"), std::string::npos) << err.str();
  EXPECT_EQ(automation.run_text("usage.lps", "expect analytics count\n"), 2);
}

// The trace numbers give the order of events among every other outside call; the dependency word sets what
// the next check finds.
TEST_F(AnalyticsStandIn, ScriptsReadTheOrderOfEventsAndSetTheDependencyStatus) {
  LocalAnalytics analytics;
  // Attaching to the engine puts the events into its trace, where they share one numbering with
  // the "link" entries.
  analytics.attach(&m_engine);
  std::ostringstream out, err;
  liftpark_app::Automation automation(m_engine, out, err);
  liftpark_app::add_analytics_commands(automation, analytics);
  m_engine.platform().trace().add("link", "first");
  analytics.log_event("MainMenu", "MainMenu", "1");
  m_engine.platform().trace().add("link", "between");
  analytics.log_event("LevelNumber", "LevelNumber", "4");
  analytics.log_event("MainMenu", "MainMenu", "1");
  analytics.attach(nullptr);

  // The trace runs link 1, MainMenu 2, link 3, LevelNumber 4, MainMenu 5. The query returns the
  // latest match, so MainMenu gives 5 and not 2. The numbers stay readable after the client is
  // detached.
  EXPECT_EQ(automation.run_text("seq.lps",
                                "expect analytics seq LevelNumber 4\n"
                                "expect analytics seq MainMenu 5\n"
                                "analytics deps missing\n"),
            0)
      << err.str();
  std::optional<services::DependencyStatus> heard;
  analytics.check_and_fix_dependencies([&](services::DependencyStatus s) { heard = s; });
  // The result arrives through the callback, so the test waits for the check to finish before it
  // reads the variable the callback fills.
  analytics.wait_for_checks();
  EXPECT_EQ(heard, services::DependencyStatus::Missing);
  EXPECT_EQ(automation.run_text("none.lps", "expect analytics seq GamePlayStart 1\n"), 1);
  EXPECT_NE(err.str().find("no event 'GamePlayStart' is in the trace"), std::string::npos) << err.str();
  // A missing status, an unknown status and a misspelled subcommand are all usage errors, not
  // failed expectations.
  for (const char* line : {"analytics deps\n", "analytics deps present\n", "analytics depends available\n"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(automation.run_text("usage.lps", line), 2);
  }
}

}  // namespace
}  // namespace liftpark::test
