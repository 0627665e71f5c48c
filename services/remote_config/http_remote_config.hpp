#pragma once
// The real remote settings client: one HTTP POST with libcurl on a worker thread, its response handed to the
// main thread through the engine's main-thread queue. A failed or refused fetch answers with the last good
// remote body (cached) when there is one, else with the embedded default of the content directory.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/main_thread_queue.hpp"
#include "services/remote_config/remote_config.hpp"

namespace lp {
class Engine;
class Platform;
class Settings;
}  // namespace lp

namespace liftpark::services {

struct RemoteConfigOptions {
  /** The embedded default in the content directory, and the cache in the data directory. */
  static constexpr const char* k_default_file_name = "remote_config_default.json";
  static constexpr const char* k_cache_file_name = "remote_config_cache.json";
  /** The stored settings that configure the client; a missing key keeps the value below. */
  static constexpr const char* k_url_key = "remote_config_url";
  static constexpr const char* k_connect_timeout_key = "remote_config_connect_timeout";
  static constexpr const char* k_timeout_key = "remote_config_timeout";
  /** No wait may be longer than this, whatever the settings say. */
  static constexpr double k_max_timeout = 30.0;

  /** https, or http to this machine only; empty: no request, the answer is at once cached or default. */
  std::string url;
  std::filesystem::path default_file;
  /** Empty: nothing is cached. */
  std::filesystem::path cache_file;
  /** Seconds to connect, and for the whole request with its redirects. */
  double connect_timeout = 3.0;
  double timeout = 5.0;
  std::size_t body_cap = 64 * 1024;
  long max_redirects = 3;
};

/** The options of this run: the URL and timeouts from the stored settings (a timeout that is not a positive
 *  number is logged and keeps its default; one past k_max_timeout is cut to it), the files in `content_dir`
 *  and `data_dir`. */
RemoteConfigOptions remote_config_options(const lp::Settings& settings, const std::filesystem::path& content_dir,
                                          const std::filesystem::path& data_dir);

/** Why `url` may not be fetched ("" when it may): only https, or http to 127.0.0.1, ::1 or localhost. */
std::string remote_config_url_problem(std::string_view url);

class HttpRemoteConfig final : public RemoteConfig {
 public:
  /** What the client posts: the user and app attributes, both empty. */
  static constexpr const char* k_request_body = R"({"user":{},"app":{}})";

  /** Reads the embedded default now: a missing or broken file is logged as an error naming it, and the
   *  default is then an empty object. This client is always online and writes no trace. */
  HttpRemoteConfig(RemoteConfigOptions options, lp::MainThreadQueue& main_thread);
  /** The client of a run, one of `engine`'s systems: it answers through the engine's main-thread queue,
   *  sends nothing while the platform is offline, and writes its fetches and answers to the platform's
   *  trace ("remote fetch" with the URL, "remote answer" with the origin, "services init" with "" or the
   *  error). */
  HttpRemoteConfig(lp::Engine& engine, RemoteConfigOptions options);
  /** Waits for the requests still running, each bounded by the timeouts. */
  ~HttpRemoteConfig() override;

  /** Nothing to start on this machine: answers "" through the main-thread queue, or the reason given to
   *  `fail_init`. */
  void init_services(InitHandler on_done) override;
  void fetch(Handler on_response) override;

  /** For tests: from now on `init_services` fails with `reason` ("" makes it succeed again). */
  void fail_init(std::string reason) { m_init_failure = std::move(reason); }
  /** Points later fetches at `url` (a fetch already running keeps its own). */
  void set_url(std::string url) { m_options.url = std::move(url); }
  /** The connect and total timeouts of later fetches, each cut to k_max_timeout. */
  void set_timeouts(double connect_timeout, double timeout);

  /** How many requests have gone out (an empty or refused URL, an offline platform or a failed start of
   *  the services sends none). */
  std::size_t requests() const { return m_requests.load(); }
  /** How many fetches are waiting for their answer to reach the main thread. */
  std::size_t fetches_pending() const { return m_state->pending.load(); }
  /** How many answers have been handed over, and the origin of the last one; none before the first. */
  std::size_t answers() const { return m_state->answers; }
  std::optional<ConfigOrigin> last_origin() const { return m_state->last_origin; }
  const RemoteConfigOptions& options() const { return m_options; }
  const nlohmann::json& default_values() const { return m_default; }

 private:
  /** What an answer updates on the main thread; shared with the answers still queued. */
  struct State {
    std::atomic<std::size_t> pending{0};
    std::size_t answers = 0;
    std::optional<ConfigOrigin> last_origin;
  };
  /** Hands `response` to `on_response` through the main-thread queue. */
  void answer(Handler on_response, RemoteConfigResponse response);
  void trace(std::string kind, std::string detail) const;

  RemoteConfigOptions m_options;
  lp::MainThreadQueue& m_main_thread;
  lp::Platform* m_platform = nullptr;
  nlohmann::json m_default;
  std::atomic<std::size_t> m_requests{0};
  std::shared_ptr<State> m_state = std::make_shared<State>();
  std::string m_init_failure;
  bool m_init_failed = false;
  std::vector<std::thread> m_workers;
};

}  // namespace liftpark::services
