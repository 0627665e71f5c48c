// The dialog flourishes on the game's clock: a text typed one character at a time with its decorations, the
// victory panel's pieces in their rhythm, short lists that end the flourish with one log line, and a clock
// that stands still.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/media/ui.hpp"
#include "engine/platform/log.hpp"
#include "game/effects/typewriter.hpp"
#include "game/effects/victory_animation.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

// A frame that divides every wait of both flourishes (0.08, 0.25, 0.35 and 1.5 s), so that each wait ends
// exactly on a frame and the waits add up to the times a player sees.
constexpr double k_dt = 0.01;
constexpr double k_eps = 1e-6;

TEST(Utf8, TextIsCutIntoWholeCodePoints) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> points;
  };
  const std::vector<Case> cases = {
      {"plain letters", "car", {"c", "a", "r"}},
      {"two, three and four bytes", "é€🚗", {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x9A\x97"}},
      {"a stray continuation byte",
       "a\x80"
       "b",
       {"a", "\x80", "b"}},
      {"a sequence cut short at the end", "x\xE2\x82", {"x", "\xE2", "\x82"}},
      {"an overlong slash", "\xC0\xAF", {"\xC0", "\xAF"}},
      {"a surrogate", "\xED\xA0\x80", {"\xED", "\xA0", "\x80"}},
      {"past the last code point", "\xF4\x90\x80\x80", {"\xF4", "\x90", "\x80", "\x80"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lp::utf8_code_points(c.text), c.points);
  }
}

class Flourish : public GameTest {
 protected:
  /** A dialog text with a typewriter and `decorations` hidden decorations, taken into the world now. */
  UITextTypeWriter& typewriter(const std::string& text, std::size_t decorations) {
    auto root = std::make_unique<lp::GameObject>("Message");
    m_text = root->add_component<lp::Text>();
    m_text->text = text;
    auto* writer = root->add_component<UITextTypeWriter>();
    m_pieces = hidden_pieces(*root, decorations);
    for (lp::GameObject* piece : m_pieces) writer->active_objs.emplace_back(piece);
    m_engine.add_root(std::move(root));
    return *writer;
  }

  /** A victory panel with `count` hidden pieces, taken into the world now. */
  VictoryAnimationScript& victory(std::size_t count) {
    auto root = std::make_unique<lp::GameObject>("Victory");
    auto* animation = root->add_component<VictoryAnimationScript>();
    m_pieces = hidden_pieces(*root, count);
    for (lp::GameObject* piece : m_pieces) animation->active_objs.emplace_back(piece);
    m_engine.add_root(std::move(root));
    return *animation;
  }

  static std::vector<lp::GameObject*> hidden_pieces(lp::GameObject& parent, std::size_t count) {
    std::vector<lp::GameObject*> pieces;
    for (std::size_t i = 0; i < count; ++i) {
      lp::GameObject& piece = parent.add_child(std::make_unique<lp::GameObject>("Piece" + std::to_string(i)));
      piece.set_active(false);
      pieces.push_back(&piece);
    }
    return pieces;
  }

  std::size_t pieces_on() const {
    std::size_t n = 0;
    for (const lp::GameObject* piece : m_pieces) n += piece->active_self() ? 1 : 0;
    return n;
  }

  /** Runs `frames` frames of k_dt and gives, for each piece, the game time after `from` at which it was first
   *  seen on (-1 when never). */
  std::vector<double> piece_times(int frames, double from) {
    std::vector<double> times(m_pieces.size(), -1);
    for (int f = 0; f < frames; ++f) {
      m_engine.frame(k_dt);
      for (std::size_t i = 0; i < m_pieces.size(); ++i)
        if (times[i] < 0 && m_pieces[i]->active_self()) times[i] = m_engine.clock().time() - from;
    }
    return times;
  }

  lp::Text* m_text = nullptr;
  std::vector<lp::GameObject*> m_pieces;
};

// 25 characters, one of them two bytes long.
const std::string k_story = "Well parked, caf\xC3\xA9 owner!!";

TEST_F(Flourish, TypewriterShowsItsFirstCharacterAtOnceAndTheLastAfterTwentyFourWaits) {
  ASSERT_EQ(lp::utf8_code_points(k_story).size(), 25u);
  const double created = m_engine.clock().time();
  UITextTypeWriter& writer = typewriter(k_story, 6);
  EXPECT_EQ(m_text->text, "W") << "the first character shows in the frame its object is created";
  EXPECT_EQ(writer.story, k_story);

  double full_at = -1;
  std::size_t shown = 1;
  for (int f = 0; f < 300 && full_at < 0; ++f) {
    m_engine.frame(k_dt);
    const std::vector<std::string> points = lp::utf8_code_points(m_text->text);
    // The text only ever grows by whole characters of the story, one at a time.
    ASSERT_EQ(k_story.compare(0, m_text->text.size(), m_text->text), 0) << m_text->text;
    ASSERT_LE(points.size(), shown + 1);
    shown = points.size();
    if (m_text->text == k_story) full_at = m_engine.clock().time() - created;
  }
  EXPECT_NEAR(full_at, 24 * 0.08, k_eps);
  frames(30);
  EXPECT_EQ(m_text->text, k_story) << "the text is typed once";
}

TEST_F(Flourish, TypewriterDecorationsComeOnAQuarterSecondApartFromOneAndAHalfSeconds) {
  typewriter(k_story, 6);
  m_engine.frame(k_dt);  // it starts
  const double started = m_engine.clock().time();
  const std::vector<double> times = piece_times(400, started);
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 1.5 + 0.25 * i, k_eps) << "decoration " << i;
}

TEST_F(Flourish, VictoryPiecesComeOnInTheirRhythmTheLastAtTwoFiftyFivePlusAFrame) {
  victory(k_victory_pieces);
  m_engine.frame(k_dt);  // it starts
  const double started = m_engine.clock().time();
  const std::vector<double> times = piece_times(400, started);
  const std::vector<double> expected = {0, 0.25, 0.5, 0.85, 1.1, 1.45, 1.7, 1.95, 2.2, 2.55};
  for (std::size_t i = 0; i < times.size(); ++i)
    EXPECT_NEAR(times[i], k_dt + expected[i], k_eps) << "piece " << i << " comes on a frame after the start, then";
}

TEST_F(Flourish, AShortOrGappedListShowsTheEntriesBeforeTheGapSaysSoOnceAndEnds) {
  struct Case {
    const char* what;
    bool victory;
    std::size_t count;
    int gap;  // an entry left empty, or -1
    std::size_t shown;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"a victory panel of 7", true, 7, -1, 7, "VictoryAnimationScript on 'Victory': active_objs[7] is not set"},
      {"a victory panel with entry 4 empty", true, 10, 4, 4,
       "VictoryAnimationScript on 'Victory': active_objs[4] is not set"},
      {"a typewriter with 3 decorations", false, 3, -1, 3, "UITextTypeWriter on 'Message': active_objs[3] is not set"},
      {"a typewriter with no decorations", false, 0, -1, 0, "UITextTypeWriter on 'Message': active_objs[0] is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lp::log::clear_memory();
    lp::Behaviour& flourish = c.victory ? static_cast<lp::Behaviour&>(victory(c.count))
                                        : static_cast<lp::Behaviour&>(typewriter("Hi", c.count));
    if (c.gap >= 0) static_cast<VictoryAnimationScript&>(flourish).active_objs[static_cast<std::size_t>(c.gap)] = {};
    frames(400, k_dt);
    EXPECT_EQ(pieces_on(), c.shown);
    EXPECT_EQ(lp::log::count_containing(c.line), 1u);
    EXPECT_EQ(lp::log::count_containing("active_objs["), 1u) << "one line, then the flourish ends";
    EXPECT_EQ(flourish.routine_count(), 0u);
    m_engine.destroy(flourish.game_object());
    frames(1);
  }
}

TEST_F(Flourish, NeitherAdvancesWhileTheClockStandsStill) {
  UITextTypeWriter& writer = typewriter(k_story, 6);
  const std::vector<lp::GameObject*> decorations = m_pieces;
  lp::Text* text = m_text;
  victory(k_victory_pieces);
  const std::vector<lp::GameObject*> victory_pieces = m_pieces;
  frames(170, k_dt);  // 1.7 s: part typed, one decoration and some pieces on
  m_engine.clock().set_time_scale(0);
  frames(1, k_dt);  // the scale counts from the next frame
  const std::string typed = text->text;
  const auto count_on = [](const std::vector<lp::GameObject*>& pieces) {
    std::size_t n = 0;
    for (const lp::GameObject* p : pieces) n += p->active_self() ? 1 : 0;
    return n;
  };
  const std::size_t decorations_on = count_on(decorations), victory_on = count_on(victory_pieces);
  ASSERT_LT(typed.size(), k_story.size());
  ASSERT_GT(decorations_on, 0u);
  ASSERT_LT(victory_on, k_victory_pieces);

  frames(600, k_dt);
  EXPECT_EQ(text->text, typed);
  EXPECT_EQ(count_on(decorations), decorations_on);
  EXPECT_EQ(count_on(victory_pieces), victory_on);

  m_engine.clock().set_time_scale(1);
  frames(300, k_dt);
  EXPECT_EQ(text->text, k_story) << "both go on where they stood";
  EXPECT_EQ(count_on(decorations), 6u);
  EXPECT_EQ(count_on(victory_pieces), k_victory_pieces);
  EXPECT_EQ(writer.routine_count(), 0u);
}

TEST_F(Flourish, SwitchingTheObjectOffEndsTheRoutinesForGood) {
  UITextTypeWriter& writer = typewriter(k_story, 6);
  frames(50, k_dt);
  const std::string typed = m_text->text;
  writer.game_object().set_active(false);
  frames(10, k_dt);
  writer.game_object().set_active(true);
  frames(400, k_dt);
  EXPECT_EQ(m_text->text, typed) << "switched on again, it does not start over";
  EXPECT_EQ(pieces_on(), 0u);
}

}  // namespace
}  // namespace liftpark::test
