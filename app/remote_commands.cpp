/*
 * Lets a script play the remote settings service against the run's own client. A loopback HTTP
 * server on its own thread answers with whatever the script last set, while the commands, on the
 * runner's side, change that answer, start fetches, wait for them and edit the client's cache
 * file. The lambdas share one RemoteWords, which owns the server and keeps the totals of servers
 * already stopped. Everything the two sides share in the server sits behind its mutex, and one
 * condition variable ends waits early on release or shutdown.
 */
#include "app/remote_commands.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/automation.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/log.hpp"
#include "services/remote_config/http_remote_config.hpp"

namespace liftpark_app {

namespace {

namespace fs = std::filesystem;
using liftpark::services::HttpRemoteConfig;
using Clock = std::chrono::steady_clock;

/** How many requests one server answers, and the longest it keeps one waiting: a script that loops on the
 *  server cannot run it without end. */
constexpr std::size_t k_max_requests = 200;
// Bounds the delay and the hold separately, so a request that meets both can wait up to 120 s.
constexpr double k_max_delay = 60.0;
/** How long `remote wait` waits for an answer, in real seconds and in frames: past the client's longest
 *  timeout. */
constexpr double k_wait_seconds = liftpark::services::RemoteConfigOptions::k_max_timeout + 10.0;
// 3600 frames. This bound ends a wait when no fetch is pending, since the frames then run without
// pausing; the clock bound matters while one is.
constexpr long k_wait_frames = 60 * 60;

/** What the server answers each request with. */
struct Answer {
  int status = 200;
  std::string body = "{}";
  double delay = 0;
};

/** The loopback settings server: one thread listening, answering from `answer` under the mutex. */
class SettingsServer {
 public:
  // Binds before the thread starts, so the port is known to url() as soon as the constructor
  // returns. A failed bind throws while there is still no thread, which matters because the
  // destructor does not run then and a joinable thread would end the process.
  SettingsServer() {
    m_server.set_read_timeout(5, 0);
    m_server.set_write_timeout(5, 0);
    // One request per connection, so that no worker lingers on an idle connection after its
    // answer.
    m_server.set_keep_alive_max_count(1);
    m_server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { respond(req, res); });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw ScriptFailure("remote: cannot open a settings server on 127.0.0.1");
    m_thread = std::thread([this] {
      m_server.listen_after_bind();
      // Set however listening ended, a failure included; the destructor's loop would otherwise
      // wait for a server that never runs.
      m_listen_over = true;
    });
  }
  // The order matters: first the flag and the wake-up, so that delayed or held requests return,
  // then the stop, then the join. Listening ends only when its workers have finished, so without
  // the flag the join could last as long as the longest wait.
  ~SettingsServer() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_changed.notify_all();
    // A stop before the accept loop runs would be lost, and the loop would never end.
    while (!m_server.is_running() && !m_listen_over) std::this_thread::yield();
    m_server.stop();
    m_thread.join();
  }
  SettingsServer(const SettingsServer&) = delete;
  SettingsServer& operator=(const SettingsServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/settings"; }

  // Replaces the whole answer, the delay included. Callers that give only a status and a body set
  // the delay back to 0, so a script has to say "remote delay 2" after "remote serve", not before.
  void set_answer(Answer answer) {
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
  }
  void set_delay(double seconds) {
    std::lock_guard lock(m_mutex);
    m_answer.delay = seconds;
  }
  void hold(bool on) {
    {
      std::lock_guard lock(m_mutex);
      m_held = on;
    }
    m_changed.notify_all();
  }
  std::size_t requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
  }
  std::optional<std::string> last_body() const {
    std::lock_guard lock(m_mutex);
    return m_last_body;
  }

 private:
  // Counts the request and keeps its body before any waiting, so the queries see a request that is
  // still held. The waits let go of the mutex, so the setters and other requests go on meanwhile.
  // Status and body are read after the waits: an answer set during a hold is the one sent, though
  // the delay was fixed on arrival.
  void respond(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(m_mutex);
    ++m_requests;
    m_last_body = req.body;
    // Request 200 still gets the set answer; number 201 gets a 503 at once, without waiting, and
    // is counted too.
    if (m_requests > k_max_requests) {
      res.status = 503;
      return;
    }
    // A delay or a hold waits on the condition, so that stopping the server ends it at once.
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(std::min(m_answer.delay, k_max_delay)));
    // The predicate looks at m_stopping alone, so the notification from hold() does not cut a
    // delay short.
    m_changed.wait_until(lock, until, [this] { return m_stopping; });
    const auto hold_until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(k_max_delay));
    // Returns at once when nothing is held. A hold that is never released ends after k_max_delay,
    // and the answer then goes out as usual.
    m_changed.wait_until(lock, hold_until, [this] { return m_stopping || !m_held; });
    if (m_stopping) {
      res.status = 503;
      return;
    }
    res.status = m_answer.status;
    res.set_content(m_answer.body, "application/json");
  }

  httplib::Server m_server;
  int m_port = 0;
  // Started in the constructor's body, when the members declared below it are already initialised,
  // and joined in the destructor before any of them goes.
  std::thread m_thread;
  std::atomic<bool> m_listen_over{false};
  // Guards the members below; mutable so that the const readers can lock it.
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  Answer m_answer;
  bool m_held = false;
  bool m_stopping = false;
  std::size_t m_requests = 0;
  std::optional<std::string> m_last_body;
};

/** What the words share for one runner. */
struct RemoteWords {
  std::unique_ptr<SettingsServer> server;
  // The client's answer count at the end of the last "remote wait"; the next wait needs a higher
  // one.
  std::size_t answers_waited = 0;
  // The answers of servers stopped by `remote off` still count for the queries.
  std::size_t requests_before = 0;
  std::optional<std::string> last_body_before;

  // Three requests to a server since stopped and two to the present one make 5.
  std::size_t requests() const { return requests_before + (server ? server->requests() : 0); }
  // A new server that has had no request yet leaves the body from an earlier server showing.
  std::optional<std::string> last_body() const {
    if (server && server->last_body()) return server->last_body();
    return last_body_before;
  }
};

HttpRemoteConfig& client_of(Automation& s) {
  auto* client = s.engine().system<HttpRemoteConfig>();
  if (!client) throw ScriptFailure("this run has no remote settings client");
  return *client;
}

/** The server of this runner, started and pointed at by the client on first use. */
SettingsServer& server_of(Automation& s, RemoteWords& words) {
  // Looked up first, so that a run without a client fails before a server is started.
  HttpRemoteConfig& client = client_of(s);
  if (!words.server) {
    words.server = std::make_unique<SettingsServer>();
    // The port is new for each server, so the client has to be told again after "remote off" and a
    // restart.
    client.set_url(words.server->url());
    lp::log::info("remote: settings server at {}", words.server->url());
  }
  return *words.server;
}

/** A word that is JSON text ('{...}') as it stands, else the text of the file it names. */
std::string json_text_of(const std::string& word) {
  // Only leading spaces and tabs are skipped, and only an object counts as JSON text: '[1]' would
  // be taken as a file name.
  if (word.find_first_not_of(" \t") != std::string::npos && word[word.find_first_not_of(" \t")] == '{') return word;
  std::ifstream in(word, std::ios::binary);
  if (!in) throw ScriptFailure("remote: cannot read '" + word + "'");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/** Runs frames until the client has handed over an answer more than `after`, waiting on the main-thread
 *  queue (not the game clock) while a request is on its way; throws when none comes within the bounds. */
void wait_for_answer(Automation& s, HttpRemoteConfig& client, std::size_t after) {
  const auto until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(k_wait_seconds));
  // With "after" at 2 and 3 answers already in, the loop ends before running a frame.
  for (long frames = 0; client.answers() <= after; ++frames) {
    if (frames >= k_wait_frames || Clock::now() >= until)
      throw ScriptFailure("remote wait: no answer was handed over within " + std::to_string(k_wait_frames) + " frames");
    if (client.fetches_pending() > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      // The deadline may pass between the test above and this line, hence the floor of 0 for the
      // time left.
      s.engine().main_thread().wait(std::max(left, std::chrono::milliseconds(0)));
    }
    s.run_frames(1);
  }
}

}  // namespace

void add_remote_commands(Automation& automation) {
  // Shared by the lambdas that capture it, so the server stops when the last of them is destroyed.
  auto words = std::make_shared<RemoteWords>();
  automation.add_command(
      "remote",
      [](const auto& a) {
        if (a.empty())
          throw ScriptSyntaxError(
              "usage: remote serve|status|garbage|huge|delay|hold|release|off|cache|fetch|wait|timeout ...");
        const std::string& w = a[0];
        if (w == "serve") {
          check_args(a, 2, 2, "remote serve FILE|'{json}'");
        } else if (w == "status") {
          check_args(a, 2, 2, "remote status N");
          const int n = check_int(a[1]);
          if (n < 100 || n > 599) throw ScriptSyntaxError("'" + a[1] + "' is not an HTTP status");
        } else if (w == "delay" || w == "timeout") {
          check_args(a, 2, 2, w == "delay" ? "remote delay S" : "remote timeout S");
          const double v = check_number(a[1]);
          if (w == "delay" && (v < 0 || v > k_max_delay))
            throw ScriptSyntaxError("a delay is 0 to " + std::to_string(static_cast<int>(k_max_delay)) + " s");
          if (w == "timeout" && (v <= 0 || v > liftpark::services::RemoteConfigOptions::k_max_timeout))
            throw ScriptSyntaxError("a timeout is more than 0 and at most 30 s");
        } else if (w == "cache") {
          check_args(a, 2, 3, "remote cache clear|set FILE|'{json}'");
          // The count check alone would let "cache set" through without a value and "cache clear"
          // through with one.
          if (!((a[1] == "clear" && a.size() == 2) || (a[1] == "set" && a.size() == 3)))
            throw ScriptSyntaxError("usage: remote cache clear|set FILE|'{json}'");
        } else if (w == "garbage" || w == "huge" || w == "hold" || w == "release" || w == "off" || w == "wait" ||
                   w == "fetch") {
          check_args(a, 1, 1, "remote garbage|huge|hold|release|off|wait|fetch");
        } else {
          throw ScriptSyntaxError("'" + w + "' is not a remote word");
        }
      },
      [words](Automation& s, const auto& a) {
        const std::string& w = a[0];
        HttpRemoteConfig& client = client_of(s);
        if (w == "off") {
          // The port closes: a later fetch finds the connection refused.
          if (words->server) {
            // Count and body are saved before the reset destroys the server. The client's URL
            // stays as it was, so it still points at the closed port.
            words->requests_before += words->server->requests();
            if (auto body = words->server->last_body()) words->last_body_before = body;
            words->server.reset();
          }
          return;
        }
        if (w == "fetch") {
          // As the ad manager asks: the answer is only kept for the queries.
          client.fetch([](const liftpark::services::RemoteConfigResponse&) {});
          return;
        }
        if (w == "wait") {
          wait_for_answer(s, client, words->answers_waited);
          // One wait uses up every answer so far: with 3 in since the last wait it returns at
          // once, and the next wait needs a fourth.
          words->answers_waited = client.answers();
          return;
        }
        if (w == "timeout") {
          const double t = *parse_number(a[1]);
          client.set_timeouts(t, t);
          return;
        }
        if (w == "cache") {
          const fs::path file = client.options().cache_file;
          if (file.empty()) throw ScriptFailure("remote cache: this run keeps no cache");
          std::error_code ec;
          if (a[1] == "clear") {
            // Removing a file that does not exist is no error, so clearing an absent cache
            // succeeds.
            fs::remove(file, ec);
            if (ec) throw ScriptFailure("remote cache: cannot remove " + file.string() + ": " + ec.message());
            return;
          }
          std::ofstream out(file, std::ios::binary | std::ios::trunc);
          out << json_text_of(a[2]);
          // The stream's state also carries a failed open, so this one test covers opening and
          // writing.
          if (!out.flush()) throw ScriptFailure("remote cache: cannot write " + file.string());
          return;
        }
        // Reached only by the words that set up the server; those above have returned, so "fetch"
        // or "wait" alone starts none.
        SettingsServer& server = server_of(s, *words);
        if (w == "serve") {
          server.set_answer({200, json_text_of(a[1])});
        } else if (w == "status") {
          // The body is well-formed JSON, so it is the status that sets this answer apart.
          server.set_answer({*parse_int(a[1]), R"({"BannerId":"not this one"})"});
        } else if (w == "garbage") {
          server.set_answer({200, "this is not json"});
        } else if (w == "huge") {
          // Valid JSON of 71,694 bytes: 70 * 1024 = 71,680 for the padding and 14 for the object
          // around it.
          server.set_answer({200, nlohmann::json{{"padding", std::string(70 * 1024, 'x')}}.dump()});
        } else if (w == "delay") {
          // Changes the delay alone; status and body stay as set.
          server.set_delay(*parse_number(a[1]));
        } else if (w == "hold" || w == "release") {
          server.hold(w == "hold");
        }
      });
  automation.add_command(
      "services",
      [](const auto& a) {
        const bool start = a.size() == 1 && a[0] == "start";
        if (!start && (a.size() != 2 || a[0] != "init" || (a[1] != "fail" && a[1] != "ok")))
          throw ScriptSyntaxError("usage: services init fail|ok, or services start");
      },
      [](Automation& s, const auto& a) {
        auto& client = client_of(s);
        if (a[0] == "start") {
          // As the ad manager starts them; the outcome is in the trace ("services init").
          client.init_services([](const std::string&) {});
          return;
        }
        client.fail_init(a[1] == "fail" ? "the platform services were told to fail" : "");
      });

  automation.add_query("remote origin", 0, [](Automation& s, const auto&) {
    const auto origin = client_of(s).last_origin();
    return std::string(origin ? liftpark::services::config_origin_name(*origin) : "none");
  });
  // Read from the client, not the server, so it also answers before a server starts and after
  // "remote off".
  automation.add_query("remote url", 0, [](Automation& s, const auto&) { return client_of(s).options().url; });
  automation.add_query("remote fetches", 0,
                       [words](Automation&, const auto&) { return std::to_string(words->requests()); });
  automation.add_query("remote answers", 0,
                       [](Automation& s, const auto&) { return std::to_string(client_of(s).answers()); });
  automation.add_query("remote last body", 0, [words](Automation&, const auto&) {
    auto body = words->last_body();
    if (!body) throw ScriptFailure("the settings server has had no request");
    return *body;
  });
  automation.add_query("remote cache", 0, [](Automation& s, const auto&) {
    const fs::path file = client_of(s).options().cache_file;
    std::ifstream in(file, std::ios::binary);
    // A run without a cache and a file that cannot be opened both read as "none"; a cache file
    // that is empty gives empty text.
    if (file.empty() || !in) return std::string("none");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  });
}

}  // namespace liftpark_app
