// The remote settings words of the automation runner: what they refuse when the script is read, and that
// they need the run's client.

#include <sstream>
#include <string>

#include "app/automation.hpp"
#include "app/remote_commands.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

// Feeds one-line scripts to an Automation that has the remote words added, and checks the return
// code together with the text on the error stream. A malformed line gives 2, while a well-formed
// line that needs the absent client gives 1. add_remote_commands comes before run_text so that the
// runner knows the words.
class RemoteWords : public GameTest {};

TEST_F(RemoteWords, MalformedWordsAreSyntaxErrorsNamingTheWordAndRunNothing) {
  std::ostringstream out, err;
  liftpark_app::Automation automation(m_engine, out, err);
  liftpark_app::add_remote_commands(automation);
  struct Case {
    const char* line;
    const char* said;
  };
  // Several rows sit just past a limit: 61 where a delay may be 60 s at most, 0 where a timeout
  // must be more than 0. A word too many gets the same usage text as a missing one, as the two
  // cache rows show.
  const Case cases[] = {
      {"remote", "usage: remote serve|status"},
      {"remote juggle", "'juggle' is not a remote word"},
      {"remote serve", "usage: remote serve FILE|'{json}'"},
      {"remote status 99", "'99' is not an HTTP status"},
      {"remote status 600", "'600' is not an HTTP status"},
      {"remote delay -1", "a delay is 0 to 60 s"},
      {"remote delay 61", "a delay is 0 to 60 s"},
      {"remote timeout 0", "a timeout is more than 0 and at most 30 s"},
      {"remote cache set", "usage: remote cache clear|set"},
      {"remote cache clear now", "usage: remote cache clear|set"},
      {"remote wait 3", "usage: remote garbage|huge|hold|release|off|wait|fetch"},
      {"services init maybe", "usage: services init fail|ok, or services start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Emptied for each row, or a message left by an earlier one could satisfy the search.
    err.str("");
    EXPECT_EQ(automation.run_text("bad.lps", std::string(c.line) + "\n"), 2);
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
  }
}

TEST_F(RemoteWords, ARunWithoutTheClientFailsTheLineAndSaysSo) {
  std::ostringstream out, err;
  liftpark_app::Automation automation(m_engine, out, err);
  liftpark_app::add_remote_commands(automation);
  for (const char* line : {"remote serve \"{}\"", "services init fail", "expect remote origin none"}) {
    SCOPED_TRACE(line);
    err.str("");
    EXPECT_EQ(automation.run_text("none.lps", std::string(line) + "\n"), 1);
    EXPECT_NE(err.str().find("this run has no remote settings client"), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace liftpark::test
