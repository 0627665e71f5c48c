// The level banner: the stored level of the mode, counted from 1, and a stored number outside the mode's
// levels shown as the nearest of them, never wrapped round.

#include <limits>
#include <optional>

#include "engine/core/settings.hpp"
#include "engine/media/ui.hpp"
#include "game/gameplay/top_bar.hpp"
#include "game/state/stored_keys.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

constexpr int k_lowest = std::numeric_limits<int>::min();
constexpr int k_highest = std::numeric_limits<int>::max();

struct BannerCase {
  bool elevated;
  std::optional<int> stored;  // nullopt: never written
  const char* shown;
};

class Banner : public GameTest {};

TEST_F(Banner, ShowsTheStoredLevelFromOneAndANumberOutsideTheLevelsAsTheNearest) {
  const BannerCase cases[] = {
      {true, std::nullopt, "LEVEL 1"},
      {true, 0, "LEVEL 1"},
      {true, 41, "LEVEL 42"},
      {true, 69, "LEVEL 70"},
      {true, 70, "LEVEL 70"},
      {true, 9999, "LEVEL 70"},
      {true, k_highest, "LEVEL 70"},
      {true, -1, "LEVEL 1"},
      {true, -3, "LEVEL 1"},
      {true, k_lowest, "LEVEL 1"},
      {false, std::nullopt, "LEVEL 1"},
      {false, 2, "LEVEL 3"},
      {false, 29, "LEVEL 30"},
      {false, 30, "LEVEL 30"},
      {false, 69, "LEVEL 30"},
      {false, k_highest, "LEVEL 30"},
      {false, k_lowest, "LEVEL 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.elevated ? "Elevated " : "Ramp ")
                                      << (c.stored ? std::to_string(*c.stored) : "never written"));
    missionstart_ZR61::IsElevated_Game = c.elevated;
    lp::Settings& settings = m_engine.settings();
    settings.delete_all();
    if (c.stored) settings.set_int(keys::level_key(c.elevated), *c.stored);
    // The other mode's level is not the one shown.
    settings.set_int(keys::level_key(!c.elevated), 7);
    lp::GameObject& level = m_engine.create_object("Level");
    auto* text = level.add_component<lp::Text>();
    level.add_component<LevelBanner>();
    frames(1);
    EXPECT_EQ(text->text, c.shown);
    m_engine.destroy(level);
    frames(1);
  }
}

}  // namespace
}  // namespace liftpark::test
