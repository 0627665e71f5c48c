#include "services/remote_config/http_remote_config.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include <curl/curl.h>

#include "engine/core/engine.hpp"
#include "engine/core/settings.hpp"
#include "engine/platform/log.hpp"

namespace liftpark::services {

namespace fs = std::filesystem;

namespace {

double timeout_setting(const lp::Settings& settings, const char* key, double fallback) {
  const auto value = settings.try_get_float(key);
  if (!value) return fallback;
  if (!std::isfinite(*value) || *value <= 0.0f) {
    lp::log::warn("remote settings: '{}' is {}, not a positive number of seconds; using {}", key, *value, fallback);
    return fallback;
  }
  return std::min(static_cast<double>(*value), RemoteConfigOptions::k_max_timeout);
}

/** `text` as a JSON object; none, with the reason ("is not JSON", "holds array, not an object"), else. */
std::optional<nlohmann::json> parse_object(const std::string& text, std::string& problem) {
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    problem = "is not JSON";
    return std::nullopt;
  }
  if (!value.is_object()) {
    problem = std::string("holds ") + value.type_name() + ", not an object";
    return std::nullopt;
  }
  return value;
}

/** A JSON object read from `file`; none, with the reason, when the file cannot be read or holds anything
 *  else. */
std::optional<nlohmann::json> read_object(const fs::path& file, std::string& problem) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    problem = "cannot be read";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return parse_object(text.str(), problem);
}

/** Writes `text` to a file beside `file`, flushes it to the disk and renames it over `file`, so a crash
 *  leaves either the old cache or the new one. "" when it worked, else why not. */
std::string write_atomically(const fs::path& file, const std::string& text) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  // A name of its own per write, so two fetches finishing together never write into one temporary file.
  static std::atomic<unsigned> writes{0};
  const fs::path temp =
      fs::path(file).concat(".tmp." + std::to_string(::getpid()) + "." + std::to_string(writes.fetch_add(1)));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + temp.string() + ": " + std::strerror(errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = std::strerror(errno);
      ::close(fd);
      fs::remove(temp, ec);
      return "cannot write " + temp.string() + ": " + reason;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const std::string reason = std::strerror(errno);
    fs::remove(temp, ec);
    return "cannot flush " + temp.string() + ": " + reason;
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return "cannot rename " + temp.string() + " to " + file.string() + ": " + ec.message();
  }
  // The rename itself reaches the disk with its directory.
  const int dir = ::open(file.has_parent_path() ? file.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return "";
}

/** The cache of an earlier fresh response; a corrupt one is logged and ignored, never removed. */
std::optional<nlohmann::json> read_cache(const fs::path& file) {
  std::error_code ec;
  if (file.empty() || !fs::exists(file, ec)) return std::nullopt;
  std::string problem;
  auto value = read_object(file, problem);
  if (!value) lp::log::warn("remote settings: cache file {} {}; ignored", file.string(), problem);
  return value;
}

struct BodySink {
  std::string body;
  std::size_t cap = 0;
  bool over_cap = false;
};

std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<BodySink*>(user);
  const std::size_t n = size * count;
  if (sink.body.size() + n > sink.cap) {
    sink.over_cap = true;
    return 0;  // stops the transfer
  }
  sink.body.append(data, n);
  return n;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

/** The JSON object the server answered with; none, with the reason in `problem`, for any failure. */
std::optional<nlohmann::json> post(const RemoteConfigOptions& options, std::string& problem) {
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    problem = "cannot start a request";
    return std::nullopt;
  }
  CURL* c = curl.get();
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(curl_slist_append(nullptr, "Content-Type: application/json"));
  char error[CURL_ERROR_SIZE] = {};
  BodySink sink;
  sink.cap = options.body_cap;
  const bool https = options.url.rfind("https://", 0) == 0;
  curl_easy_setopt(c, CURLOPT_URL, options.url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A secure start never goes on in the clear; a loopback start may move to https.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, options.max_redirects);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout * 1000.0));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout * 1000.0));
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.body_cap));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, HttpRemoteConfig::k_request_body);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  const CURLcode result = curl_easy_perform(c);
  if (sink.over_cap || result == CURLE_FILESIZE_EXCEEDED) {
    problem = "the body is larger than " + std::to_string(options.body_cap) + " bytes";
    return std::nullopt;
  }
  if (result != CURLE_OK) {
    problem = escape_for_log(error[0] ? error : curl_easy_strerror(result));
    return std::nullopt;
  }
  // A redirect may lead from this machine's plain http to another machine's: an answer is taken only from an
  // address the same rule would fetch.
  char* final_url = nullptr;
  curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &final_url);
  if (final_url) {
    if (const std::string where = remote_config_url_problem(final_url); !where.empty()) {
      problem = "was redirected to " + escape_for_log(final_url) + ", which " + where;
      return std::nullopt;
    }
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    problem = "the server answered " + std::to_string(status);
    return std::nullopt;
  }
  std::string body_problem;
  auto value = parse_object(sink.body, body_problem);
  if (!value) problem = "the body " + body_problem;
  return value;
}

/** The answer when no fresh body came: the cache, else the embedded default. */
RemoteConfigResponse fallback(const RemoteConfigOptions& options, const nlohmann::json& embedded) {
  if (auto cached = read_cache(options.cache_file)) return {ConfigOrigin::Cached, std::move(*cached)};
  return {ConfigOrigin::Default, embedded};
}

void curl_start_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

RemoteConfigOptions remote_config_options(const lp::Settings& settings, const fs::path& content_dir,
                                          const fs::path& data_dir) {
  RemoteConfigOptions options;
  options.url = settings.get_string(RemoteConfigOptions::k_url_key);
  options.default_file = content_dir / RemoteConfigOptions::k_default_file_name;
  if (!data_dir.empty()) options.cache_file = data_dir / RemoteConfigOptions::k_cache_file_name;
  options.connect_timeout =
      timeout_setting(settings, RemoteConfigOptions::k_connect_timeout_key, options.connect_timeout);
  options.timeout = timeout_setting(settings, RemoteConfigOptions::k_timeout_key, options.timeout);
  return options;
}

std::string remote_config_url_problem(std::string_view url) {
  CURLU* parsed = curl_url();
  if (!parsed) return "cannot be read";
  const std::string text(url);
  std::string problem;
  char* scheme = nullptr;
  char* host = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    problem = "is not an absolute URL";
  } else if (std::string_view(scheme) != "http" && std::string_view(scheme) != "https") {
    problem = std::string("uses the scheme '") + scheme + "'; only https (or http to this machine) is fetched";
  } else if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    problem = "has no host";
  } else if (std::string_view(scheme) == "http") {
    const std::string_view h(host);
    if (h != "127.0.0.1" && h != "localhost" && h != "[::1]") problem = "uses http to another machine; use https";
  }
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(parsed);
  return problem;
}

HttpRemoteConfig::HttpRemoteConfig(RemoteConfigOptions options, lp::MainThreadQueue& main_thread)
    : m_options(std::move(options)), m_main_thread(main_thread), m_default(nlohmann::json::object()) {
  curl_start_once();
  std::string problem;
  if (auto values = read_object(m_options.default_file, problem)) {
    m_default = std::move(*values);
  } else {
    lp::log::error("remote settings: default file {} {}; the default is empty", m_options.default_file.string(),
                   problem);
  }
}

HttpRemoteConfig::HttpRemoteConfig(lp::Engine& engine, RemoteConfigOptions options)
    : HttpRemoteConfig(std::move(options), engine.main_thread()) {
  m_platform = &engine.platform();
}

HttpRemoteConfig::~HttpRemoteConfig() {
  for (auto& worker : m_workers) worker.join();
}

void HttpRemoteConfig::set_timeouts(double connect_timeout, double timeout) {
  m_options.connect_timeout = std::min(connect_timeout, RemoteConfigOptions::k_max_timeout);
  m_options.timeout = std::min(timeout, RemoteConfigOptions::k_max_timeout);
}

void HttpRemoteConfig::trace(std::string kind, std::string detail) const {
  if (m_platform) m_platform->trace().add(std::move(kind), std::move(detail));
}

void HttpRemoteConfig::init_services(InitHandler on_done) {
  m_init_failed = !m_init_failure.empty();
  if (m_init_failed)
    lp::log::error("remote settings: the platform services did not start: {}; the fetch is skipped",
                   escape_for_log(m_init_failure));
  m_main_thread.post([platform = m_platform, on_done = std::move(on_done), error = m_init_failure] {
    if (platform) platform->trace().add("services init", error);
    on_done(error);
  });
}

void HttpRemoteConfig::answer(Handler on_response, RemoteConfigResponse response) {
  m_main_thread.post(
      [state = m_state, platform = m_platform, on_response = std::move(on_response), response = std::move(response)] {
        --state->pending;
        ++state->answers;
        state->last_origin = response.origin();
        if (platform) platform->trace().add("remote answer", config_origin_name(response.origin()));
        on_response(response);
      });
}

void HttpRemoteConfig::fetch(Handler on_response) {
  ++m_state->pending;
  const std::string shown_url = escape_for_log(m_options.url);
  trace("remote fetch", shown_url);
  std::string problem = m_options.url.empty() ? "" : remote_config_url_problem(m_options.url);
  const bool offline = m_platform && !m_platform->online();
  if (m_options.url.empty() || !problem.empty() || offline || m_init_failed) {
    // Nothing goes out: the answer is known at once, and still reaches the handler through the queue like
    // every other answer.
    if (!problem.empty())
      lp::log::error("remote settings: {} '{}' {}; not fetched", RemoteConfigOptions::k_url_key, shown_url, problem);
    else if (m_init_failed)
      lp::log::warn("remote settings: the platform services are not up; {} not fetched", shown_url);
    else if (offline)
      lp::log::warn("remote settings: offline; {} not fetched", shown_url);
    answer(std::move(on_response), fallback(m_options, m_default));
    return;
  }
  ++m_requests;
  // The worker has its own copy of the options: a later set_url or set_timeouts changes the next fetch only.
  m_workers.emplace_back([this, options = m_options, shown_url, on_response = std::move(on_response)]() mutable {
    // Only its options, the default and the queue are touched here; the client waits for this thread.
    std::string why;
    auto body = post(options, why);
    std::optional<RemoteConfigResponse> response;
    if (body) {
      lp::log::info("remote settings: fetched {} keys from {}", body->size(), shown_url);
      if (!options.cache_file.empty()) {
        const std::string saved = write_atomically(options.cache_file, body->dump());
        if (!saved.empty()) lp::log::warn("remote settings: cache not saved: {}", saved);
      }
      response.emplace(ConfigOrigin::Remote, std::move(*body));
    } else {
      response.emplace(fallback(options, m_default));
      lp::log::warn("remote settings: fetch from {} failed: {}; using the {} values", shown_url, why,
                    config_origin_name(response->origin()));
    }
    answer(std::move(on_response), std::move(*response));
  });
}

}  // namespace liftpark::services
