// The next-level rule: which stored key advances, when a mission opens, and which event goes out.

#include <limits>
#include <optional>

#include "engine/core/settings.hpp"
#include "game/state/progression.hpp"
#include "game/state/stored_keys.hpp"
#include "services/analytics/analytics.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

// Checks what advance_level does to the settings store, the analytics client and the current
// scene. One test runs a table of stored levels for both modes, each row on a fresh in-memory
// store and client passed as arguments. The other calls the one-argument form, which has to find
// the engine's store and the current client by itself. In both, a frame must run after the call
// before the scene change is checked.
struct ProgressCase {
  const char* what;
  bool elevated;
  std::optional<int> stored;  // the mode's level number before the button; nullopt: never written
  std::optional<int> mission_open_before;
  int level_after;
  std::optional<int> mission_open_after;  // nullopt: not written
  std::optional<const char*> event_value;  // the "LevelNumber" event, or none
};

constexpr int k_lowest = std::numeric_limits<int>::min();
constexpr int k_highest = std::numeric_limits<int>::max();

class Progression : public GameTest {};

TEST_F(Progression, AdvancesTheModesLevelOrOpensTheSecondMission) {
  // The last level is 69 for Elevated and 29 for Ramp. Below it the number goes up by one and the
  // new number is sent: 68 gives 69 and "69". On it the number returns to 0 and MissionOpen
  // becomes 2, even where it held 5. Above it the number stays, as 75 does, but MissionOpen is
  // still set to 2. Neither of these two cases sends an event.
  const ProgressCase cases[] = {
      {"first win ever, Elevated", true, std::nullopt, std::nullopt, 1, std::nullopt, "1"},
      {"Elevated 68", true, 68, std::nullopt, 69, std::nullopt, "69"},
      {"Elevated 69: the last level", true, 69, std::nullopt, 0, 2, std::nullopt},
      {"Elevated 69 with more missions open", true, 69, 5, 0, 2, std::nullopt},
      {"Elevated above the last level", true, 75, std::nullopt, 75, 2, std::nullopt},
      {"Ramp 28", false, 28, std::nullopt, 29, std::nullopt, "29"},
      {"Ramp 29: the last level", false, 29, 1, 0, 2, std::nullopt},
      {"Ramp above the last level", false, 31, std::nullopt, 31, 2, std::nullopt},
      {"Ramp 68 is above its last level", false, 68, std::nullopt, 68, 2, std::nullopt},
      // The ends of the int range: the rule as it stands, and no step past either end.
      {"Elevated at the largest int", true, k_highest, std::nullopt, k_highest, 2, std::nullopt},
      {"Ramp at the largest int", false, k_highest, 3, k_highest, 2, std::nullopt},
      {"Elevated -1 counts as below the last level", true, -1, std::nullopt, 0, std::nullopt, "0"},
      {"Elevated at the smallest int", true, k_lowest, std::nullopt, k_lowest + 1, std::nullopt, "-2147483647"},
      {"Ramp at the smallest int", false, k_lowest, std::nullopt, k_lowest + 1, std::nullopt, "-2147483647"},
  };
  m_engine.scenes().set_build_list({"StartUp", "MainMenu", "MissionSelection", "LevelSelection_ZR61"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto settings = lp::Settings::in_memory();
    services::LocalAnalytics analytics;
    const char* key = c.elevated ? keys::level_number : keys::level_numberMR;
    const char* other_key = c.elevated ? keys::level_numberMR : keys::level_number;
    if (c.stored) settings->set_int(key, *c.stored);
    if (c.mission_open_before) settings->set_int(keys::MissionOpen, *c.mission_open_before);
    settings->set_int(other_key, 7);
    // Each row starts from StartUp again, since the previous row ended in LevelSelection_ZR61 and
    // would otherwise satisfy the last check by itself.
    m_engine.scenes().load("StartUp");
    m_engine.frame(1.0 / 60);

    advance_level(c.elevated, *settings, analytics);
    m_engine.frame(1.0 / 60);

    // The fallback of -100 is no row's expected result, so a key that was never written fails here
    // instead of passing as 0.
    EXPECT_EQ(settings->get_int(key, -100), c.level_after);
    EXPECT_EQ(settings->get_int(other_key), 7) << "the other mode's level is left alone";
    if (c.mission_open_after) {
      EXPECT_EQ(settings->get_int(keys::MissionOpen, -100), *c.mission_open_after);
    } else {
      EXPECT_EQ(settings->has_key(keys::MissionOpen), c.mission_open_before.has_value());
    }
    if (c.event_value) {
      // This has to end the test on failure, because the next lines index the first event.
      ASSERT_EQ(analytics.events().size(), 1u);
      EXPECT_EQ(analytics.events()[0].name, "LevelNumber");
      EXPECT_EQ(analytics.events()[0].parameter, "LevelNumber");
      EXPECT_EQ(analytics.events()[0].value, *c.event_value);
    } else {
      EXPECT_TRUE(analytics.events().empty());
    }
    EXPECT_EQ(m_engine.scenes().current_name(), "LevelSelection_ZR61");
  }
}

TEST_F(Progression, UsesTheEnginesSettingsAndTheCurrentAnalyticsClient) {
  m_engine.scenes().set_build_list({"LevelSelection_ZR61"});
  // Nothing hands this client to advance_level below, so it has to be in place before the call for
  // the 42 to reach it.
  services::LocalAnalytics analytics;
  m_engine.settings().set_int(keys::level_number, 41);
  advance_level(true);
  EXPECT_EQ(m_engine.settings().get_int(keys::level_number), 42);
  EXPECT_EQ(analytics.last_value("LevelNumber"), "42");
  m_engine.frame(1.0 / 60);
  EXPECT_EQ(m_engine.scenes().current_name(), "LevelSelection_ZR61");
}

}  // namespace
}  // namespace liftpark::test
