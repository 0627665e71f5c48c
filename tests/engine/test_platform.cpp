// The device's services the screens call: the one way links are opened (recorded as asked, launched only
// when safe), the desktop opener started without a shell, the clipboard with its notice, and quit.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/platform/desktop_launcher.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/platform.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Stands in for the desktop opener: keeps every address it is handed.
class RecordingLauncher final : public lp::LinkLauncher {
 public:
  // The list is held by reference and belongs to the test, because the platform takes ownership of
  // the launcher itself. The list must still be alive whenever a launch is made.
  explicit RecordingLauncher(std::vector<std::string>& seen, bool works = true) : m_seen(seen), m_works(works) {}
  bool launch(const std::string& url, std::string& error) override {
    m_seen.push_back(url);
    // The address is already recorded at this point, so a launch that fails still shows up in the
    // test's list. The error text is set only on failure.
    if (!m_works) error = "no browser";
    return m_works;
  }

 private:
  std::vector<std::string>& m_seen;
  bool m_works;
};

// Each row gives the scheme the check must report, even for a refused address, and a part of the
// reason. The scheme reads "none" where the text has no usable one, as with a leading '-' or a
// leading blank.
TEST(Links, OnlyAbsoluteHttpAddressesWithoutBlanksOrControlsUnderTheCapPass) {
  struct Case {
    std::string url;
    std::string scheme;
    std::string problem;  // "" when it passes, else a part of the reason
  };
  // These 20 bytes are the base for the two rows at the cap: 2028 more letters make 2048 bytes,
  // which pass, and 2029 make 2049, which are refused.
  const std::string host = "https://example.org/";
  // The row with a NUL gives its length explicitly: 21 bytes are the 20 of the address plus the
  // NUL itself. Built from the bare literal, the string would end before the NUL and the row would
  // no longer test a control character.
  const std::vector<Case> cases{
      {"https://example.org/more", "https", ""},
      {"http://example.org", "http", ""},
      {"HTTPS://EXAMPLE.ORG/a?b=c#d", "HTTPS", ""},
      {"https://user@example.org:8080/p", "https", ""},
      // Shell metacharacters are only characters: no shell ever reads the address.
      {"https://example.org/?a=1&b=$(reboot);c|d`e`'f'\"g\"", "https", ""},
      {host + std::string(2048 - host.size(), 'a'), "https", ""},
      {host + std::string(2049 - host.size(), 'a'), "https", "longer than 2048 bytes"},
      {"file:///etc/passwd", "file", "not an http or https address"},
      {"javascript:alert(1)", "javascript", "not an http or https address"},
      {"intent://scan/#Intent;scheme=x;end", "intent", "not an http or https address"},
      {"market://details?id=org.example.lp", "market", "not an http or https address"},
      {"--help", "none", "starts with '-'"},
      {"-https://example.org", "none", "starts with '-'"},
      {"https://example.org/a b", "https", "holds a blank"},
      {" https://example.org", "none", "holds a blank"},
      {"https://example.org/\tx", "https", "holds a control character"},
      {"https://example.org/\nHBB level", "https", "holds a control character"},
      {std::string("https://example.org/\0x", 21), "https", "holds a control character"},
      {"https://example.org/\x7f", "https", "holds a control character"},
      {"https://example.org/\xc2\xa0", "https", "not plain ASCII"},
      {"www.example.org/more", "none", "not an absolute address"},
      {"/etc/passwd", "none", "not an absolute address"},
      {"more.html", "none", "not an absolute address"},
      {"https:example.org", "https", "no '//'"},
      {"https:/example.org", "https", "no '//'"},
      {"https://", "https", "no host"},
      {"https:///etc/passwd", "https", "no host"},
      {"https://user@/x", "https", "no host"},
      {"https://:80/x", "https", "no host"},
  };
  for (const Case& c : cases) {
    // Only the first 60 bytes go into the trace, so a failure in one of the rows of about 2048
    // bytes stays readable.
    SCOPED_TRACE(c.url.substr(0, 60));
    const lp::LinkCheck check = lp::check_link(c.url);
    EXPECT_EQ(check.scheme, c.scheme);
    // An empty expected problem means the address must pass. The check's own reason is printed
    // when the two disagree.
    EXPECT_EQ(check.ok(), c.problem.empty()) << check.problem;
    if (!c.problem.empty()) {
      // Matching a part of the reason leaves the words around it free to change.
      EXPECT_NE(check.problem.find(c.problem), std::string::npos) << check.problem;
    }
  }
}

// A request goes through up to three stages: it is recorded as asked, a store link is turned into
// a web page address, and the result is checked before the launcher sees it. The rows tell these
// stages apart by what is recorded, launched, counted and logged.
TEST(Links, EveryRequestIsRecordedUnchangedAndOnlyTheSafeOnesReachTheLauncher) {
  struct Case {
    std::string link, key;
    std::string launched;  // what the launcher gets; "" for nothing
    bool refused;
    std::string log;  // a part of the log line
  };
  // One platform serves all rows, so its records, refusal count and last launch build up from row
  // to row. The first row has to be one that launches, since a last launch is asserted after each
  // row.
  lp::Platform platform;
  platform.set_store_host("shop.example.org");
  // A store link with a blank in its id is refused under scheme 'https', which shows the check
  // runs on the rewritten address. The market search link is not rewritten and is refused as
  // 'market'. A line feed is logged as \x0a, so a link cannot break the log line in two. An empty
  // link is logged but does not count as refused.
  const std::vector<Case> cases{
      {"https://example.org/more", "MoreApps", "https://example.org/more", false, ""},
      {"market://details?id=org.example.lp", "BundleIdentifier",
       "https://shop.example.org/store/apps/details?id=org.example.lp", false, ""},
      // Before the first fresh remote settings the id is empty: the page opens without one.
      {"market://details?id=", "BundleIdentifier", "https://shop.example.org/store/apps/details?id=", false, ""},
      {"market://details?id=org example", "BundleIdentifier", "", true, "key 'BundleIdentifier', scheme 'https'"},
      {"market://search?q=parking", "BundleIdentifier", "", true, "scheme 'market'"},
      {"file:///etc/passwd", "PrivacyPolicy", "", true, "link refused: key 'PrivacyPolicy', scheme 'file'"},
      {"javascript:alert(1)", "PrivacyPolicy", "", true, "key 'PrivacyPolicy', scheme 'javascript'"},
      {"--help", "PrivacyPolicy", "", true, "key 'PrivacyPolicy', scheme 'none': '--help' starts with '-'"},
      {"https://example.org/a b", "MoreApps", "", true, "key 'MoreApps', scheme 'https'"},
      {"https://example.org/\nHBB level", "MoreApps", "", true, "'https://example.org/\\x0aHBB level'"},
      {"", "PrivacyPolicy", "", false, "link: key 'PrivacyPolicy' is empty; nothing to open"},
      {"ftp://example.org", "", "", true, "no stored key, scheme 'ftp'"},
  };
  std::vector<std::string> seen;
  platform.set_link_launcher(std::make_unique<RecordingLauncher>(seen));
  std::size_t refused = 0;
  std::string last_launched;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // Clearing the log for each row makes the counts below speak of this row's request alone.
    lp::log::clear_memory();
    const std::size_t before = seen.size();
    platform.open_link(c.link, c.key);
    // This has to be an ASSERT: taking back() of an empty list is undefined behaviour, so the test
    // must stop here if nothing was recorded.
    ASSERT_FALSE(platform.links().empty());
    const lp::LinkRecord& r = platform.links().back();
    EXPECT_EQ(r.link, c.link);
    EXPECT_EQ(r.key, c.key);
    EXPECT_EQ(r.launched, c.launched);
    EXPECT_EQ(r.refused, c.refused);
    // A running total, compared with the platform's own count after each row; it ends at 8 of the
    // 12 requests.
    if (c.refused) ++refused;
    EXPECT_EQ(platform.links_refused(), refused);
    if (!c.launched.empty()) {
      ASSERT_EQ(seen.size(), before + 1);
      EXPECT_EQ(seen.back(), c.launched);
      last_launched = c.launched;
    } else {
      EXPECT_EQ(seen.size(), before);
    }
    // Refused and empty requests are added to the records but do not replace the last launch.
    // After the 'file' row, for example, it is still the store page with the empty id.
    ASSERT_NE(platform.last_launched(), nullptr);
    EXPECT_EQ(platform.last_launched()->launched, last_launched);
    if (!c.log.empty()) {
      // Exactly one line must hold the expected part, so a refusal that is logged twice fails too.
      // Rows without an expected part must leave the log empty.
      EXPECT_EQ(lp::log::count_containing(c.log), 1u) << lp::log::last();
    } else {
      EXPECT_EQ(lp::log::lines().size(), 0u) << lp::log::last();
    }
  }
  EXPECT_EQ(platform.links().size(), cases.size());
}

// Covers the two ways a good link may not open: no launcher is set, or the launcher reports an
// error. Neither is a refusal.
TEST(Links, WithoutALauncherTheyAreRecordedOnlyAndAFailedLaunchIsLogged) {
  lp::Platform platform;
  EXPECT_FALSE(platform.launches_links());
  EXPECT_EQ(platform.last_launched(), nullptr);
  EXPECT_EQ(platform.store_page("org.example.lp"),
            std::string("https://") + lp::Platform::k_default_store_host + "/store/apps/details?id=org.example.lp");
  // The record's launched address is filled in even though no launcher exists, so the field tells
  // which address passed the check, not that a program was started.
  platform.open_link("https://example.org/more", "MoreApps");
  ASSERT_NE(platform.last_launched(), nullptr);
  EXPECT_EQ(platform.last_launched()->launched, "https://example.org/more");

  std::vector<std::string> seen;
  platform.set_link_launcher(std::make_unique<RecordingLauncher>(seen, false));
  lp::log::clear_memory();
  platform.open_link("https://example.org/privacy", "PrivacyPolicy");
  EXPECT_EQ(seen, std::vector<std::string>{"https://example.org/privacy"});
  EXPECT_EQ(lp::log::count_containing("link: key 'PrivacyPolicy': 'https://example.org/privacy' could not be opened: "
                                      "no browser"),
            1u);
  // The refusal count covers links turned away before the launcher; a launcher that was asked and
  // failed leaves it at 0.
  EXPECT_EQ(platform.links_refused(), 0u);
}

TEST(Clipboard, CopiedTextIsKeptWrittenAndAnnounced) {
  lp::Platform platform;
  EXPECT_FALSE(platform.clipboard().has_value());
  // Neither a writer nor a listener is set yet. The text and the notice must be kept all the same,
  // so that they can be read back without a display.
  platform.copy_to_clipboard("headless", "Copied");
  EXPECT_EQ(platform.clipboard(), "headless");
  EXPECT_EQ(platform.last_notice(), "Copied");

  std::vector<std::string> written, notices;
  // The writer captures this flag by reference, so the test can make a later copy fail without
  // installing another writer.
  bool works = true;
  platform.set_clipboard_writer([&](const std::string& text, std::string& error) {
    written.push_back(text);
    if (!works) error = "no display";
    return works;
  });
  platform.set_notice_listener([&](const std::string& text, double seconds) {
    notices.push_back(text);
    EXPECT_EQ(seconds, lp::Platform::k_notice_seconds);
  });
  // Leading and trailing line breaks and the blank before the end are there to show that the text
  // reaches the writer byte for byte, with nothing trimmed.
  const std::string text = "\nMy Friend Play this Game\n\nhttps://h/store/apps/details?id=x \n\n";
  platform.copy_to_clipboard(text, "Share text copied to the clipboard");
  works = false;
  lp::log::clear_memory();
  platform.copy_to_clipboard("second", "Copied again");
  EXPECT_EQ(written, (std::vector<std::string>{text, "second"}));
  // The second notice is announced although its write failed, and the text is still kept; the
  // failure appears only in the log.
  EXPECT_EQ(notices, (std::vector<std::string>{"Share text copied to the clipboard", "Copied again"}));
  EXPECT_EQ(platform.clipboard(), "second");
  EXPECT_EQ(lp::log::count_containing("clipboard: cannot copy the text: no display"), 1u);
}

TEST(Quit, ARequestIsKeptAndLoggedOnce) {
  lp::Platform platform;
  lp::log::clear_memory();
  EXPECT_FALSE(platform.quit_requested());
  platform.request_quit();
  // The second request finds the flag already set and must not add another log line.
  platform.request_quit();
  EXPECT_TRUE(platform.quit_requested());
  EXPECT_EQ(lp::log::count_containing("quit requested"), 1u);
}

TEST(Platform, KindNamesRoundTrip) {
  for (const lp::PlatformKind kind : {lp::PlatformKind::Desktop, lp::PlatformKind::Android})
    EXPECT_EQ(lp::platform_kind_from_name(lp::platform_kind_name(kind)), kind);
  // An unknown name gives no value instead of a default kind. Names are matched with their case,
  // so the capitalised form of a known kind is unknown as well.
  EXPECT_FALSE(lp::platform_kind_from_name("ios").has_value());
  EXPECT_FALSE(lp::platform_kind_from_name("Desktop").has_value());
  lp::Platform platform;
  EXPECT_EQ(platform.kind(), lp::PlatformKind::Desktop);
  platform.set_kind(lp::PlatformKind::Android);
  EXPECT_TRUE(platform.is_android());
}

// ---- the desktop opener, started for real with a program that writes down its arguments ----

class DesktopOpener : public ::testing::Test {
 protected:
  // The opener runs as a separate process and learns where to write from the environment variable,
  // which it inherits. The variable must therefore be set before a launch.
  void SetUp() override {
    m_dir = lp::test::unique_temp_dir("lp-opener");
    fs::create_directories(m_dir);
    m_out = m_dir / "args.txt";
    setenv("LP_OPENER_OUT", m_out.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("LP_OPENER_OUT");
    fs::remove_all(m_dir);
  }
  fs::path program(const std::string& name, const std::string& text, fs::perms perms = fs::perms::owner_all) {
    const fs::path p = m_dir / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement. A
    // script still open for writing could not be executed.
    std::ofstream(p) << text;
    fs::permissions(p, perms);
    return p;
  }
  // A file that was never written reads as an empty string, so a comparison fails with a plain
  // difference.
  std::string written() const {
    std::ifstream in(m_out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path m_dir, m_out;
};

TEST_F(DesktopOpener, TheAddressIsItsOneArgumentWhateverItHolds) {
  // The script writes the number of its arguments and then each one in brackets, so an address
  // split at some character would show as a count above 1.
  const fs::path opener = program("opener",
                                  "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; } "
                                  ">\"$LP_OPENER_OUT\"\n");
  lp::DesktopLinkLauncher launcher(opener.string());
  // The address holds a command substitution, a pipe, quotes and a wildcard, all of which a shell
  // would act on if it were left to read them unquoted.
  const std::string url = "https://example.org/?a=1&b=$(touch${IFS}x);c|d`e`'f'\"g\"*";
  EXPECT_EQ(launcher.arguments(url), (std::vector<std::string>{opener.string(), url}));
  // The count of started programs is shared by all launchers in the process, so only the
  // difference from this value means anything.
  const long before = lp::DesktopLinkLauncher::started();
  std::string error;
  ASSERT_TRUE(launcher.launch(url, error)) << error;
  // The opener runs alongside the test. Waiting for it to end, with exit status 0, ensures that
  // its output file is complete before it is read.
  EXPECT_EQ(launcher.wait_for_children(), std::vector<int>{0});
  EXPECT_EQ(lp::DesktopLinkLauncher::started(), before + 1);
  EXPECT_EQ(written(), "1\n[" + url + "]\n");
  EXPECT_FALSE(fs::exists(m_dir / "x"));
}

TEST_F(DesktopOpener, AnOpenerThatIsNotThereOrCannotRunSaysSo) {
  struct Case {
    const char* name;
    std::function<std::string()> make;  // the program to give the launcher
    const char* error;
    // Tells whether a child process is started before the failure is noticed.
    bool forks;
  };
  // The first three programs are turned down before a child is started. The last has execute
  // permission but no format the system can run, so the failure comes only after the child has
  // been started. The programs are made when a row runs, inside the fixture's directory.
  const std::vector<Case> cases{
      {"missing from PATH", [] { return std::string("lp-no-such-opener"); }, "'lp-no-such-opener' is not there", false},
      {"missing path", [this] { return (m_dir / "gone").string(); }, "is not there", false},
      {"not executable", [this] { return program("plain", "#!/bin/sh\n", fs::perms::owner_read).string(); },
       "is not there", false},
      {"not a program", [this] { return program("garbage", "\x7f\x01\x02 not a program").string(); }, "cannot run",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lp::DesktopLinkLauncher launcher(c.make());
    const long before = lp::DesktopLinkLauncher::started();
    std::string error;
    EXPECT_FALSE(launcher.launch("https://example.org", error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(lp::DesktopLinkLauncher::started(), before + (c.forks ? 1 : 0));
    // A child that could not run the program still has to be collected, so it gives one exit
    // status here.
    EXPECT_EQ(launcher.wait_for_children().size(), c.forks ? 1u : 0u);
  }
}

TEST(DesktopOpenerPath, ProgramsAreFoundOnThePath) {
  EXPECT_EQ(lp::find_program("sh").filename(), "sh");
  EXPECT_TRUE(lp::find_program("sh").is_absolute());
  // An empty path means "not found", for an empty name as well as for an unknown one.
  EXPECT_TRUE(lp::find_program("").empty());
  EXPECT_TRUE(lp::find_program("lp-no-such-opener").empty());
}

}  // namespace
