// The autopilot wins every level of both modes through the real physics and the on-screen buttons: each of
// the 35 Elevated setups and the 30 Ramp courses ends in the success dialog, opened by the level's own goal
// (a spot, the completion zone or a finish block starting its wait for the dialog), never by anything else,
// with no failure or time-up dialog on the way, and in Elevated mode with at least 10 s on the countdown.

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/behaviour.hpp"
#include "game/gameplay/time_manager.hpp"
#include "game/objectives/finish.hpp"
#include "game/objectives/parking.hpp"
#include "tests/autopilot/autopilot_scene.hpp"

namespace liftpark::test {
namespace {

constexpr double k_countdown = 40;
// The longest a goal waits before it opens the success dialog (the last spot of a level with one: 10 s).
constexpr double k_longest_goal_wait = 10;
// The shortest (the completion zone: 3 s).
constexpr double k_shortest_goal_wait = 3;
constexpr double k_ramp_bound = 90;
constexpr double k_least_time_left = 10;

struct Level {
  bool elevated = true;
  int number = 0;
};

std::vector<Level> every_level() {
  std::vector<Level> levels;
  for (int n = 0; n < 35; ++n) levels.push_back({true, n});
  for (int n = 0; n < 30; ++n) levels.push_back({false, n});
  return levels;
}

/** Every component that wins a level when its goal is met, active or not. */
std::vector<lp::Ref<lp::Behaviour>> goals_of(const lp::Engine& engine) {
  std::vector<lp::Ref<lp::Behaviour>> goals;
  engine.for_each_object([&](lp::GameObject& o) {
    for (lp::Behaviour* b : o.get_components<lp::Behaviour>())
      if (dynamic_cast<Parking_ZR61*>(b) || dynamic_cast<Parkingtwoo_ZR61*>(b) ||
          dynamic_cast<MissionComplete_ZR61*>(b) || dynamic_cast<Finish_ZR61*>(b))
        goals.emplace_back(b);
    return true;
  });
  return goals;
}

class AutopilotLevels : public ::testing::TestWithParam<Level> {};

TEST_P(AutopilotLevels, WinsThroughItsGoal) {
  const Level level = GetParam();
  AutopilotPlay play;
  play.start(level.elevated, level.number);
  const std::vector<lp::Ref<lp::Behaviour>> goals = goals_of(play.engine());
  ASSERT_FALSE(goals.empty()) << play.where() << ": the level holds no goal";

  const double bound = level.elevated ? k_countdown + k_longest_goal_wait + 2 : k_ramp_bound;
  std::string goal;  // the goal met, by path
  double met_at = -1, ended_at = -1;
  std::string met_where;
  Ending ending = Ending::None;
  for (int n = 1; n <= static_cast<int>(bound / AutopilotPlay::k_frame); ++n) {
    play.frame();
    const double t = n * AutopilotPlay::k_frame;
    // A met goal starts its wait for the dialog: a routine on the goal's own component.
    if (goal.empty()) {
      for (const auto& g : goals) {
        if (g && g->routine_count() > 0) {
          goal = g->game_object().path();
          met_at = t;
          met_where = play.where();
          break;
        }
      }
    }
    ending = play.ending();
    if (ending != Ending::None) {
      ended_at = t;
      break;
    }
  }
  ASSERT_EQ(ending, Ending::Success) << play.where() << ": ended in " << ending_name(ending)
                                     << (ended_at < 0 ? fmt::format(" after {} s", bound) : "")
                                     << (goal.empty() ? "; no goal met" : "; goal met: " + goal);
  ASSERT_FALSE(goal.empty()) << play.where() << ": the success dialog opened with no goal met";
  EXPECT_GE(ended_at - met_at, k_shortest_goal_wait - 0.05)
      << play.where() << ": the dialog opened " << ended_at - met_at << " s after " << goal << " was met";
  if (level.elevated) {
    auto* countdown = play.engine().find_component<TimeManager_ZR61>("Main Camera");
    ASSERT_NE(countdown, nullptr);
    // The goal stops the countdown where it stands.
    EXPECT_FALSE(countdown->enabled()) << met_where;
    EXPECT_GE(countdown->timeToCompleteLevel, k_least_time_left)
        << met_where << ": " << goal << " met with " << countdown->timeToCompleteLevel << " s left";
    RecordProperty("seconds_left", fmt::format("{:.1f}", countdown->timeToCompleteLevel));
  }
  RecordProperty("goal", goal);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, AutopilotLevels, ::testing::ValuesIn(every_level()),
                         [](const ::testing::TestParamInfo<Level>& info) {
                           return fmt::format("{}{}", info.param.elevated ? "Elevated" : "Ramp", info.param.number);
                         });

}  // namespace
}  // namespace liftpark::test
