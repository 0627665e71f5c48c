// The settings file against a game killed at random moments while it saves: a writer process streams saves
// and reports each one whose set_* returned; it is killed with SIGKILL, and the store it leaves must open as
// it is, with every reported save in it. LP_DURABILITY_RUNS sets how many writers are killed (30 by default)
// and LP_DURABILITY_SEED replays the writes and the kill points of a printed run.

#include "engine/data/settings_file.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using lp::Settings;
using Value = Settings::Value;

namespace {

// How many writers share one store before the next store starts empty, so that every store sees new keys
// as well as keys saved before earlier kills.
constexpr int runs_per_store = 10;
// A writer is killed only after this many of its saves have returned (at least one), then after a delay,
// so that the kill lands while it is saving rather than while it opens the store.
constexpr std::uint32_t most_saves_before_delay = 200;
constexpr int longest_delay_us = 2000;
// A writer that reports nothing for this long is stuck, not slow.
constexpr int stuck_ms = 60'000;

struct Save {
  std::string key;
  Value value;
};

/** The saves one writer makes, in order, the same for the same seed, run and known keys: new keys, and
 *  overwrites of keys saved before (some with another type), of all three types; some strings are long
 *  enough to span several database pages. */
class SaveStream {
 public:
  SaveStream(std::uint64_t seed, int run, std::vector<std::string> known)
      : m_random(seed), m_run(run), m_keys(std::move(known)) {}

  Save next() {
    Save save;
    Settings::Type type;
    if (m_keys.empty() || chance(0.25)) {
      type = static_cast<Settings::Type>(between(0, 2));
      save.key = fmt::format("{}.run{}.{}", lp::settings_type_name(type), m_run, m_fresh++);
      m_keys.push_back(save.key);
    } else {
      save.key = m_keys[static_cast<std::size_t>(between(0, static_cast<long>(m_keys.size()) - 1))];
      // A key mostly keeps the type its name says, as the game's keys do.
      type = chance(0.1) ? static_cast<Settings::Type>(between(0, 2)) : type_named(save.key);
    }
    save.value = value_of(type);
    return save;
  }

 private:
  static Settings::Type type_named(std::string_view key) {
    if (key.starts_with("int")) return Settings::Type::Int;
    if (key.starts_with("float")) return Settings::Type::Float;
    return Settings::Type::String;
  }

  bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < p; }
  long between(long low, long high) { return std::uniform_int_distribution<long>(low, high)(m_random); }

  Value value_of(Settings::Type type) {
    switch (type) {
      case Settings::Type::Int: {
        constexpr int edges[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
        if (chance(0.05)) return edges[between(0, 3)];
        return static_cast<int>(between(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
      }
      case Settings::Type::Float: {
        constexpr float edges[] = {-0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                                   std::numeric_limits<float>::infinity()};
        if (chance(0.05)) return edges[between(0, 3)];
        return std::uniform_real_distribution<float>(-1e6f, 1e6f)(m_random);
      }
      case Settings::Type::String:
        break;
    }
    const double roll = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
    const long size = roll < 0.8 ? between(0, 40) : roll < 0.97 ? between(100, 2000) : between(4000, 40'000);
    // Any byte below 128, NUL included: the store keeps a string's bytes, not a C string. Eight bytes a draw
    // keep the writer's time in its saves, where the kills are meant to land.
    std::string text(static_cast<std::size_t>(size), ' ');
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < text.size(); ++i, bits >>= 8) {
      if (i % 8 == 0) bits = m_random();
      text[i] = static_cast<char>(bits & 0x7f);
    }
    return text;
  }

  std::mt19937_64 m_random;
  int m_run;
  std::vector<std::string> m_keys;
  int m_fresh = 0;
};

void put(Settings& settings, const Save& save) {
  switch (static_cast<Settings::Type>(save.value.index())) {
    case Settings::Type::Int:
      return settings.set_int(save.key, std::get<int>(save.value));
    case Settings::Type::Float:
      return settings.set_float(save.key, std::get<float>(save.value));
    case Settings::Type::String:
      return settings.set_string(save.key, std::get<std::string>(save.value));
  }
}

std::optional<Value> read(const Settings& settings, const std::string& key) {
  const std::optional<Settings::Type> type = settings.type_of(key);
  if (type == Settings::Type::Int) return settings.get_int(key);
  if (type == Settings::Type::Float) return settings.get_float(key);
  if (type == Settings::Type::String) return settings.get_string(key);
  return std::nullopt;
}

std::string describe(const std::optional<Value>& value) {
  if (!value) return "missing";
  if (const int* number = std::get_if<int>(&*value)) return fmt::format("int {}", *number);
  if (const float* real = std::get_if<float>(&*value)) return fmt::format("float {}", *real);
  const std::string& text = std::get<std::string>(*value);
  return fmt::format("a string of {} bytes starting {:?}", text.size(), text.substr(0, 16));
}

// The child's whole life: open the store, save, report each save that returned, until killed. It keeps to
// the store and the pipe, and leaves with _exit, so nothing of the test program runs twice.
[[noreturn]] void save_until_killed(const fs::path& dir, SaveStream saves, int report_fd) {
  // A test program that dies must not leave a writer behind.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int code = 3;
  try {
    auto settings = lp::open_settings(dir);
    code = 4;
    for (std::uint32_t index = 0;; ++index) {
      put(*settings, saves.next());
      if (::write(report_fd, &index, sizeof index) != static_cast<ssize_t>(sizeof index)) {
        code = 5;
        break;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "settings writer: %s\n", error.what());
  }
  _exit(code);
}

// The saves a writer reported through its pipe, one index per save, in order.
class Reports {
 public:
  explicit Reports(int fd) : m_fd(fd) {}
  ~Reports() { ::close(m_fd); }
  Reports(const Reports&) = delete;
  Reports& operator=(const Reports&) = delete;

  std::uint32_t count() const { return static_cast<std::uint32_t>(m_bytes.size() / sizeof(std::uint32_t)); }
  bool ended() const { return m_ended; }

  /** Reads until `wanted` saves are reported or the writer's end closes; false if it gave nothing for long. */
  bool wait_for(std::uint32_t wanted) {
    while (count() < wanted && !m_ended) {
      pollfd watch{m_fd, POLLIN, 0};
      if (::poll(&watch, 1, stuck_ms) == 0) return false;
      read_some();
    }
    return true;
  }

  /** Reads what the dead writer left in the pipe. */
  void read_to_end() {
    while (!m_ended) read_some();
  }

  /** Whether report n says save n, for every n: a pipe write this small is never torn or reordered. */
  bool in_order() const {
    for (std::uint32_t n = 0; n < count(); ++n) {
      std::uint32_t index;
      std::memcpy(&index, m_bytes.data() + n * sizeof index, sizeof index);
      if (index != n) return false;
    }
    return m_bytes.size() % sizeof(std::uint32_t) == 0;
  }

 private:
  void read_some() {
    char chunk[4096];
    const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
    if (got > 0)
      m_bytes.append(chunk, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR)
      m_ended = true;
  }

  int m_fd;
  std::string m_bytes;
  bool m_ended = false;
};

std::vector<std::string> moved_aside(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("settings.db.corrupt")) found.push_back(entry.path().string());
  return found;
}

// A killed game's files exactly as it left them, so the check can open them while the next writer still
// finds the store the way the killed one left it.
void copy_store(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"})
    if (fs::exists(from / name)) fs::copy_file(from / name, to / name);
}

std::optional<std::uint64_t> number_from_env(const char* name, std::string& problem) {
  const char* text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  std::uint64_t number = 0;
  const char* end = text + std::strlen(text);
  auto [stop, ec] = std::from_chars(text, end, number);
  if (ec != std::errc() || stop != end) problem = fmt::format("{}={:?} is not a whole number", name, text);
  return number;
}

// Kills writers one after another and checks what each leaves. The expected store is kept as, for every key
// ever saved, the values it may hold: the last reported one (or none), and the save in flight at the kill.
class Campaign {
 public:
  explicit Campaign(std::uint64_t seed) : m_seed(seed), m_random(seed) {
    std::random_device random;
    m_root = fs::temp_directory_path() / fmt::format("lp-durability-{}-{}", ::getpid(), random());
    fs::create_directories(m_root);
  }

  ~Campaign() {
    // A store that failed its check stays for a look.
    if (!::testing::Test::HasFailure()) fs::remove_all(m_root);
  }

  Campaign(const Campaign&) = delete;
  Campaign& operator=(const Campaign&) = delete;

  /** Runs one writer to its kill and checks the store it left; false once there is nothing left to check. */
  bool run_writer(int run) {
    if (run % runs_per_store == 0) {
      if (!finish_store()) return false;
      m_store = m_root / fmt::format("store{}", run / runs_per_store);
    }
    const std::uint64_t saves_seed = m_random();
    const auto kill_after = static_cast<std::uint32_t>(between(1, most_saves_before_delay));
    const auto delay = std::chrono::microseconds(between(0, longest_delay_us));
    std::vector<std::string> known;
    for (const auto& entry : m_expected) known.push_back(entry.first);
    m_where = fmt::format("run {} of seed {} (kill after {} saves and {} us)", run, m_seed, kill_after, delay.count());

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(fmt::format("no pipe: {}", std::strerror(errno)));
    const pid_t child = ::fork();
    if (child == -1) return fail(fmt::format("cannot fork: {}", std::strerror(errno)));
    if (child == 0) {
      ::close(pipe_fds[0]);
      save_until_killed(m_store, SaveStream(saves_seed, run, known), pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    Reports reports(pipe_fds[0]);
    const bool reported = reports.wait_for(kill_after);
    // The pipe is not read during the delay, so what it holds after the kill is what the writer saved meanwhile.
    const std::uint32_t reported_before_delay = reports.count();
    if (reported && !reports.ended()) std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    reports.read_to_end();

    if (!reported) return fail(fmt::format("the writer reported nothing for {} ms", stuck_ms));
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
      return fail(
          fmt::format("the writer stopped before the kill with exit code {} (3: the store did not open, "
                      "4: a save threw, 5: the pipe failed)",
                      WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    if (!reports.in_order()) return fail("the writer's reports are not one index per save in order");
    ++m_kills;
    if (reports.count() > reported_before_delay) ++m_kills_while_still_saving;

    const Save in_flight = expect(SaveStream(saves_seed, run, known), reports.count());
    if (!moved_aside(m_store).empty()) return fail("the writer found the store corrupt: " + moved_aside(m_store)[0]);
    const fs::path copy = m_root / "check";
    copy_store(m_store, copy);
    const bool checked = check(copy, &in_flight);
    fs::remove_all(copy);
    return checked;
  }

  /** Opens the last store itself, the way the next start of the game would. */
  bool finish_store() {
    if (m_store.empty()) return true;
    const bool checked = check(m_store, nullptr);
    m_expected.clear();
    ++m_stores;
    return checked;
  }

  std::string summary(double seconds) const {
    return fmt::format(
        "settings durability: seed {}, {} writers killed on {} stores in {:.1f} s; {} still saving when the kill "
        "came; {} saves reported ({} of new keys, {} overwrites), the save in flight found stored after {} "
        "kills; {} key checks: {} keys lost, {} wrong values, {} stores moved aside as corrupt",
        m_seed, m_kills, m_stores, seconds, m_kills_while_still_saving, m_reported, m_new_keys, m_reported - m_new_keys,
        m_in_flight_stored, m_key_checks, m_lost, m_wrong, m_moved);
  }

  const fs::path& root() const { return m_root; }
  int lost() const { return m_lost; }
  int wrong() const { return m_wrong; }
  int kills() const { return m_kills; }
  int kills_while_still_saving() const { return m_kills_while_still_saving; }

 private:
  using Possible = std::vector<std::optional<Value>>;

  long between(long low, long high) { return std::uniform_int_distribution<long>(low, high)(m_random); }

  bool fail(const std::string& what) {
    ADD_FAILURE() << m_where << ": " << what;
    return false;
  }

  // Replays the writer's saves: the reported ones are the values their keys must hold, the next one may or
  // may not have reached the file. Returns that one.
  Save expect(SaveStream saves, std::uint32_t reported) {
    for (std::uint32_t n = 0; n < reported; ++n) {
      Save save = saves.next();
      auto [entry, fresh] = m_expected.try_emplace(save.key);
      m_new_keys += fresh;
      entry->second.assign(1, std::move(save.value));
    }
    m_reported += reported;
    Save in_flight = saves.next();
    auto [entry, fresh] = m_expected.try_emplace(in_flight.key, Possible{std::nullopt});
    entry->second.push_back(in_flight.value);
    return in_flight;
  }

  // Opens the store in dir and compares every key with what it may hold; afterwards each key is expected to
  // hold what was found, so that one lost key is counted once.
  bool check(const fs::path& dir, const Save* in_flight) {
    std::unique_ptr<Settings> settings;
    try {
      settings = lp::open_settings(dir);
    } catch (const std::exception& error) {
      return fail(fmt::format("the store in {} does not open: {}", dir.string(), error.what()));
    }
    if (const std::vector<std::string> moved = moved_aside(dir); !moved.empty()) {
      ++m_moved;
      return fail("the store was moved aside as corrupt to " + moved[0]);
    }
    for (auto& [key, possible] : m_expected) {
      std::optional<Value> found = read(*settings, key);
      ++m_key_checks;
      if (std::find(possible.begin(), possible.end(), found) == possible.end()) {
        ++(found ? m_wrong : m_lost);
        std::string expected;
        for (const auto& value : possible) expected += (expected.empty() ? "" : " or ") + describe(value);
        if (m_lost + m_wrong <= 20) fail(fmt::format("key '{}' is {}, not {}", key, describe(found), expected));
      }
      if (in_flight && key == in_flight->key && found == in_flight->value) ++m_in_flight_stored;
      possible.assign(1, std::move(found));
    }
    return true;
  }

  std::uint64_t m_seed;
  std::mt19937_64 m_random;
  fs::path m_root;
  fs::path m_store;
  std::string m_where = "before the first run";
  std::map<std::string, Possible> m_expected;
  int m_stores = 0;
  int m_kills = 0;
  int m_kills_while_still_saving = 0;
  long m_reported = 0;
  long m_new_keys = 0;
  int m_in_flight_stored = 0;
  long m_key_checks = 0;
  int m_lost = 0;
  int m_wrong = 0;
  int m_moved = 0;
};

TEST(SettingsDurability, EveryReportedSaveSurvivesTheWriterBeingKilled) {
  std::string problem;
  const std::uint64_t runs = number_from_env("LP_DURABILITY_RUNS", problem).value_or(30);
  const std::uint64_t seed = number_from_env("LP_DURABILITY_SEED", problem).value_or(std::random_device{}());
  ASSERT_TRUE(problem.empty()) << problem;
  ASSERT_GT(runs, 0u);
  std::printf(
      "settings durability: seed %llu (LP_DURABILITY_SEED=%llu replays the same saves, kill counts and delays)\n",
      static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  std::fflush(stdout);

  const auto start = std::chrono::steady_clock::now();
  Campaign campaign(seed);
  bool going = true;
  for (std::uint64_t run = 0; going && run < runs; ++run) going = campaign.run_writer(static_cast<int>(run));
  if (going) campaign.finish_store();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%s\n", campaign.summary(took.count()).c_str());
  if (::testing::Test::HasFailure()) std::printf("the stores are kept in %s\n", campaign.root().c_str());

  EXPECT_EQ(campaign.lost(), 0);
  EXPECT_EQ(campaign.wrong(), 0);
  EXPECT_EQ(campaign.kills(), static_cast<int>(runs));
  // The writer saves until it is killed, so every kill lands in its stream of saves; whether it got a save
  // done during the delay depends on how busy the machine is, so only some of the kills need show it.
  EXPECT_GT(campaign.kills_while_still_saving(), 0);
}

}  // namespace
