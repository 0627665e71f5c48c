/*
 * Reads typed values out of one JSON response without ever failing on a bad value. The getters
 * each hand `read` a converter; `read` looks the key up, runs the converter, and when that gives
 * nothing calls `wrong_type` before returning the fallback. The getters are const yet add to the
 * shared `m_warned`, so one response must not be read from two threads at once.
 */
#include "services/remote_config/remote_config.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "engine/platform/log.hpp"

namespace liftpark::services {

const char* config_origin_name(ConfigOrigin origin) {
  switch (origin) {
    case ConfigOrigin::Remote:
      return "remote";
    case ConfigOrigin::Cached:
      return "cached";
    case ConfigOrigin::Default:
      break;
  }
  return "default";
}

std::string escape_for_log(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so that the bytes of a UTF-8 character (0x80 and up) never compare below 0x20 and
    // pass through unchanged.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        // Doubled, so a backslash followed by n in the text stays distinct from an escaped
        // newline.
        out += "\\\\";
        break;
      default:
        if (u < 0x20 || u == 0x7f) {
          out += fmt::format("\\x{:02x}", u);
        } else {
          out += c;
        }
    }
  }
  return out;
}

RemoteConfigResponse::RemoteConfigResponse(ConfigOrigin origin, nlohmann::json values)
    : m_origin(origin), m_values(values.is_object() ? std::move(values) : nlohmann::json::object()) {}

const nlohmann::json* RemoteConfigResponse::find(std::string_view key) const {
  const auto it = m_values.find(key);
  // Points into `m_values`, so it lives no longer than the response.
  return it == m_values.end() ? nullptr : &*it;
}

void RemoteConfigResponse::wrong_type(std::string_view key, std::string_view wanted,
                                      const nlohmann::json& value) const {
  // The set is per response and ignores the wanted type: a key misread as a bool and then as an
  // int is logged once.
  if (!m_warned.emplace(key).second) return;
  lp::log::warn("remote settings: key '{}' holds {} ({}), not {}; reading the default", escape_for_log(key),
                value.type_name(), escape_for_log(value.dump()), wanted);
}

template <class T, class Convert>
T RemoteConfigResponse::read(std::string_view key, T fallback, std::string_view wanted, Convert convert) const {
  const auto* v = find(key);
  // Only an absent key is quiet; a key holding JSON null goes on to the converter and is logged.
  if (!v) return fallback;
  if (std::optional<T> got = convert(*v)) return std::move(*got);
  wrong_type(key, wanted, *v);
  return fallback;
}

bool RemoteConfigResponse::get_bool(std::string_view key, bool fallback) const {
  return read(key, fallback, "a bool",
              [](const nlohmann::json& v) { return v.is_boolean() ? std::optional(v.get<bool>()) : std::nullopt; });
}

int RemoteConfigResponse::get_int(std::string_view key, int fallback) const {
  return read(key, fallback, "a whole number in range", [](const nlohmann::json& v) -> std::optional<int> {
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // Tested first because `is_number_integer` is true for unsigned values too, and a huge one
    // read as int64 would wrap negative. 3000000000 is above 2147483647, so it gives the fallback.
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      return u <= static_cast<std::uint64_t>(hi) ? std::optional(static_cast<int>(u)) : std::nullopt;
    }
    if (v.is_number_integer()) {
      const auto i = v.get<std::int64_t>();
      return i >= lo && i <= hi ? std::optional(static_cast<int>(i)) : std::nullopt;
    }
    if (!v.is_number_float()) return std::nullopt;
    const double d = v.get<double>();
    // The range is checked before the cast, which is undefined outside int. 3.5 fails the floor
    // test, NaN equals nothing, and infinity fails the range.
    return std::floor(d) == d && d >= lo && d <= hi ? std::optional(static_cast<int>(d)) : std::nullopt;
  });
}

float RemoteConfigResponse::get_float(std::string_view key, float fallback) const {
  return read(key, fallback, "a number in float's range", [](const nlohmann::json& v) -> std::optional<float> {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    // Compared as a double, before narrowing: 1e39 is finite here but does not fit a float.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
  });
}

std::string RemoteConfigResponse::get_string(std::string_view key, std::string fallback) const {
  return read(key, std::move(fallback), "a string", [](const nlohmann::json& v) -> std::optional<std::string> {
    if (v.is_string()) return v.get<std::string>();
    // Keeps the number's JSON form, so 2.0 reads "2.0" and not "2".
    if (v.is_number()) return v.dump();
    return std::nullopt;
  });
}

}  // namespace liftpark::services
