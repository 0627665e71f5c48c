#pragma once
// Remote settings: the ad manager asks for them once at start-up and hears one response on the main thread,
// fetched fresh (remote), kept from an earlier run (cached) or the embedded default. The game talks to the
// `RemoteConfig` interface only; `HttpRemoteConfig` (http_remote_config.hpp) is the real client.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"

namespace liftpark::services {

/** Where the values of this run come from. */
enum class ConfigOrigin { Remote, Cached, Default };

/** "remote", "cached" or "default". */
const char* config_origin_name(ConfigOrigin origin);

/**
 * One response: its origin and its values, a JSON object. The typed reads are strict: a missing key gives
 * the fallback quietly; a value of another type gives the fallback too and is logged once per key. A string
 * read also takes a number, as its text ("ShowAdAfterLevel": 2 reads "2").
 */
class RemoteConfigResponse {
 public:
  /** `values` that are not an object are kept as an empty object. */
  RemoteConfigResponse(ConfigOrigin origin, nlohmann::json values);

  ConfigOrigin origin() const { return m_origin; }
  const nlohmann::json& values() const { return m_values; }

  bool get_bool(std::string_view key, bool fallback) const;
  /** A whole number in int's range (3.0 counts as one). */
  int get_int(std::string_view key, int fallback) const;
  float get_float(std::string_view key, float fallback) const;
  std::string get_string(std::string_view key, std::string fallback) const;

 private:
  const nlohmann::json* find(std::string_view key) const;
  void wrong_type(std::string_view key, std::string_view wanted, const nlohmann::json& value) const;
  /** The value of `key` as `convert` reads it; the fallback when the key is missing or `convert` gives none. */
  template <class T, class Convert>
  T read(std::string_view key, T fallback, std::string_view wanted, Convert convert) const;

  ConfigOrigin m_origin;
  nlohmann::json m_values;
  mutable std::set<std::string, std::less<>> m_warned;
};

/** Fetches the remote settings. The client of the run is one of the engine's systems; the game finds it with
 *  `engine.system<RemoteConfig>()`. */
class RemoteConfig : public lp::EngineSystem {
 public:
  using Handler = std::function<void(const RemoteConfigResponse&)>;
  /** Told "" when the platform services are up, else why they are not. */
  using InitHandler = std::function<void(const std::string& error)>;
  /** Starts the platform services the fetch needs; `on_done` hears once, on the main thread, in a later frame.
   *  A failure is logged by the client; a fetch after it answers cached or default without a request. */
  virtual void init_services(InitHandler on_done) = 0;
  /** Starts a fetch; `on_response` hears exactly one response, on the main thread, within the client's
   *  time limits, whatever happens to the request. */
  virtual void fetch(Handler on_response) = 0;
};

/** `text` with control characters written as escapes (\n, \t, \x1b ...), so a remote value in a log line
 *  cannot start a line of its own. */
std::string escape_for_log(std::string_view text);

}  // namespace liftpark::services
