// Whole runs of the app: a quit request ends a headless run, a script goes on past one, and neither ever
// starts the desktop's link opener, whatever links the game opens.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/desktop_launcher.hpp"
#include "engine/platform/log.hpp"

namespace fs = std::filesystem;

namespace {

// Opens a link in its first frame, as a menu button would, and asks to quit after `frames` frames.
class QuitAfterFrames : public lp::Behaviour {
 public:
  int frames = 1;
  void on_update() override {
    if (m_seen++ == 0) lp::engine().platform().open_link("https://example.org/more", "MoreApps");
    if (m_seen == frames) lp::engine().platform().request_quit();
  }

 private:
  int m_seen = 0;
};

void add_classes(lp::Registry& registry) {
  registry.add<QuitAfterFrames>("QuitAfterFrames").field("frames", &QuitAfterFrames::frames);
}

class PlatformRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    // ctest runs each test in a process of its own, side by side: the process id keeps their folders apart
    // (an unseeded random() gives every process the same name).
    m_dir = fs::temp_directory_path() / ("lp-platform-runs-" + std::to_string(getpid()));
    fs::create_directories(m_dir / "content" / "scenes");
    std::ofstream(m_dir / "content" / "build_list.json") << R"(["Leave"])";
    std::ofstream(m_dir / "content" / "scenes" / "Leave.json")
        << R"({"objects": [{"name": "Leaver", "components": [{"class": "QuitAfterFrames", "fields": {"frames": 3}}]}]})";
  }
  void TearDown() override { fs::remove_all(m_dir); }

  int run(std::vector<std::string> args) {
    const std::string content = (m_dir / "content").string();
    args.insert(args.begin(), {"liftpark", "--content", content});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return liftpark_app::run(static_cast<int>(argv.size()), argv.data(), add_classes);
  }

  fs::path m_dir;
};

TEST_F(PlatformRuns, AQuitRequestEndsAHeadlessRunAfterItsFrame) {
  const long started = lp::DesktopLinkLauncher::started();
  lp::log::clear_memory();
  EXPECT_EQ(run({"--headless", "--seconds", "1000", "--data-dir", (m_dir / "data").string()}), 0);
  // The first frame loads the scene; its third frame of updates is the fourth of the run, and the last.
  EXPECT_EQ(lp::log::count_containing("headless run ended after 4 frames in 'Leave'"), 1u) << lp::log::last();
  EXPECT_EQ(lp::log::count_containing("quit requested"), 1u);
  EXPECT_EQ(lp::DesktopLinkLauncher::started(), started) << "a headless run launched a link";
}

TEST_F(PlatformRuns, AScriptGoesOnPastAQuitRequestAndLaunchesNothing) {
  const fs::path script = m_dir / "leave.lps";
  std::ofstream(script) << "load Leave\n"
                           "frame 10\n"
                           "expect quit true\n"
                           "expect frame 11\n"
                           "expect link count 1\n"
                           "expect link launched last https://example.org/more\n"
                           "link open file:///etc/passwd PrivacyPolicy\n"
                           "expect link refused count 1\n";
  const long started = lp::DesktopLinkLauncher::started();
  EXPECT_EQ(run({"--script", script.string()}), 0);
  EXPECT_EQ(lp::DesktopLinkLauncher::started(), started) << "a script launched a link";
}

}  // namespace
