// The remote settings client against a settings server on this machine that the test starts (a small
// Python script), and the strict typed reads of a response.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/settings.hpp"
#include "engine/platform/log.hpp"
#include "services/remote_config/http_remote_config.hpp"
#include "tests/services/services_test_support.hpp"

// Drives HttpRemoteConfig end to end against a child server process, and checks
// RemoteConfigResponse and the stored options on their own. A fetch is answered through work put
// on the main-thread queue, so the fixture's fetch helpers run that queue on the test thread until
// the callback has been heard. The fixture's tests share one server, while each gets its own queue
// and its own directory for the cache file. Log checks count lines held in memory, so the log has
// to be cleared before the action that is measured.
extern char** environ;

namespace liftpark::services {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

/** The settings server, a child process for the whole suite; stopped when the suite ends. */
class LoopbackServer {
 public:
  // Starts the Python script with its standard output on a pipe and takes the first line it prints
  // as the port, so "40123" and a line break give port 40123. If the pipe or the spawn fails, or
  // nothing is printed, m_port stays 0 and up() is false.
  LoopbackServer() {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in the order they were added: the write end becomes its standard
    // output, then the read end, which only the parent uses, is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = LP_TEST_SERVICES_DIR "/remote_config_server.py";
    // The array has to end with a null pointer. It points into `script`, which must therefore live
    // until the spawn has returned.
    std::vector<char*> argv{const_cast<char*>("python3"), const_cast<char*>(script.c_str()), nullptr};
    // The result is an error number, not -1 with errno. After a failure the pid is set back to -1,
    // the value that the read loop and the destructor test for.
    if (posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The port line, with a bound: a server that never comes up fails the tests instead of holding them.
    std::string line;
    // Reading goes byte by byte, so the 10 s limit holds for each wait and not for the whole line.
    // A child that exits early ends the loop through end of file, which arrives only because the
    // parent closed its own copy of the write end first.
    pollfd fd{out[0], POLLIN, 0};
    char c = 0;
    while (m_pid > 0 && ::poll(&fd, 1, 10'000) == 1 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    if (!line.empty()) m_port = std::stoi(line);
  }
  // Asks the child to stop, then waits for it so that no zombie process is left. The guard
  // matters: kill() with a pid of -1 would signal every process this user may signal.
  ~LoopbackServer() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  // A copy would hold the same pid, and both destructors would stop and wait for one child.
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool up() const { return m_port > 0; }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
  }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

// Parses without exceptions. A missing, empty or malformed file gives a discarded value, which
// equals no object, so the comparing test fails with a message instead of throwing.
json read_json(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str(), nullptr, false);
}

// Must match what the server sends for /good and at the end of its redirects, since whole objects
// are compared. ShowAdAfterLevel is a number here, yet it is read as a string below.
const json k_good = json::parse(R"({"BannerId":"B2","VideoId":"V2","AdsOnSetting":false,"PrimaryOnSetting":true,
  "TimeRemoveAd":7.5,"EnableDelayForLevelSelectionLoadingPanel":1,"ShowAdAfterLevel":2})");

class RemoteConfigTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. A server that failed to start does not throw
  // here; SetUp finds it through up().
  static void SetUpTestSuite() { s_server = new LoopbackServer(); }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
  }

  // The fatal check stops a test without a server before its body runs, so no test goes on to a
  // URL with port 0.
  void SetUp() override {
    ASSERT_TRUE(s_server->up()) << "the settings server did not start (python3 and " LP_TEST_SERVICES_DIR ")";
    m_dir = fresh_test_dir("lp_remote_");
    lp::log::clear_memory();
  }
  void TearDown() override { fs::remove_all(m_dir); }

  /** Time limits a loaded machine keeps to: four exchanges with a redirecting server, under the sanitizers
   *  and beside a full parallel test run, have taken more than a second. Only the stall needs a short
   *  limit, and its answer never comes, so the limit cannot be too short for it. */
  static constexpr double k_stall_timeout = 1.0;
  RemoteConfigOptions options(std::string url) const {
    RemoteConfigOptions o;
    o.url = std::move(url);
    o.default_file = fs::path(LP_CONTENT_DIR) / RemoteConfigOptions::k_default_file_name;
    o.cache_file = m_dir / RemoteConfigOptions::k_cache_file_name;
    o.connect_timeout = 10.0;
    // Looks at o.url because the parameter `url` was moved from above.
    o.timeout = o.url.ends_with("/stall") ? k_stall_timeout : 15.0;
    return o;
  }

  /** Fetches once and runs the main-thread queue until the response arrives, waiting at most 40 s. */
  std::optional<RemoteConfigResponse> fetch(HttpRemoteConfig& client) {
    std::optional<RemoteConfigResponse> got;
    int calls = 0;
    // Stores a copy of the response, so it can be read after the callback and the client are gone.
    // The separate count shows a callback that is run twice in one pass over the queue.
    client.fetch([&](const RemoteConfigResponse& r) {
      got.emplace(r);
      ++calls;
    });
    const auto until = std::chrono::steady_clock::now() + 40s;
    while (!got && std::chrono::steady_clock::now() < until) {
      // The callback runs here, on the test's own thread. The short wait lets the loop look at its
      // deadline again at least every 100 ms or so when nothing arrives.
      if (m_queue.wait(100ms)) m_queue.run_pending([](const lp::MainThreadQueue::Work& w) { w(); });
    }
    EXPECT_EQ(calls, 1);
    return got;
  }
  // The client lives for this one fetch only. Tests that look at requests() or fetch twice with
  // the same client use the other overload.
  std::optional<RemoteConfigResponse> fetch(std::string url) {
    HttpRemoteConfig client(options(std::move(url)), m_queue);
    return fetch(client);
  }

  fs::path cache() const { return m_dir / RemoteConfigOptions::k_cache_file_name; }
  json embedded_default() const {
    return read_json(fs::path(LP_CONTENT_DIR) / RemoteConfigOptions::k_default_file_name);
  }

  static LoopbackServer* s_server;
  lp::MainThreadQueue m_queue;
  fs::path m_dir;
};

LoopbackServer* RemoteConfigTest::s_server = nullptr;

TEST_F(RemoteConfigTest, AGoodAnswerIsRemoteReadsItsValuesAndIsCachedWhole) {
  HttpRemoteConfig client(options(s_server->url("/good")), m_queue);
  const auto r = fetch(client);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->origin(), ConfigOrigin::Remote);
  EXPECT_EQ(client.requests(), 1u);
  EXPECT_EQ(r->get_string("BannerId", ""), "B2");
  // For both flags the fallback is the opposite of the expected value, so a pass shows that the
  // answer itself was read.
  EXPECT_TRUE(r->get_bool("PrimaryOnSetting", false));
  EXPECT_FALSE(r->get_bool("AdsOnSetting", true));
  EXPECT_FLOAT_EQ(r->get_float("TimeRemoveAd", 0.0f), 7.5f);
  EXPECT_EQ(r->get_int("EnableDelayForLevelSelectionLoadingPanel", 0), 1);
  // The body holds the number 2, which a string read gives as "2". MoreApps is not in the body, so
  // the next line gets its fallback.
  EXPECT_EQ(r->get_string("ShowAdAfterLevel", ""), "2");
  EXPECT_EQ(r->get_string("MoreApps", "none"), "none");
  // Compared as parsed JSON: each key has to be there, while key order and white space do not
  // count.
  EXPECT_EQ(read_json(cache()), k_good);
  for (const auto& entry : fs::directory_iterator(m_dir))
    EXPECT_EQ(entry.path(), cache()) << "no temporary file is left behind";
}

TEST_F(RemoteConfigTest, ThePostCarriesTwoEmptyRecordsAndThreeRedirectsAreFollowed) {
  const auto echo = fetch(s_server->url("/echo"));
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->get_string("method", ""), "POST");
  // The server hands the request body back as a string inside its own JSON, so it is parsed a
  // second time before the comparison.
  EXPECT_EQ(json::parse(echo->get_string("got", "")), json::parse(HttpRemoteConfig::k_request_body));
  // Three is the most that is followed; /redirect/4 is among the failures of the next test.
  const auto redirected = fetch(s_server->url("/redirect/3"));
  ASSERT_TRUE(redirected);
  EXPECT_EQ(redirected->origin(), ConfigOrigin::Remote);
  EXPECT_EQ(redirected->values(), k_good);
}

// Every failed fetch: the default with no cache, the cache of an earlier good fetch once there is one.
TEST_F(RemoteConfigTest, AFailedFetchAnswersWithTheCacheElseTheDefault) {
  struct Case {
    const char* path;
    const char* logged;
  };
  const Case cases[] = {
      {"/status/500", "the server answered 500"},
      {"/status/204", "the server answered 204"},
      {"/garbage", "the body is not JSON"},
      {"/array", "the body holds array, not an object"},
      {"/huge", "the body is larger than 65536 bytes"},
      {"/huge-unsized", "the body is larger than 65536 bytes"},
      {"/stall", "timed out"},
      {"/to-ftp", "Protocol \"ftp\" not supported"},
      {"/to-file", "Protocol \"file\" not supported"},
      {"/redirect/4", "Maximum (3) redirects followed"},
      {"/to-other-host", "uses http to another machine"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The previous case ended with a good fetch that wrote a cache, which would turn this case's
    // Default into Cached.
    fs::remove(cache());
    lp::log::clear_memory();
    HttpRemoteConfig client(options(s_server->url(c.path)), m_queue);
    const auto fresh = fetch(client);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(client.requests(), 1u);
    EXPECT_EQ(fresh->origin(), ConfigOrigin::Default);
    EXPECT_EQ(fresh->values(), embedded_default());
    // Neither the failed answer nor the default values may be saved as if they were a good answer.
    EXPECT_FALSE(fs::exists(cache()));
    EXPECT_EQ(lp::log::count_containing(c.logged), 1u) << lp::log::last();
    EXPECT_EQ(lp::log::count_containing("using the default values"), 1u);

    // Another client writes the cache here. The failing client was built before that file existed
    // and still answers from it, so the cache must be looked up after construction.
    ASSERT_TRUE(fetch(s_server->url("/good")));
    const auto later = fetch(client);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->origin(), ConfigOrigin::Cached);
    EXPECT_EQ(later->values(), k_good);
    EXPECT_EQ(read_json(cache()), k_good) << "a failure leaves the cache as it was";
  }
}

TEST_F(RemoteConfigTest, AnEmptyOrRefusedUrlSendsNothingAndAnswersAtOnce) {
  struct Case {
    std::string url;
    const char* logged;  // "" for none
  };
  const Case cases[] = {
      {"", ""},
      {"ftp://127.0.0.1/settings.json", "uses the scheme 'ftp'"},
      {"file:///etc/hostname", "uses the scheme 'file'"},
      {"http://settings.example.com/config", "uses http to another machine"},
      {"not a url", "is not an absolute URL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    fs::remove(cache());
    lp::log::clear_memory();
    HttpRemoteConfig client(options(c.url), m_queue);
    int calls = 0;
    // Fetches without the helper, whose loop would hide when the answer arrives. The queue is
    // looked at before it is run.
    client.fetch([&](const RemoteConfigResponse& r) {
      ++calls;
      EXPECT_EQ(r.origin(), ConfigOrigin::Default);
    });
    EXPECT_EQ(calls, 0) << "the answer comes through the main-thread queue";
    EXPECT_EQ(m_queue.pending(), 1u) << "and is there at once";
    m_queue.run_pending([](const lp::MainThreadQueue::Work& w) { w(); });
    EXPECT_EQ(calls, 1);
    // A refused URL counts no request, unlike the failures above, which went out and counted one.
    EXPECT_EQ(client.requests(), 0u);
    // The empty URL has no expected text, so its log is not checked.
    if (*c.logged) {
      EXPECT_EQ(lp::log::count_containing(c.logged), 1u) << lp::log::last();
    }
  }
  // With a cache from an earlier run, no network still means cached.
  std::ofstream(cache()) << k_good.dump();
  // An empty URL sends nothing, so the values can only come from the file just written.
  const auto cached = fetch("");
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->origin(), ConfigOrigin::Cached);
  EXPECT_EQ(cached->get_string("VideoId", ""), "V2");
}

TEST_F(RemoteConfigTest, ACorruptCacheIsLoggedAndIgnoredAndNothingIsDeleted) {
  // In turn: JSON that is cut off, valid JSON that is not an object, and an empty file.
  for (const char* text : {"{\"BannerId\": ", "[\"B2\"]", ""}) {
    SCOPED_TRACE(text);
    lp::log::clear_memory();
    // The unnamed stream is destroyed at the end of the statement, so the text is in the file
    // before the fetch reads it.
    std::ofstream(cache()) << text;
    // An unrelated file in the same directory, which has to survive the handling of a bad cache.
    std::ofstream(m_dir / "progress.db") << "kept";
    const auto r = fetch("");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->origin(), ConfigOrigin::Default);
    EXPECT_EQ(lp::log::count_containing("cache file " + cache().string()), 1u) << lp::log::last();
    EXPECT_TRUE(fs::exists(cache()));
    EXPECT_TRUE(fs::exists(m_dir / "progress.db"));
  }
}

TEST_F(RemoteConfigTest, AMissingOrBrokenDefaultFileIsNamedAndTheDefaultIsEmpty) {
  std::ofstream(m_dir / "broken.json") << "{\"AppId\": ";
  std::ofstream(m_dir / "list.json") << "[]";
  // The first name is not written above, so it covers the file that does not exist.
  for (const char* name : {"missing.json", "broken.json", "list.json"}) {
    SCOPED_TRACE(name);
    lp::log::clear_memory();
    auto o = options("");
    o.default_file = m_dir / name;
    HttpRemoteConfig client(o, m_queue);
    // Checked before any fetch: the default file is read, and its problem logged, while the client
    // is being built.
    EXPECT_EQ(lp::log::count_containing("default file " + o.default_file.string()), 1u) << lp::log::last();
    const auto r = fetch(client);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->origin(), ConfigOrigin::Default);
    EXPECT_EQ(r->values(), json::object());
  }
}

TEST_F(RemoteConfigTest, TheEmbeddedDefaultHoldsEveryKeyWithItsType) {
  // The fallbacks below differ from the expected values, so a key that is missing or has the wrong
  // type shows up as a failure.
  const RemoteConfigResponse r(ConfigOrigin::Default, embedded_default());
  for (const char* key : {"PrimaryOnSetting", "PrimaryNative", "AdsOnSetting"})
    EXPECT_FALSE(r.get_bool(key, true)) << key;
  for (const char* key :
       {"AppId", "BannerId", "NativeId", "InterstitialID", "RewardedID", "VideoId", "BannerId1", "InterstitialID1",
        "RewardedID1", "BannerId2", "InterstitialID2", "RewardedID2", "PrivacyPolicy", "MoreApps", "ShowAdAfterLevel"})
    EXPECT_EQ(r.get_string(key, "unset"), "") << key;
  EXPECT_EQ(r.get_float("TimeRemoveAd", 1.0f), 0.0f);
  EXPECT_EQ(r.get_float("TimeRemoveAd2", 1.0f), 0.0f);
  EXPECT_EQ(r.get_int("EnableDelayForLevelSelectionLoadingPanel", 1), 0);
  EXPECT_EQ(lp::log::count_containing("remote settings: key"), 0u);
}

TEST(RemoteConfigReads, AWrongTypeReadsTheFallbackAndIsLoggedOncePerKey) {
  lp::log::clear_memory();
  // The \n inside the raw string is a JSON escape, so the parsed key holds a real line break. 3e10
  // is above the largest 32-bit int, 2147483647, and 1e300 is above the largest float.
  const RemoteConfigResponse r(ConfigOrigin::Remote, json::parse(R"({"flag": "true", "whole": 2.5, "big": 3e10,
    "neg": -4, "float_int": 3.0, "text": true, "list": [1], "huge": 1e300, "line\nHBB level": 1})"));
  // The text "true" is not taken as a boolean. Reading it with both fallbacks shows that the
  // fallback is what comes back.
  EXPECT_TRUE(r.get_bool("flag", true));
  EXPECT_FALSE(r.get_bool("flag", false));
  EXPECT_EQ(r.get_int("whole", 9), 9);
  EXPECT_EQ(r.get_int("big", 9), 9);
  EXPECT_EQ(r.get_int("neg", 9), -4);
  // A number with a zero fraction counts as whole, so 3.0 reads as 3, while 2.5 above gives the
  // fallback 9.
  EXPECT_EQ(r.get_int("float_int", 9), 3);
  EXPECT_FLOAT_EQ(r.get_float("whole", 0.0f), 2.5f);
  EXPECT_EQ(r.get_float("huge", 1.5f), 1.5f);
  EXPECT_EQ(r.get_string("text", "d"), "d");
  EXPECT_EQ(r.get_string("list", "d"), "d");
  // Numbers can be read as strings, so this read adds no log line. Key 'whole' is logged once, for
  // the int read alone.
  EXPECT_EQ(r.get_string("whole", "d"), "2.5");
  EXPECT_EQ(r.get_bool("line\nHBB level", true), true);
  EXPECT_EQ(lp::log::count_containing("key 'flag'"), 1u) << "two wrong reads, one line";
  for (const char* key : {"key 'whole'", "key 'big'", "key 'huge'", "key 'text'", "key 'list'"})
    EXPECT_EQ(lp::log::count_containing(key), 1u) << key;
  EXPECT_EQ(lp::log::count_containing("key 'neg'") + lp::log::count_containing("key 'float_int'"), 0u);
  EXPECT_EQ(lp::log::count_containing("key 'line\\nHBB level'"), 1u);
  // A raw line break from a key would let the response forge a log line of its own.
  for (const auto& line : lp::log::lines()) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST(RemoteConfigReads, ValuesThatAreNotAnObjectAreKeptAsAnEmptyOne) {
  const RemoteConfigResponse r(ConfigOrigin::Cached, json::array({1, 2}));
  EXPECT_EQ(r.values(), json::object());
  // The array's elements are gone, so "0" is an absent key and not an index.
  EXPECT_EQ(r.get_int("0", 5), 5);
}

TEST(RemoteConfigReads, EscapingForTheLog) {
  // The escape byte becomes the four characters \x1b. The backslash is doubled, so an escaped line
  // break and a literal backslash followed by n stay different in the log.
  EXPECT_EQ(escape_for_log("a\nb\r\t\x1b[31m\\"), "a\\nb\\r\\t\\x1b[31m\\\\");
  EXPECT_EQ(escape_for_log("B2 ca-app-pub/1"), "B2 ca-app-pub/1");
}

TEST(RemoteConfigOptionsTest, TheUrlAndTimeoutsComeFromTheStoredSettings) {
  lp::log::clear_memory();
  auto settings = lp::Settings::in_memory();
  auto o = remote_config_options(*settings, "/content", "/data");
  EXPECT_EQ(o.url, "");
  EXPECT_EQ(o.default_file, fs::path("/content/remote_config_default.json"));
  EXPECT_EQ(o.cache_file, fs::path("/data/remote_config_cache.json"));
  settings->set_string("remote_config_url", "https://settings.example.com/v1");
  // The two bad timeouts are treated differently: -1 is logged and replaced by the default, while
  // 1000 is cut to k_max_timeout.
  settings->set_float("remote_config_connect_timeout", -1.0f);
  settings->set_float("remote_config_timeout", 1000.0f);
  // An empty data directory gives an empty cache path, not a bare file name in the working
  // directory.
  o = remote_config_options(*settings, "/content", {});
  EXPECT_EQ(o.url, "https://settings.example.com/v1");
  EXPECT_EQ(o.connect_timeout, RemoteConfigOptions{}.connect_timeout);
  EXPECT_EQ(o.timeout, RemoteConfigOptions::k_max_timeout);
  EXPECT_TRUE(o.cache_file.empty());
  EXPECT_EQ(lp::log::count_containing("'remote_config_connect_timeout' is -1"), 1u);
  // An empty string means the URL has no problem. Plain http passes for this machine, though it is
  // refused for another host.
  EXPECT_EQ(remote_config_url_problem("https://settings.example.com/v1"), "");
  EXPECT_EQ(remote_config_url_problem("http://localhost:8080/x"), "");
}

}  // namespace
}  // namespace liftpark::services
