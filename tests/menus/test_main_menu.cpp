// The main menu on the game's own scene: its ad calls, event and stored reads when it starts, the exit dialog
// by button and by Escape, Play, the click sounds, the share intent, the rate link, and the consent panel.

#include <functional>

#include "engine/core/input.hpp"
#include "game/menus/consent.hpp"
#include "services/analytics/analytics.hpp"
#include "tests/menus/menu_test_support.hpp"

namespace liftpark::test {
namespace {

class MainMenu : public MenuTest {
 protected:
  // Looked up on each call, because loading the scene again replaces the menu object.
  MainMenu_ZR61& menu() { return *object("Menu").get_component<MainMenu_ZR61>(); }
  void agree() { click("Canvas/consent/Panel/Agree"); }
  void escape() {
    // The release is queued along with the press, so a second call counts as a new press.
    m_engine.input().queue_key(lp::Key::Escape, true);
    m_engine.input().queue_key(lp::Key::Escape, false, 1);
    frames(2);
  }
  /** The shown flags of the menu's buttons, in the order of the table: play, moreapps, feedback, exitbt,
   *  miniadicon, share, privacypolicy. */
  std::vector<bool> shown() {
    // A flag is true only if the button and its parents are active.
    std::vector<bool> flags;
    for (const char* name : {"play", "moreapps", "feedback", "exitbt", "miniadicon", "share", "privacypolicy"})
      flags.push_back(active(std::string("Canvas/") + name));
    return flags;
  }
};

TEST_F(MainMenu, PlacesItsBannersSendsItsEventAndReadsTheIdentifierWhenItStarts) {
  AdsStandIn& ads = publish_ads();
  services::LocalAnalytics analytics;
  m_engine.settings().set_string("BundleIdentifier", "org.example.lp");
  enter("MainMenu");
  const std::vector<std::string> expected{"Show_TopLeftB",                            // created
                                          "Hide_BottomLeftB",      "Hide_TopRightB",  // hideBanner2
                                          "Show_TopLeftB",                            // showBanner
                                          "Hide_TopLeftLargeB",    "Hide_TopRightLargeB",
                                          "Hide_BottomLeftLargeB", "Hide_BottomRightLargeB"};  // big
  // Comparing whole lists checks order and repeats too: Show_TopLeftB is expected twice, once at
  // creation and once from showBanner.
  EXPECT_EQ(ads.calls, expected);
  EXPECT_EQ(analytics.count("MainMenu"), 1u);
  EXPECT_EQ(MainMenu_ZR61::BundleIdentifier, "org.example.lp");
  EXPECT_FALSE(active("Canvas/dialogexit"));
}

// A missing key and a key of the wrong type differ: the first empties the identifier, the second
// leaves the old value in place.
TEST_F(MainMenu, TheIdentifierKeepsItsValueWhenTheStoredOneCannotBeRead) {
  struct Case {
    const char* what;
    std::function<void(lp::Settings&)> store;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"a string", [](lp::Settings& s) { s.set_string("BundleIdentifier", "org.new"); }, "org.new"},
      {"never written", [](lp::Settings& s) { s.delete_key("BundleIdentifier"); }, ""},
      {"stored as an int", [](lp::Settings& s) { s.set_int("BundleIdentifier", 7); }, "org.old"},
      {"stored as a float", [](lp::Settings& s) { s.set_float("BundleIdentifier", 1.5f); }, "org.old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The identifier is static and outlives the scene, so each case puts the old value back before
    // loading.
    MainMenu_ZR61::BundleIdentifier = "org.old";
    c.store(m_engine.settings());
    enter("MainMenu");
    EXPECT_EQ(MainMenu_ZR61::BundleIdentifier, c.expected);
  }
}

TEST_F(MainMenu, TheConsentPanelStopsTheClockOnEveryVisitUntilThePlayerAgrees) {
  // The second visit shows that agreeing is not remembered across a reload of the scene.
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    enter("MainMenu");
    EXPECT_EQ(m_engine.clock().time_scale(), 0);
    EXPECT_TRUE(active("Canvas/consent"));
    // Modal: a press where Play lies lands on the panel.
    const lp::Rect play = lp::ui_rect(object("Canvas/play"), {1280, 720});
    // The middle of Play's rectangle is tested; the same point is tried again after agreeing,
    // which proves that the panel was what covered it.
    const lp::GameObject* hit = lp::ui_hit(object("Canvas"), play.min + play.size * 0.5f);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->path(), "Canvas/consent");
    const std::size_t before = sounds("Menu");
    agree();
    EXPECT_EQ(m_engine.clock().time_scale(), 1);
    EXPECT_FALSE(active("Canvas/consent"));
    EXPECT_EQ(sounds("Menu"), before) << "agreeing plays no click";
    hit = lp::ui_hit(object("Canvas"), play.min + play.size * 0.5f);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->path(), "Canvas/play");
  }
}

TEST_F(MainMenu, EscapeAndTheExitButtonOpenTheExitDialogNoGoesBackWithRateAndTheAdIconHidden) {
  const std::vector<bool> menu_up{true, true, true, true, true, true, true};
  // With the dialog open only share and privacypolicy stay visible.
  const std::vector<bool> dialog_up{false, false, false, false, false, true, true};
  // No brings back play, moreapps and exitbt, while feedback and miniadicon stay hidden.
  const std::vector<bool> after_no{true, true, false, true, false, true, true};
  for (const bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "Escape" : "exit button");
    // Entering again for the second pass restores the two buttons that No leaves hidden.
    enter("MainMenu");
    agree();
    // Cleared after agreeing, so the counts below cover only this pass's presses.
    lp::log::clear_memory();
    ASSERT_EQ(shown(), menu_up);
    const std::size_t sounds_before = sounds("Menu");
    if (by_key)
      escape();
    else
      click("Canvas/exitbt");
    EXPECT_TRUE(active("Canvas/dialogexit"));
    EXPECT_EQ(shown(), dialog_up);
    EXPECT_EQ(sounds("Menu"), sounds_before + 1);
    // The two ways in log different lines, so the count also tells which path ran.
    EXPECT_EQ(lp::log::count_containing(by_key ? "exit ad id:" : "SBB exit"), 1u);
    if (by_key) {
      // The searched text is 11 characters long, so the sum equals the line's length only if
      // nothing follows the colon. This relies on it being the newest line in the log.
      EXPECT_EQ(lp::log::lines().back().find("exit ad id:") + 11, lp::log::lines().back().size())
          << "nothing names the exit placement";
      escape();  // a second Escape: the sound and the line again, nothing else
      EXPECT_EQ(sounds("Menu"), sounds_before + 2);
      EXPECT_EQ(lp::log::count_containing("exit ad id:"), 2u);
      EXPECT_EQ(shown(), dialog_up);
    }
    click("Canvas/dialogexit/No");
    EXPECT_FALSE(active("Canvas/dialogexit"));
    EXPECT_EQ(shown(), after_no);
    const std::vector<std::string> lines = lp::log::lines();
    // Stops the test here if there are too few lines, because size() - 2 is unsigned and would
    // wrap round to a huge index.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("HBB exit"), std::string::npos);
    EXPECT_NE(lines.back().find("quit"), std::string::npos);
  }
}

TEST_F(MainMenu, PlayShowsTheBannerHidesTheMenuAndLoadsMissionSelection) {
  AdsStandIn& ads = publish_ads();
  enter("MainMenu");
  agree();
  // Drops the calls made by the menu's start, leaving those made by Play.
  ads.calls.clear();
  const std::size_t before = sounds("Menu");
  click("Canvas/play");
  EXPECT_EQ(ads.calls, std::vector<std::string>{"Show_TopLeftB"});
  EXPECT_EQ(sounds("Menu"), before) << "Play makes no click";
  // Checked before the next frame, while the menu's objects still exist; the load takes effect in
  // the frame below. Only miniadicon is still shown.
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, true, false, false}));
  frames(1);
  EXPECT_EQ(m_engine.scenes().current_index(), 2);
}

// Handlers are called by name and not through their buttons, so it doesn't matter that an earlier
// case may have hidden a button.
TEST_F(MainMenu, TheButtonsThatClickAndThoseThatDoNot) {
  struct Case {
    const char* handler;
    bool clicks;
  };
  const std::vector<Case> cases{
      {"shareText", false}, {"FeedBack", true}, {"MoreApps", true},  {"PrivacyPolicy", true},
      {"Exit", true},       {"ButtonNo", true}, {"ButtonYes", true}, {"WatchVideo_getaReward", false}};
  enter("MainMenu");
  agree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    const std::size_t before = sounds("Menu");
    ASSERT_TRUE(call(menu(), "MainMenu_ZR61", c.handler));
    EXPECT_EQ(sounds("Menu"), before + (c.clicks ? 1 : 0));
  }
  // The panel is inactive after agreeing, yet the path lookup still finds it. Its class has a
  // PrivacyPolicy handler of its own, separate from the menu's handler of the same name.
  auto* consent = object("Canvas/consent").get_component<PPSCRIPT>();
  const std::size_t before = sounds("Menu");
  ASSERT_TRUE(call(*consent, "PPSCRIPT", "PrivacyPolicy"));
  EXPECT_EQ(sounds("Menu"), before) << "the consent panel's privacy button makes no click";
}

TEST_F(MainMenu, ShareBuildsTheSendIntentWithTheStorePageOfTheIdentifierReadAtThePress) {
  enter("MainMenu");
  agree();
  // Stored after the menu has started, when the identifier was still empty, so the text below can
  // hold it only if the press reads the key again.
  m_engine.settings().set_string("BundleIdentifier", "org.example.lp");
  click("Canvas/share");
  EXPECT_EQ(ShareIntent::count, 1);
  EXPECT_EQ(ShareIntent::className, "android.content.Intent");
  EXPECT_EQ(ShareIntent::action, "android.intent.action.SEND");
  EXPECT_EQ(ShareIntent::type, "text/plain");
  EXPECT_EQ(ShareIntent::subject, "Enjoy this new game");
  EXPECT_EQ(ShareIntent::title, "Share Via");
  EXPECT_EQ(ShareIntent::text,
            "\nMy Friend Play this Game\n\nhttps://store.liftpark.example/store/apps/details?id=org.example.lp \n\n");
  // An empty identifier is not treated as an error: the text keeps its shape, with nothing after
  // the equals sign but the closing space.
  EXPECT_EQ(share_text(""), "\nMy Friend Play this Game\n\nhttps://store.liftpark.example/store/apps/details?id= \n\n");
  EXPECT_EQ(rate_link("org.example.lp"), "market://details?id=org.example.lp");
  EXPECT_EQ(rate_link(""), "market://details?id=");
}

TEST_F(MainMenu, EachLinkButtonRecordsItsLinkAsAskedAndOnlyAWebAddressIsLaunched) {
  struct Case {
    const char* button;  // under Canvas/
    const char* key;     // the stored key it reads
    std::string stored;
    // What the button asked for, unchanged, even when something else or nothing is launched.
    std::string recorded;
    std::string launched;  // "" for nothing launched
    // An empty link is not refused; it is recorded with nothing launched, so this flag is separate
    // from an empty launched field.
    bool refused;
  };
  // A market link is turned into this store page with the same identifier, so the feedback rows
  // expect different recorded and launched values.
  const std::string page = "https://store.liftpark.example/store/apps/details?id=";
  const std::vector<Case> cases{
      {"feedback", "BundleIdentifier", "org.example.lp", "market://details?id=org.example.lp", page + "org.example.lp",
       false},
      {"feedback", "BundleIdentifier", "", "market://details?id=", page, false},
      {"moreapps", "MoreApps", "https://example.org/more", "https://example.org/more", "https://example.org/more",
       false},
      {"privacypolicy", "PrivacyPolicy", "http://example.org/p", "http://example.org/p", "http://example.org/p", false},
      {"consent/Panel/Privacy", "PrivacyPolicy", "https://example.org/p", "https://example.org/p",
       "https://example.org/p", false},
      {"privacypolicy", "PrivacyPolicy", "file:///etc/passwd", "file:///etc/passwd", "", true},
      {"moreapps", "MoreApps", "javascript:alert(1)", "javascript:alert(1)", "", true},
      {"privacypolicy", "PrivacyPolicy", "--help", "--help", "", true},
      {"moreapps", "MoreApps", "https://example.org/a b", "https://example.org/a b", "", true},
      {"privacypolicy", "PrivacyPolicy", "", "", "", false},
  };
  enter("MainMenu");
  const lp::Platform& platform = m_engine.platform();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " with " << c.key << " '" << c.stored << "'");
    m_engine.settings().set_string(c.key, c.stored);
    const std::size_t before = platform.links().size();
    // The click goes straight to the button component, which is how the consent panel's button can
    // be pressed although the panel is already hidden.
    click(std::string("Canvas/") + c.button);
    // Refused and empty links add a record as well, exactly one per click. The assertion also
    // guards the back() below.
    ASSERT_EQ(platform.links().size(), before + 1);
    const lp::LinkRecord& record = platform.links().back();
    EXPECT_EQ(record.link, c.recorded);
    EXPECT_EQ(record.key, c.key);
    EXPECT_EQ(record.launched, c.launched);
    EXPECT_EQ(record.refused, c.refused);
    // At least one and not exactly one, because the log is not cleared between cases and
    // privacypolicy is refused twice.
    if (c.refused) {
      EXPECT_GE(lp::log::count_containing(std::string("link refused: key '") + c.key + "'"), 1u);
    }
  }
  EXPECT_FALSE(platform.launches_links()) << "tests launch nothing";
}

TEST_F(MainMenu, ShareCopiesItsTextAndSaysSoAndYesAsksTheAppToQuit) {
  enter("MainMenu");
  agree();
  m_engine.settings().set_string("BundleIdentifier", "org.example.lp");
  click("Canvas/share");
  ASSERT_TRUE(m_engine.platform().clipboard().has_value());
  // The clipboard and the share intent have to carry the same text.
  EXPECT_EQ(*m_engine.platform().clipboard(), ShareIntent::text);
  EXPECT_EQ(m_engine.platform().last_notice(), "Share text copied to the clipboard");
  EXPECT_TRUE(m_engine.platform().links().empty()) << "sharing opens no link";

  // Checked before the clicks, so that the request seen at the end can come only from them.
  EXPECT_FALSE(m_engine.platform().quit_requested());
  click("Canvas/exitbt");
  click("Canvas/dialogexit/Yes");
  EXPECT_TRUE(m_engine.platform().quit_requested());
}

TEST_F(MainMenu, ItsButtonsSitInsideTheScreenAndApartAtBothScreenSizes) {
  // Each group is what the player sees at one time: the menu, the exit dialog, the consent panel.
  const std::vector<std::vector<std::string>> groups{
      {"Canvas/play", "Canvas/feedback", "Canvas/share", "Canvas/moreapps", "Canvas/privacypolicy", "Canvas/exitbt",
       "Canvas/miniadicon"},
      {"Canvas/dialogexit/No", "Canvas/dialogexit/Yes"},
      {"Canvas/consent/Panel/Privacy", "Canvas/consent/Panel/Agree"}};
  enter("MainMenu");
  for (const lp::Vec2 screen : {lp::Vec2{1280, 720}, lp::Vec2{1920, 1080}}) {
    // Rectangles are measured in canvas units, which need not equal screen pixels, so the bounds
    // come from the canvas size for this screen.
    const lp::Vec2 canvas = object("Canvas").get_component<lp::Canvas>()->size_for_screen(screen);
    for (const auto& group : groups) {
      // Starts empty for each group, because buttons of different groups are not on show together
      // and may overlap.
      std::vector<lp::Rect> rects;
      for (const std::string& path : group) {
        SCOPED_TRACE(testing::Message() << path << " at " << screen.x << "x" << screen.y);
        const lp::Rect r = lp::ui_rect(object(path), canvas);
        EXPECT_GE(r.min.x, 0);
        EXPECT_GE(r.min.y, 0);
        EXPECT_LE(r.max().x, canvas.x);
        EXPECT_LE(r.max().y, canvas.y);
        EXPECT_GE(r.size.x, 48) << "big enough for a finger";
        EXPECT_GE(r.size.y, 48) << "big enough for a finger";
        // Each button is compared with those before it in its group, which covers each pair once:
        // 21 comparisons for the menu's 7 buttons.
        for (std::size_t i = 0; i < rects.size(); ++i) {
          // Two rectangles are apart if one ends where the other begins, or earlier, on either
          // axis. Shared edges pass: spans 0 to 100 and 100 to 200 do not overlap.
          const bool apart = r.min.x >= rects[i].max().x || rects[i].min.x >= r.max().x ||
                             r.min.y >= rects[i].max().y || rects[i].min.y >= r.max().y;
          EXPECT_TRUE(apart) << "overlaps " << group[i];
        }
        rects.push_back(r);
      }
    }
  }
}

TEST(ConsentPanelCheck, AMainMenuNeedsAConsentPanelThatCanBeAgreedTo) {
  const std::unique_ptr<lp::Engine> engine = make_game_test_engine();
  const auto& ppscript = lp::Registry::global().get("PPSCRIPT");
  struct Case {
    const char* what;
    // panel_on has meaning only when panel is true.
    bool panel, panel_on;
    const char* bound_method;  // "" for no binding
    std::string fault;         // "" for none
  };
  const std::vector<Case> cases{
      {"agree bound", true, true, "AGREE", ""},
      {"no panel", false, true, "", "object 'Menu': the main menu's scene holds no PPSCRIPT consent panel"},
      {"agree not bound", true, true, "PrivacyPolicy",
       "object 'consent': no button on the consent panel is bound to PPSCRIPT.AGREE"},
      {"panel switched off", true, false, "AGREE", "object 'consent': the PPSCRIPT consent panel is switched off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<lp::GameObject>> roots;
    roots.push_back(std::make_unique<lp::GameObject>("Menu"));
    roots.back()->add_component<MainMenu_ZR61>();
    if (c.panel) {
      roots.push_back(std::make_unique<lp::GameObject>("consent"));
      // The reference stays valid if the list grows, because the object lives on the heap and only
      // its owning pointer moves.
      lp::GameObject& panel = *roots.back();
      panel.add_component<PPSCRIPT>();
      panel.set_active(c.panel_on);
      // The button sits on a child while its binding targets the panel, so the check has to look
      // below the panel object to find it.
      auto& agree = panel.add_child(std::make_unique<lp::GameObject>("Agree"));
      auto* button = agree.add_component<lp::Button>();
      // Tests the first character, so an empty string adds no binding. The "agree not bound" case
      // does bind a real method, only not AGREE, which shows that having some binding is not
      // enough.
      if (*c.bound_method)
        button->on_click.bindings.push_back({&panel, &ppscript, &ppscript.method(c.bound_method), ""});
    }
    const std::vector<std::string> faults = check_consent_panel(roots);
    // The two outcomes are split so that front() is reached only when the list turns out not to be
    // empty; gtest evaluates the streamed message only on failure.
    if (c.fault.empty())
      EXPECT_TRUE(faults.empty()) << faults.front();
    else
      EXPECT_EQ(faults, std::vector<std::string>{c.fault});
  }
  std::vector<std::unique_ptr<lp::GameObject>> no_menu;
  // Has no MainMenu_ZR61, so the absence of a panel must not be reported.
  no_menu.push_back(std::make_unique<lp::GameObject>("Ring"));
  EXPECT_TRUE(check_consent_panel(no_menu).empty()) << "only a main menu's scene needs the panel";
}

}  // namespace
}  // namespace liftpark::test
