// The remote settings client as the run has it: one of the engine's systems, answering in a later frame,
// sending nothing while the platform is offline or the platform services failed to start, and writing its
// fetches and answers to the platform's trace.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/platform/log.hpp"
#include "services/remote_config/http_remote_config.hpp"
#include "tests/services/services_test_support.hpp"

namespace liftpark::services {
namespace {

namespace fs = std::filesystem;

class RemoteConfigRun : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fresh_test_dir("lp_remote_run_");
    lp::log::clear_memory();
    RemoteConfigOptions o;
    // Nothing listens on the discard port: a request that did go out would fail, never answer remote.
    o.url = "http://127.0.0.1:9/settings";
    o.default_file = fs::path(LP_CONTENT_DIR) / RemoteConfigOptions::k_default_file_name;
    o.cache_file = m_dir / RemoteConfigOptions::k_cache_file_name;
    m_client = &m_engine.add_system<HttpRemoteConfig>(o);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  /** The trace entries of `kind`, as "kind detail". */
  std::vector<std::string> traced() const {
    std::vector<std::string> out;
    for (const auto& e : m_engine.platform().trace().entries())
      if (e.kind.starts_with("remote") || e.kind == "services init") out.push_back(e.kind + " " + e.detail);
    return out;
  }

  lp::Engine m_engine;
  HttpRemoteConfig* m_client = nullptr;
  fs::path m_dir;
};

TEST_F(RemoteConfigRun, TheGameFindsTheClientAmongTheEngineSystems) {
  EXPECT_EQ(m_engine.system<RemoteConfig>(), m_client);
  m_engine.remove_system<RemoteConfig>();
  EXPECT_EQ(m_engine.system<RemoteConfig>(), nullptr);
}

// Offline, with or without a cache: no request, and the answer of the next frame is cached or default.
TEST_F(RemoteConfigRun, OfflineAFetchSendsNothingAndAnswersFromTheCacheElseTheDefault) {
  m_engine.platform().set_online(false);
  for (const bool with_cache : {false, true}) {
    SCOPED_TRACE(with_cache ? "with a cache" : "no cache");
    if (with_cache) std::ofstream(m_dir / RemoteConfigOptions::k_cache_file_name) << R"({"BannerId":"B7"})";
    std::optional<RemoteConfigResponse> got;
    m_client->fetch([&](const RemoteConfigResponse& r) { got.emplace(r); });
    EXPECT_FALSE(got) << "never inside the call";
    m_engine.frame(1.0 / 60);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->origin(), with_cache ? ConfigOrigin::Cached : ConfigOrigin::Default);
    EXPECT_EQ(got->get_string("BannerId", "none"),
              with_cache ? "B7" : m_client->default_values().value("BannerId", "none"));
    EXPECT_EQ(m_client->requests(), 0u);
    EXPECT_EQ(m_client->last_origin(), got->origin());
  }
  EXPECT_EQ(lp::log::count_containing("remote settings: offline;"), 2u);
  EXPECT_EQ(traced(), (std::vector<std::string>{"remote fetch http://127.0.0.1:9/settings", "remote answer default",
                                                "remote fetch http://127.0.0.1:9/settings", "remote answer cached"}));
}

TEST_F(RemoteConfigRun, TheServicesStartAnswersInALaterFrameAndAFailedOneSkipsTheRequest) {
  struct Case {
    std::string failure;  // "" for a start that works
  };
  for (const Case& c : {Case{""}, Case{"no platform\nHBB level"}}) {
    SCOPED_TRACE(c.failure);
    lp::log::clear_memory();
    m_engine.platform().trace().clear();
    m_client->fail_init(c.failure);
    std::optional<std::string> heard;
    m_client->init_services([&](const std::string& error) { heard = error; });
    EXPECT_FALSE(heard);
    m_engine.frame(1.0 / 60);
    ASSERT_TRUE(heard);
    EXPECT_EQ(*heard, c.failure);
    EXPECT_EQ(traced(), (std::vector<std::string>{"services init " + c.failure}));
    if (c.failure.empty()) continue;
    // The log line holds the reason escaped, so it cannot start a line of its own.
    EXPECT_EQ(lp::log::count_containing("the platform services did not start: no platform\\nHBB level"), 1u);
    std::optional<ConfigOrigin> origin;
    m_client->fetch([&](const RemoteConfigResponse& r) { origin = r.origin(); });
    m_engine.frame(1.0 / 60);
    EXPECT_EQ(origin, ConfigOrigin::Default);
    EXPECT_EQ(m_client->requests(), 0u);
  }
}

TEST_F(RemoteConfigRun, ALaterUrlOrTimeoutChangesTheNextFetchOnlyAndTimeoutsKeepTheirBound) {
  m_client->set_url("");
  m_client->set_timeouts(0.25, 1000.0);
  EXPECT_EQ(m_client->options().connect_timeout, 0.25);
  EXPECT_EQ(m_client->options().timeout, RemoteConfigOptions::k_max_timeout);
  std::optional<ConfigOrigin> origin;
  m_client->fetch([&](const RemoteConfigResponse& r) { origin = r.origin(); });
  EXPECT_EQ(m_client->fetches_pending(), 1u);
  m_engine.frame(1.0 / 60);
  EXPECT_EQ(origin, ConfigOrigin::Default);
  EXPECT_EQ(m_client->fetches_pending(), 0u);
  EXPECT_EQ(m_client->answers(), 1u);
  EXPECT_EQ(m_client->requests(), 0u) << "an empty URL sends nothing";
}

}  // namespace
}  // namespace liftpark::services
