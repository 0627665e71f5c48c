// The script words of the ad stand-ins, the network switch and the service trace: a script sets fills and
// drives a video while the test plays the game's side of the calls, and the queries read back what happened.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ad_commands.hpp"
#include "app/automation.hpp"
#include "engine/setup/engine_setup.hpp"
#include "services/ads/stand_in_ads.hpp"

namespace liftpark_app {
namespace {

using namespace liftpark::services;

class AdWords : public ::testing::Test {
 protected:
  AdWords() {
    add_ad_commands(automation);
    ads.primary.init({});
  }

  // Empties both streams first, so a check on err sees this script's messages alone. Returns 0
  // when every line passed, 1 when a line failed as it ran and 2 for a syntax error.
  int run(const std::string& text) {
    out.str("");
    err.str("");
    return automation.run_text("ads.lps", text);
  }
  // Asks for the load and shows the view straight away, without waiting for the result. The
  // scripts run a frame before they expect a view to be loaded.
  std::shared_ptr<BannerView> banner(const std::string& position, int index, const std::string& id = "ca-b") {
    auto v = ads.primary.make_banner(id, BannerSize::Banner, AdAnchor::TopLeft, AdPlacement{position, index});
    v->load({});
    v->show();
    return v;
  }

  std::unique_ptr<lp::Engine> ready = lp::make_engine({.physics = false});
  lp::Engine& engine = *ready;
  StandInAds ads = add_stand_in_ads(engine, StandInAdsOptions::scripted());
  std::ostringstream out, err;
  Automation automation{engine, out, err};
};

TEST_F(AdWords, FillsSetByAScriptDecideTheGamesLoads) {
  // The rule for one index overrides the earlier one for the whole position: TopLeft 3 loads while
  // TopLeft 2 fails. Interstitial 1 has no rule and loads.
  ASSERT_EQ(run("ads fill fail pos TopLeft\nads fill ok pos TopLeft 3\nads fill fail inter 0\n"), 0) << err.str();
  // Holds on to the 18 views while the script asks about them. Their indexes are 0 to 17, so 18 is
  // the first that does not exist.
  std::vector<std::shared_ptr<BannerView>> stack;
  for (int i = 0; i < 18; ++i) stack.push_back(banner("TopLeft", i));
  auto inter0 = ads.primary.make_interstitial("ca-i0", AdPlacement{"Interstitial", 0});
  auto inter1 = ads.primary.make_interstitial("ca-i1", AdPlacement{"Interstitial", 1});
  inter0->load({});
  inter1->load({});
  // Requests and shows count calls, not successes: all 18 banners are counted as shown and visible
  // although only index 3 was filled, and both interstitials are live although the first failed to
  // load.
  EXPECT_EQ(run("frame\n"
                "expect ad view TopLeft 3 loaded true\n"
                "expect ad view TopLeft 2 loaded false\n"
                "expect ad view TopLeft 2 id ca-b\n"
                "expect ad view TopLeft 18 exists false\n"
                "expect ad visible TopLeft 18\n"
                "expect ad inter 0 loaded false\n"
                "expect ad inter 1 loaded true\n"
                "expect ad inter 1 id ca-i1\n"
                "expect ad count request banner 18\n"
                "expect ad count request inter 2\n"
                "expect ad count show banner 18\n"
                "expect ad live inter 2\n"
                "expect ad fullscreen none\n"),
            0)
      << err.str();
  inter1->show();
  EXPECT_EQ(run("expect ad fullscreen inter:ca-i1\nads close\nexpect ad fullscreen none\n"), 0) << err.str();
  // The script before already closed the interstitial. The line is well formed, so this is a
  // failure at run time, 1, and not a syntax error, 2.
  EXPECT_EQ(run("ads close\n"), 1) << "nothing is on screen";
  EXPECT_NE(err.str().find("no interstitial"), std::string::npos) << err.str();
}

TEST_F(AdWords, NetworkOffAndLatencyWords) {
  // The load is asked for while the network is still on, but the frame that would deliver it runs
  // after the script has switched it off, so the view stays unloaded.
  auto view = banner("Bottom", 0);
  EXPECT_EQ(run("network off\nexpect network off\nframe\nexpect ad view Bottom 0 loaded false\n"), 0) << err.str();
  ASSERT_EQ(run("network on\nads latency 0.5\n"), 0) << err.str();
  view->load({});
  // With a latency of 0.5 s the view is still unloaded after 0.4 s and loaded after 0.4 + 0.2 =
  // 0.6 s.
  EXPECT_EQ(run("run 0.4\nexpect ad view Bottom 0 loaded false\nrun 0.2\nexpect ad view Bottom 0 loaded true\n"), 0)
      << err.str();
}

TEST_F(AdWords, ScriptsDriveAVideoAndReadItsState) {
  // The failure rule names inter_1 only, so inter_2 loads. A length of hold keeps the video on
  // screen until the script completes it, which the 30 s run further down relies on.
  ASSERT_EQ(run("video load inter_1 fail NO_FILL \"none\"\nvideo length hold\n"), 0) << err.str();
  // The listeners append here by reference, so the list shows both what was called and in which
  // order.
  std::vector<std::string> heard;
  VideoLoadListener load{[&](const std::string& p) { heard.push_back("loaded " + p); },
                         [&](const std::string& p, const std::string& e, const std::string& m) {
                           heard.push_back("failed " + p + " " + e + " " + m);
                         }};
  VideoShowListener show;
  show.start = [&](const std::string& p) { heard.push_back("start " + p); };
  show.click = [&](const std::string& p) { heard.push_back("click " + p); };
  show.complete = [&](const std::string& p, ShowCompletion s) {
    heard.push_back("complete " + p + " " + show_completion_name(s));
  };
  ads.video.initialize("V2", true, {});
  ads.video.load("inter_1", load);
  ads.video.load("inter_2", load);
  EXPECT_EQ(run("frame\nexpect video initialised true\nexpect video inits 1\nexpect video gameid V2\n"
                "expect video testmode true\nexpect video loads inter_1 1\n"),
            0)
      << err.str();
  // One entry per load, in the order the loads were asked for. The failure carries the code and
  // the message that the script set.
  EXPECT_EQ(heard, (std::vector<std::string>{"failed inter_1 NO_FILL none", "loaded inter_2"}));
  ads.video.show("inter_2", show);
  EXPECT_EQ(run("frame\nexpect video showing inter_2\nexpect ad fullscreen video:inter_2\nvideo click\nrun 30\n"
                "expect video showing inter_2\nvideo complete SKIPPED\nframe\nexpect video showing none\n"),
            0)
      << err.str();
  EXPECT_EQ(heard.back(), "complete inter_2 SKIPPED");
  // The click must be the entry directly before the completion, with no other call between them.
  EXPECT_EQ(heard[heard.size() - 2], "click inter_2");
  // The video has completed, so there is nothing left to click and the line fails.
  EXPECT_EQ(run("video click\n"), 1);
}

TEST_F(AdWords, TheTraceSinceTheMarkListsAnOrder) {
  auto view = banner("TopRight", 5, "ca-tr");
  // Making, loading and showing the banner happened before the mark, which is why the list starts
  // out empty and why the later count of shows is 1 and not 2.
  ASSERT_EQ(run("frame\ntrace mark\nexpect trace list \"\"\n"), 0) << err.str();
  view->hide();
  view->show();
  // Written straight to the engine's trace, so the list must put ad calls and other events into
  // one common order.
  engine.platform().trace().add("event", "MainMenu");
  // Entries read as kind, then detail, joined by semicolons. A count with a detail matches the
  // index too: TopRight 5 is found once and TopRight 4 not at all.
  EXPECT_EQ(run("expect trace list \"banner hide TopRight 5 ca-tr; banner show TopRight 5 ca-tr; event MainMenu\"\n"
                "expect trace count \"banner show\" 1\n"
                "expect trace count detail \"banner show\" \"TopRight 5 ca-tr\" 1\n"
                "expect trace count detail \"banner show\" \"TopRight 4 ca-tr\" 0\n"
                "expect trace last event MainMenu\n"
                "expect trace list kind event \"event MainMenu\"\n"),
            0)
      << err.str();
  EXPECT_EQ(run("print trace last quit\n"), 1) << "nothing of that kind since the mark";
}

TEST_F(AdWords, MistakesAreSyntaxErrorsNamingTheWord) {
  // Each pair is a line and a piece of the message it must cause. The piece is searched for
  // anywhere in the error text, so short ones such as 'forever' only require that the wrong word
  // is named.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"ads fill maybe", "'maybe' is not ok or fail"},
      {"ads fill ok next 0 banner", "'0' is not a count"},
      {"ads fill ok next 2 video", "'video' is not banner or inter"},
      {"ads fill ok pos", "usage: ads fill ok|fail pos P [INDEX]"},
      {"ads fill ok inter x", "x"},
      {"ads latency -1", "'-1' is not a time"},
      {"ads callbacks sometimes", "'sometimes' is not main or worker"},
      {"ads dance", "usage: ads latency"},
      {"video init fail NO_FILL", "usage: video init"},
      {"video length forever", "forever"},
      {"video complete DONE", "'DONE' is not COMPLETED or SKIPPED"},
      {"video load inter_1 ok extra", "usage: video load"},
      {"network maybe", "'maybe' is not on or off"},
      {"trace reset", "'reset' is not mark"},
      {"ads request banner TopLeft 0 ca-1 10x10", "'10x10' is not 320x50, 468x60, 300x250 or smart"},
      {"ads request banner TopLeft 0 ca-1 smart middle", "'middle' is not top"},
      {"ads request video 0 ca-1", "'video' is not banner or inter"},
      {"ads hide inter 1", "never hidden"},
      {"video request skip inter_1", "'skip' is not init, load or show"},
  };
  for (const auto& [line, message] : cases) {
    EXPECT_EQ(run(line + "\n"), 2) << line;
    EXPECT_NE(err.str().find(message), std::string::npos) << line << ": " << err.str();
  }
}

TEST(AdWordsWithoutStandIns, FailTheLineWithAClearMessage) {
  std::unique_ptr<lp::Engine> ready = lp::make_engine({.physics = false});
  std::ostringstream out, err;
  Automation automation(*ready, out, err);
  add_ad_commands(automation);
  EXPECT_EQ(automation.run_text("bare.lps", "ads close\n"), 1);
  EXPECT_NE(err.str().find("no primary ad network stand-in"), std::string::npos) << err.str();
  // A query fails as a command does, and the video network has a message of its own, separate from
  // the primary one.
  EXPECT_EQ(automation.run_text("bare.lps", "expect video showing none\n"), 1);
  EXPECT_NE(err.str().find("no video ad network stand-in"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace liftpark_app
