// Routes the autopilot must not be trusted with: driven badly on purpose, along a row of parked cars or off
// the side of a Ramp course, a level ends in the failure dialog, never the success one; and a route file
// with an unknown action, vehicle or a negative length or time is refused by its scene load, naming the
// file, the object, the field and the value.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/registry.hpp"
#include "engine/data/scene_file.hpp"
#include "game/objectives/hit_parking_car.hpp"
#include "tests/autopilot/autopilot_scene.hpp"

namespace liftpark::test {
namespace {

constexpr double k_bound = 40;
const std::string k_fixtures = LP_TEST_FIXTURES "/autopilot";

std::vector<std::unique_ptr<lp::GameObject>> build_fixture(const std::string& scene, std::vector<std::string>& errors) {
  lp::SceneFiles files(k_fixtures, lp::Registry::global());
  std::vector<std::unique_ptr<lp::GameObject>> roots;
  files.build(scene, roots, errors);
  return roots;
}

TEST(AutopilotBadDrive, EndsInTheFailureDialog) {
  const struct {
    const char* fixture;
    bool elevated;
    int level;
    const char* why;
  } cases[] = {{"into_parked_cars", true, 13, "a fourth parked car hit"},
               {"into_failure_zone", false, 0, "a failure zone"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    AutopilotPlay play;
    play.start(c.elevated, c.level);
    // The level's own routes give way to the bad one, placed in the world as the level stands.
    play.engine().for_each_object([](lp::GameObject& o) {
      if (o.get_component<AutopilotRoute>()) o.set_active(false);
      return true;
    });
    std::vector<std::string> errors;
    for (auto& root : build_fixture(c.fixture, errors)) play.engine().add_root(std::move(root));
    ASSERT_TRUE(errors.empty()) << errors.front();

    Ending ending = Ending::None;
    for (int n = 0; n < static_cast<int>(k_bound / AutopilotPlay::k_frame) && ending == Ending::None; ++n) {
      play.frame();
      ending = play.ending();
    }
    EXPECT_EQ(ending, Ending::Failed) << play.where() << ": ended in " << ending_name(ending) << ", not through "
                                      << c.why;
    EXPECT_NE(play.pilot().route_path().find("Bad drive"), std::string::npos) << play.pilot().route_path();
    if (c.elevated) {
      EXPECT_GE(HitParkingCar_ZR61::counter, HitParkingCar_ZR61::k_failing_hit);
    }
  }
}

TEST(AutopilotRouteFile, RefusesUnknownNamesAndNegativeLengthsAndTimes) {
  // Making the engine registers the classes the file names.
  const std::unique_ptr<lp::Engine> engine = lp::make_engine(game_setup());
  std::vector<std::string> errors;
  build_fixture("bad_steps", errors);
  const std::string file = k_fixtures + "/scenes/bad_steps.json";
  const struct {
    const char* object;
    const char* field;
    const char* says;
  } expected[] = {{"Route", "AutopilotRoute.vehicle", "unknown vehicle 'bus'"},
                  {"Route", "AutopilotRoute.cruise", "above 0 m/s, not 0"},
                  {"Route/Jump", "RouteStep.action", "unknown action 'jump'; a step is one of drive, reverse, stop"},
                  {"Route/Near", "RouteStep.radius", "cannot be negative, not -1"},
                  {"Route/Wait", "RouteStep.seconds", "cannot be negative, not -2"}};
  std::string all;
  for (const std::string& e : errors) all += e + "\n";
  for (const auto& e : expected) {
    bool found = false;
    for (const std::string& line : errors)
      found = found || (line.find(file) != std::string::npos &&
                        line.find(std::string("object '") + e.object + "'") != std::string::npos &&
                        line.find(std::string("field '") + e.field + "'") != std::string::npos &&
                        line.find(e.says) != std::string::npos);
    EXPECT_TRUE(found) << e.object << " " << e.field << " \"" << e.says << "\" not among:\n" << all;
  }
  EXPECT_EQ(all.find("Route/Fine"), std::string::npos) << "a lift step held for 1.5 s is fine:\n" << all;
}

}  // namespace
}  // namespace liftpark::test
