// The start-up screen: its loading ring and its hand-over to the main menu.

#include <cmath>

#include "game/effects/spinner.hpp"
#include "game/ads/ads_script.hpp"
#include "tests/menus/menu_test_support.hpp"

namespace liftpark::test {
namespace {

class Spinner : public GameTest {
 protected:
  SpinnerScript& spinner(float turn) {
    lp::GameObject& ring = m_engine.create_object("Ring");
    m_ring = ring.add_component<lp::Image>();
    m_ring->type = lp::ImageType::Filled;
    SpinnerScript* s = ring.add_component<SpinnerScript>();
    s->circularSilder = m_ring;
    s->time = turn;
    return *s;
  }
  lp::Image* m_ring = nullptr;
};

TEST_F(Spinner, FillsInItsTimeAndStartsOverInTheFrameItBecomesFull) {
  spinner(0.5f);
  m_engine.clock().set_time_scale(0);
  // It starts: the time scale goes back to 1 and the ring empties; this frame's time was taken at 0.
  frames(1);
  EXPECT_EQ(m_engine.clock().time_scale(), 1);
  EXPECT_EQ(m_ring->fill_amount(), 0);
  frames(1);
  EXPECT_NEAR(m_ring->fill_amount(), (1.0 / 60) / 0.5, 1e-5);
  frames(28);
  EXPECT_NEAR(m_ring->fill_amount(), 29.0 / 30, 1e-4);
  frames(1);  // the 30th step fills the ring: it is empty again at once
  EXPECT_NEAR(m_ring->fill_amount(), 0, 1e-4);
  frames(15);
  EXPECT_NEAR(m_ring->fill_amount(), 0.5, 1e-4);
  m_engine.clock().set_time_scale(0);
  frames(30);
  EXPECT_NEAR(m_ring->fill_amount(), 0.5, 1e-4) << "the ring counts game time";
}

TEST_F(Spinner, ATurnOfNoLengthLeavesTheRingEmptyAndSaysSoOnce) {
  for (const float turn : {0.0f, -2.0f, std::nanf("")}) {
    for (const double scale : {1.0, 0.0}) {
      SCOPED_TRACE(testing::Message() << "time " << turn << ", time scale " << scale);
      lp::log::clear_memory();
      SpinnerScript& s = spinner(turn);
      frames(1);
      m_engine.clock().set_time_scale(scale);
      frames(20);
      EXPECT_EQ(m_ring->fill_amount(), 0);
      EXPECT_FALSE(std::isnan(m_ring->fill_amount()));
      EXPECT_EQ(lp::log::count_containing("the ring stays empty"), 1u);
      m_engine.destroy(s.game_object());
      frames(1);
    }
  }
}

class StartUpScreen : public MenuTest {};

TEST_F(StartUpScreen, HandsOverToTheMainMenuFiveSecondsAfterItStarts) {
  enter("StartUp");
  EXPECT_EQ(m_engine.scenes().current_index(), 0);
  frames(294);  // 4.9 s since the start
  EXPECT_EQ(m_engine.scenes().current_name(), "StartUp");
  frames(7);  // 5 s and at most one frame more, whose end completes the load
  EXPECT_EQ(m_engine.scenes().current_name(), "MainMenu");
  EXPECT_EQ(m_engine.scenes().current_index(), 1);
}

TEST_F(StartUpScreen, HandOverWaitsWhileTheClockStandsStill) {
  enter("StartUp");
  ASSERT_NE(object("AdsManager").get_component<AdsScript>(), nullptr);
  // The ring sets the scale to 1 only when it starts, which it has: the hand-over is on the game's clock.
  m_engine.clock().set_time_scale(0);
  frames(600);
  EXPECT_EQ(m_engine.scenes().current_name(), "StartUp");
}

}  // namespace
}  // namespace liftpark::test
