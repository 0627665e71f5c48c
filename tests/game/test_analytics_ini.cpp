// `Analytics_Ini`: when it starts, the dependency check runs on a worker thread; collection ends up on
// whatever the check found, and the log says the outcome.

#include <string>

#include "engine/platform/log.hpp"
#include "game/ads/analytics_ini.hpp"
#include "services/analytics/analytics.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

using services::DependencyStatus;

class AnalyticsIniTest : public GameTest {};

TEST_F(AnalyticsIniTest, CollectionIsOnWhateverTheCheckFindsAndTheLogNamesTheOutcome) {
  struct Case {
    DependencyStatus status;
    const char* logged;
    std::size_t instances;
  };
  const Case cases[] = {
      {DependencyStatus::Available, "analytics initialised", 1},
      {DependencyStatus::Missing, "analytics: could not resolve its dependencies: missing", 0},
      {DependencyStatus::Other, "analytics: could not resolve its dependencies: other", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    lp::log::clear_memory();
    services::LocalAnalytics analytics;
    analytics.set_dependency_status(c.status);
    analytics.set_collection_enabled(false);
    auto& object = m_engine.create_object("Analytics");
    object.add_component<Analytics_Ini>();
    frames(1);
    const std::size_t traced = m_engine.platform().trace().size();
    analytics.wait_for_checks();
    // The completion ran on the check's own thread and left the game alone: nothing handed to the main
    // thread, nothing traced.
    EXPECT_EQ(m_engine.main_thread().pending(), 0u);
    EXPECT_EQ(m_engine.platform().trace().size(), traced);
    EXPECT_TRUE(analytics.collection_enabled());
    EXPECT_EQ(lp::log::count_containing(c.logged), 1u);
    EXPECT_EQ(lp::log::count_containing("analytics initialised"), c.instances);
    EXPECT_EQ(analytics.default_instance_requests(), c.instances);
    m_engine.destroy(object);
    frames(1);
  }
}

}  // namespace
}  // namespace liftpark::test
