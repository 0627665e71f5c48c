// The small ad widgets: banners that follow their object on and off, the promotion panel's slides and close
// button, and the ring timers, on the game clock.

#include <cmath>
#include <functional>
#include <optional>

#include "game/ads/widgets.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

constexpr double k_frame = 1.0 / 60;

class AdWidgets : public GameTest {
 protected:
  AdsStandIn& publish() {
    AdsStandIn& ads = *m_engine.create_object("Ads").add_component<AdsStandIn>();
    AdsScript::instance = &ads;
    return ads;
  }
};

// ---- banners that follow their object ----

struct BannerCase {
  const char* name;
  std::function<void(lp::GameObject&)> add;
  bool switch_on;  // the object goes from off to on; otherwise from on to off
  // Compared as a whole, so the order of the calls counts as well as their names.
  std::vector<std::string> calls;
  std::size_t banner_hide_lines;
};

// Switching `large_Banner_Right` on shows only the bottom left view, but switching it off hides
// the bottom right one as well, so the two cases are not mirror images.
std::vector<BannerCase> banner_cases() {
  const auto hide_call = [](lp::GameObject& o) { o.add_component<BannerHideCall>(); };
  const auto large = [](lp::GameObject& o) { o.add_component<large_Banner_Right>(); };
  return {
      {"BannerHideCall off", hide_call, false, {"Hide_TopRightB", "Hide_TopLeftB"}, 1},
      {"BannerHideCall on", hide_call, true, {}, 0},
      {"large_Banner_Right on", large, true, {"Show_BottomLeftLargeB", "Show_Interstitial"}, 0},
      {"large_Banner_Right off", large, false, {"Hide_BottomRightLargeB", "Hide_BottomLeftLargeB"}, 0},
  };
}

TEST_F(AdWidgets, BannerComponentsFollowTheirObjectWithAPublishedAdManager) {
  AdsStandIn& ads = publish();
  for (const auto& c : banner_cases()) {
    SCOPED_TRACE(c.name);
    lp::GameObject& panel = m_engine.create_object(c.name);
    c.add(panel);
    // The object is first put in the opposite state, so that the switch below is a real change.
    // Whatever this preparation recorded is cleared before that switch.
    panel.set_active(!c.switch_on);
    ads.calls.clear();
    lp::log::clear_memory();
    panel.set_active(c.switch_on);
    EXPECT_EQ(ads.calls, c.calls);
    EXPECT_EQ(lp::log::count_containing("Banner Hide"), c.banner_hide_lines);
  }
}

TEST_F(AdWidgets, BannerComponentsDoNothingBeforeTheAdManagerIsPublished) {
  AdsStandIn& unpublished = *m_engine.create_object("Ads").add_component<AdsStandIn>();
  for (const auto& c : banner_cases()) {
    SCOPED_TRACE(c.name);
    lp::GameObject& panel = m_engine.create_object(c.name);
    c.add(panel);
    panel.set_active(!c.switch_on);
    panel.set_active(c.switch_on);
  }
  frames(2);
  EXPECT_TRUE(unpublished.calls.empty());
  EXPECT_EQ(lp::log::count_containing("Banner Hide"), 0u);
}

TEST_F(AdWidgets, AFailedInterstitialOfALargeBannerDialogIsLoggedAndTheFrameGoesOn) {
  AdsStandIn& ads = publish();
  ads.failing = {"Show_Interstitial"};
  lp::GameObject& dialog = m_engine.create_object("success");
  dialog.add_component<large_Banner_Right>();
  // Switched off before the records are cleared, so that only the switch-on below counts.
  dialog.set_active(false);
  ads.calls.clear();
  lp::log::clear_memory();
  dialog.set_active(true);
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"Show_BottomLeftLargeB", "Show_Interstitial"}));
  // The log line is put together from the object's name, the class and method that threw, and the
  // exception's text.
  EXPECT_EQ(lp::log::count_containing("success: large_Banner_Right.on_enable: no fill for Show_Interstitial"), 1u);
  EXPECT_TRUE(dialog.active_self());
  frames(1);
  dialog.set_active(false);
  // Switching off must still work after the failed switch-on; the bottom left hide is the later of
  // the two hides made.
  EXPECT_EQ(ads.calls.back(), "Hide_BottomLeftLargeB");
}

// ---- the slides ----

struct SlideCase {
  const char* name;
  std::vector<bool> filled;  // one entry a slot: whether it holds a slide
  std::vector<int> shown;    // the slots shown in turn from the start, round once
};

/** A SlideShow over `filled`, its slides children of `panel`, each switched on to begin with. */
SlideShow& make_slide_show(lp::Engine& engine, const std::vector<bool>& filled) {
  lp::GameObject& panel = engine.create_object("panel");
  SlideShow& show = *panel.add_component<SlideShow>();
  // Drops any slots the component starts with, so that slot numbers match the indices of `filled`.
  show.miniAd.clear();
  for (std::size_t i = 0; i < filled.size(); ++i)
    show.miniAd.emplace_back(filled[i] ? &engine.create_object("slide" + std::to_string(i), &panel) : nullptr);
  show.MiniAdPanel = &panel;
  return show;
}

/** The slot whose slide is on, when exactly one is; -1 for none, -2 for several. */
int slide_on(const SlideShow& show) {
  // The second slide found turns the result into -2, and it stays there because -2 is not -1: with
  // slots 0 and 2 on, `on` goes -1, 0, -2.
  int on = -1;
  for (std::size_t i = 0; i < show.miniAd.size(); ++i)
    if (show.miniAd[i] && show.miniAd[i]->active_self()) on = on == -1 ? static_cast<int>(i) : -2;
  return on;
}

// With 8 s and quarter-second frames, pass 33 still sees exactly 8 and pass 34 sees 8.25, so
// `per_slide` is 33 and the changes fall in frames 34, 67 and 100.
TEST_F(AdWidgets, SlidesChangeInTheFirstFrameAfterTheirTimeHasPassedSkippingEmptySlots) {
  const std::vector<SlideCase> cases = {
      {"three slides", {true, true, true}, {0, 1, 2, 0}},
      {"gaps", {true, false, true, false, false}, {0, 2, 0}},
      {"empty first slot", {false, true, true}, {1, 2, 1}},
  };
  // Quarter seconds add up exactly, so the frame of each change is known to the frame.
  const double dt = 0.25;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SlideShow& show = make_slide_show(m_engine, c.filled);
    show.changeTime = 8;
    frames(1, dt);
    EXPECT_EQ(slide_on(show), c.shown[0]);
    EXPECT_EQ(show.currentSlide, c.shown[0]);
    // Each pass first looks at the time of the passes before it: the change comes in the pass after the
    // one that took the time past changeTime, and that pass starts the count again.
    const int per_slide = static_cast<int>(std::floor(show.changeTime / dt)) + 1;
    int frame = 1;
    for (std::size_t turn = 1; turn < c.shown.size(); ++turn) {
      const int change = 1 + static_cast<int>(turn) * per_slide;
      // Stops one frame short of the change: the old slide must still be on there, and the single
      // frame after it must bring the new one. A change one frame early or late fails.
      for (; frame < change - 1; ++frame) m_engine.frame(dt);
      EXPECT_EQ(slide_on(show), c.shown[turn - 1]) << "frame " << frame;
      m_engine.frame(dt);
      ++frame;
      EXPECT_EQ(slide_on(show), c.shown[turn]) << "frame " << frame;
      EXPECT_EQ(show.currentSlide, c.shown[turn]);
    }
    m_engine.destroy(show.game_object());
    frames(1, dt);
  }
}

TEST_F(AdWidgets, ASlideShowWithoutSlidesDoesNothing) {
  // Covers both ways to have no slides: five slots that are all empty, and no slots at all, where
  // stepping to a next slot has nothing to land on.
  for (const auto& slots : {std::vector<bool>(5, false), std::vector<bool>{}}) {
    SCOPED_TRACE(slots.size());
    lp::log::clear_memory();
    SlideShow& show = make_slide_show(m_engine, slots);
    frames(30 * 60);
    EXPECT_EQ(show.currentSlide, 0);
    // An exception caught by the engine is logged with its class name, so a count of 0 also shows
    // that no pass threw.
    EXPECT_EQ(lp::log::count_containing("SlideShow"), 0u);
    m_engine.destroy(show.game_object());
    frames(1);
  }
}

TEST_F(AdWidgets, SlidesTurnOnlyInTheGuiPassAndTheCloseButtonHidesThePanel) {
  SlideShow& show = make_slide_show(m_engine, {true, true});
  show.changeTime = 1;
  m_engine.set_gui_pass(false);
  frames(3 * 60);
  // Both slides begin switched on, so finding slot 0 alone shows that the other one was switched
  // off without a GUI pass, while three seconds went by without a turn.
  EXPECT_EQ(slide_on(show), 0);
  m_engine.set_gui_pass(true);
  // The first change comes just after one second and the next just after two, so 120 frames end
  // with slot 1 on.
  frames(2 * 60);
  EXPECT_EQ(slide_on(show), 1);
  EXPECT_TRUE(call(show, "SlideShow", "HideMiniAd"));
  EXPECT_FALSE(show.game_object().active_self());
}

// ---- the close button ----

TEST_F(AdWidgets, TheCloseButtonShowsInTheFrameAfterThePictureIsAssigned) {
  lp::GameObject& panel = m_engine.create_object("panel");
  lp::GameObject& close = m_engine.create_object("close", &panel);
  lp::GameObject& picture = m_engine.create_object("picture", &panel);
  lp::Image& image = *picture.add_component<lp::Image>();
  MiniAd_Hide& hide = *picture.add_component<MiniAd_Hide>();
  hide.closebtn = &close;
  hide.MiniADPanell = &panel;
  frames(10);
  EXPECT_FALSE(close.active_self());
  image.sprite = "rounded";
  frames(1);
  EXPECT_TRUE(close.active_self());
  // Taking the picture away hides the button again, so the widget must keep looking at the sprite
  // and not stop at the first one it sees.
  image.sprite.clear();
  frames(1);
  EXPECT_FALSE(close.active_self());
  image.sprite = "rounded";
  frames(1);
  EXPECT_TRUE(call(hide, "MiniAd_Hide", "HideMiniAd"));
  EXPECT_FALSE(picture.active_self());
  EXPECT_FALSE(panel.active_self());
}

TEST_F(AdWidgets, TheCloseButtonIsSetWhenThePanelIsCreated) {
  for (const bool picture : {false, true}) {
    SCOPED_TRACE(picture);
    // The widget sits on an object that joins the world later, its picture already set or not.
    lp::GameObject& panel = m_engine.create_object("panel");
    panel.set_active(false);
    lp::GameObject& close = m_engine.create_object("close", &panel);
    // Starts opposite to the expected state, so a widget that leaves the button alone fails in
    // both rounds.
    close.set_active(!picture);
    lp::Image& image = *panel.add_component<lp::Image>();
    if (picture) image.sprite = "circle";
    panel.add_component<MiniAd_Hide>()->closebtn = &close;
    panel.set_active(true);
    // No frame runs between the switch-on and this check, so the button must be set as the panel
    // comes alive.
    EXPECT_EQ(close.active_self(), picture);
  }
}

// ---- the rings ----

struct RingCase {
  const char* name;
  float time;
  double time_scale;
  std::vector<std::pair<double, float>> fill_at;  // seconds of play, fill fraction then
};

TEST_F(AdWidgets, RingsFillOnceInTheirTimeAndARingOfNoLengthIsFullAtOnce) {
  const std::vector<RingCase> cases = {
      {"2 s", 2, 1, {{1, 0.5f}, {2.5, 1}, {10, 1}}},
      {"2 s, clock stopped", 2, 0, {{1, 0}, {5, 0}}},
      {"0 s", 0, 1, {{k_frame, 1}, {3, 1}}},
      {"0 s, clock stopped", 0, 0, {{k_frame, 1}, {3, 1}}},
      {"-1 s, clock stopped", -1, 0, {{k_frame, 1}, {3, 1}}},
  };
  for (const char* cls : {"Healthbar_NativeAd", "Healthbar_NativeAd_AG"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(cls) + ", " + c.name);
      lp::log::clear_memory();
      m_engine.clock().set_time_scale(c.time_scale);
      lp::GameObject& o = m_engine.create_object("ring");
      lp::Image& image = *o.add_component<lp::Image>();
      // The cast is unchecked: both class names in the loop must be registered for types derived
      // from `RingTimer`.
      auto& ring = static_cast<RingTimer&>(o.add_component(lp::Registry::global().get(cls)));
      ring.circularSilder = &image;
      ring.time = c.time;
      double played = 0;
      for (const auto& [at, fill] : c.fill_at) {
        // `played` counts frames even while the clock is stopped. The small margin keeps rounding
        // in the sum of 1/60 steps from costing an extra frame.
        while (played < at - 1e-9) {
          m_engine.frame(k_frame);
          played += k_frame;
          // A time of 0 on a stopped clock invites 0 divided by 0, so the fill is checked after
          // every frame and not just at the listed times.
          ASSERT_FALSE(std::isnan(image.fill_amount()));
        }
        // One frame of slack either way: the fill is read at a frame's end.
        EXPECT_NEAR(image.fill_amount(), fill, c.time > 0 ? k_frame / c.time : 1e-6) << at << " s";
      }
      // The count is exactly one after three seconds of frames, so the message must not repeat
      // each frame.
      EXPECT_EQ(lp::log::count_containing("is not above 0; the ring is full at once"), c.time > 0 ? 0u : 1u);
      m_engine.destroy(o);
      frames(1);
    }
  }
}

// ---- content checks ----

TEST_F(AdWidgets, ContentChecksNameSlideShowsWithoutSlidesAndRingsOfNoLength) {
  struct Case {
    const char* what;
    std::function<void(lp::GameObject&)> add;  // to the object 'Canvas/Panel'
    std::vector<std::string> faults;
  };
  const auto slides = [](std::vector<bool> filled) {
    return [filled](lp::GameObject& o) {
      auto& show = *o.add_component<SlideShow>();
      show.miniAd.clear();
      // The object stands in as its own slide, since the check asks only whether a slot is filled.
      for (const bool f : filled) show.miniAd.emplace_back(f ? &o : nullptr);
    };
  };
  const auto ring = [](const char* cls, float time) {
    // Captured by value, because the function runs later, when the case table is walked.
    return [cls, time](lp::GameObject& o) {
      static_cast<RingTimer&>(o.add_component(lp::Registry::global().get(cls))).time = time;
    };
  };
  const std::vector<Case> cases = {
      {"five empty slots",
       slides({false, false, false, false, false}),
       {"object 'Canvas/Panel': field 'SlideShow.miniAd': no slot holds a slide, so the panel shows nothing"}},
      {"no slots",
       slides({}),
       {"object 'Canvas/Panel': field 'SlideShow.miniAd': no slot holds a slide, so the panel shows nothing"}},
      {"one slide among empty slots", slides({false, true, false}), {}},
      {"a ring of 0 s",
       ring("Healthbar_NativeAd", 0),
       {"object 'Canvas/Panel': field 'Healthbar_NativeAd.time': a fill of the ring lasts more than 0 seconds, not "
        "0; the ring is full at once"}},
      {"the other ring at -1 s",
       ring("Healthbar_NativeAd_AG", -1),
       {"object 'Canvas/Panel': field 'Healthbar_NativeAd_AG.time': a fill of the ring lasts more than 0 seconds, "
        "not -1; the ring is full at once"}},
      {"a ring of 0.5 s", ring("Healthbar_NativeAd", 0.5f), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These objects are built without an engine, so the check has to work on plain object trees
    // that never ran a frame.
    std::vector<std::unique_ptr<lp::GameObject>> roots;
    roots.push_back(std::make_unique<lp::GameObject>("Canvas"));
    // Inactive objects are checked too: a panel that starts hidden still shows later.
    lp::GameObject& panel = roots[0]->add_child(std::make_unique<lp::GameObject>("Panel"));
    panel.set_active(false);
    c.add(panel);
    EXPECT_EQ(check_ad_widgets(roots), c.faults);
  }
}

}  // namespace
}  // namespace liftpark::test
