/*
 * Tests the key-value settings store, both in memory and in its SQLite file, from plain reads and
 * writes to damaged files, full disks and missing rights. Most file tests write through one store,
 * close it and open the directory again, so that the second store can only know what reached the
 * disk. Conditions that would harm the test process itself, such as a kill, a size limit, a
 * private mount or another user, are set up in a forked child that reports through its exit code.
 * Log lines are counted exactly, so the log memory is cleared before each test.
 */
#include "engine/data/settings_file.hpp"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include <grp.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/log.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;
using lp::open_settings;
using lp::Settings;
using lp::SettingsError;

namespace {

using Value = std::variant<int, float, std::string>;

// Picks the setter from the type the variant holds, so the type stored is that of the test value,
// without conversion.
void put(Settings& settings, const std::string& key, const Value& value) {
  if (const int* number = std::get_if<int>(&value))
    settings.set_int(key, *number);
  else if (const float* real = std::get_if<float>(&value))
    settings.set_float(key, *real);
  else
    settings.set_string(key, std::get<std::string>(value));
}

// Reads the key back with the type the store says it has; nullopt when the key is missing.
std::optional<Value> get(const Settings& settings, const std::string& key) {
  // Asking for the type first means the getter always matches what is stored and logs no mismatch.
  // The fallbacks below are values no sample uses, so a getter that fails shows up as a wrong
  // value.
  const std::optional<Settings::Type> type = settings.type_of(key);
  if (!type) return std::nullopt;
  switch (*type) {
    case Settings::Type::Int:
      return settings.get_int(key, -1);
    case Settings::Type::Float:
      return settings.get_float(key, -1.0f);
    case Settings::Type::String:
      return settings.get_string(key, "fallback");
  }
  return std::nullopt;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_bytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The same seed gives the same bytes on every run, so a failure can be repeated; each byte is the
// low eight bits of one random number.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Runs SQL on a database file the way another program would, without the store.
void run_sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  // SQLite allocates the message and the caller has to free it; it stays null when the SQL
  // succeeded, which sqlite3_free accepts.
  sqlite3_free(message);
  sqlite3_close(db);
}

// Maps each key to the storage class SQLite reports for its value. It reads the file without the
// store, so it shows how a value was really saved, not how the store reads it back.
std::map<std::string, std::string> storage_classes(const fs::path& file) {
  std::map<std::string, std::string> classes;
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT k, typeof(value) FROM settings", -1, &statement, nullptr);
  // The text pointers are valid only until the next step, so both are copied into the map at once.
  while (sqlite3_step(statement) == SQLITE_ROW)
    classes[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
        reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return classes;
}

// The exit code a child gives when what it needs cannot be had on this machine; the test is skipped.
constexpr int k_cannot_arrange = 77;

// Runs `body` in a child process and returns its exit code; -1 when the child did not exit by itself.
// EXPECT in the child would go unseen: the body reports what went wrong through the bits of its code.
int in_child(const std::function<int()>& body) {
  // The child starts as a copy of the test process, so `body` can use the fixture's members, but
  // its changes to memory never come back. Only files and the exit code do.
  const pid_t child = fork();
  if (child == -1) return -1;
  if (child == 0) {
    // Stays 100 when the body throws, which sets an exception apart from the codes the bodies
    // return.
    int code = 100;
    try {
      code = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
    }
    // Leaves without running exit handlers or returning into the test runner, which would
    // otherwise go on with the remaining tests in the child as well.
    _exit(code);
  }
  int status = 0;
  // A child ended by a signal also gives -1, and the test of missing rights counts on that for its
  // killed writer.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool write_file(const char* file, const std::string& text) {
  std::FILE* out = std::fopen(file, "w");
  if (!out) return false;
  const bool written = std::fputs(text.c_str(), out) >= 0;
  // The text is buffered, so a refused write may only show when the file is closed. fclose comes
  // first in the expression so that the file is closed even if fputs failed.
  return std::fclose(out) == 0 && written;
}

// A mount namespace of the calling process's own, which no other process sees and which goes with it; for a
// user without the right to make one, inside a user namespace where that user is root.
bool own_mount_namespace() {
  if (unshare(CLONE_NEWNS) == 0) return true;
  // Both ids are read before unshare, because in a new user namespace without a mapping they no
  // longer read as the real ones.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  // The order matters: without privileges, Linux accepts a gid_map only after setgroups has been
  // denied. Each id is mapped to itself, so user 1000 writes "1000 1000 1".
  return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && write_file("/proc/self/setgroups", "deny") &&
         write_file("/proc/self/uid_map", fmt::format("{0} {0} 1", uid)) &&
         write_file("/proc/self/gid_map", fmt::format("{0} {0} 1", gid));
}

// Mounts a tmpfs of `kib` KiB on `dir`, seen by this process only. False where the machine does not allow it.
bool mount_small_tmpfs(const fs::path& dir, int kib) {
  if (!own_mount_namespace()) return false;
  // Makes every mount private first. Where mounts are shared, the tmpfs would otherwise spread to
  // the namespace the process came from.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string options = "size=" + std::to_string(kib) + "k";
  // The mount hides whatever was in the directory before, and files written to it are gone once
  // the child's namespace ends.
  return mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Writes `file` until the disk is full; false when it never filled.
bool fill_disk(const fs::path& file) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  const std::string block(4096, 'f');
  bool full = false;
  // Stops at the first short write. The limit of 1 << 20 blocks of 4096 bytes, 4 GiB, keeps a
  // large disk from being written to without end.
  for (int i = 0; i < 1 << 20 && !full; ++i) full = std::fwrite(block.data(), 1, block.size(), out) != block.size();
  // Buffered data may only fail when the file is closed, so that counts as full too. fclose stands
  // first so that it always runs.
  full = std::fclose(out) != 0 || full;
  return full;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// Returns the message of a SettingsError, or a marker text when none was thrown, so the caller's
// text check fails with something readable. Other exceptions pass through.
std::string what_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const SettingsError& e) {
    return e.what();
  }
  return "(no SettingsError)";
}

// The names in a directory, sorted.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // Directory order is not fixed, and the listings are compared for equality before and after a
  // call.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a directory of its own and removes it afterwards. Helpers name the store's file
// and find the copies that were moved aside.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    m_dir = lp::test::unique_temp_dir("lp-settings");
    // The log memory is shared by all tests in the process, so lines from an earlier one would
    // upset the exact counts.
    lp::log::clear_memory();
  }

  void TearDown() override { fs::remove_all(m_dir); }

  fs::path db() const { return m_dir / "settings.db"; }

  // The whole file name has to match, ending after the six digits, so a "-wal" or "-shm" file
  // moved along with the store is not counted as a second copy.
  std::vector<fs::path> moved_aside() const {
    static const std::regex name(R"(settings\.db\.corrupt-\d{8}-\d{6})");
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(m_dir))
      if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
    return found;
  }

  fs::path m_dir;
};

// Values at the edges of each type. The length 12 in "string.nul" is 6 + 1 + 5 and keeps the text
// after the zero byte, which a plain literal would lose. NaN is not here because it does not equal
// itself, so the common comparison would fail.
const std::vector<std::pair<std::string, Value>> sample_values{
    {"int.zero", 0},
    {"int.min", std::numeric_limits<int>::min()},
    {"int.max", std::numeric_limits<int>::max()},
    {"float.quarter", 0.25f},
    {"float.huge", -3.0e38f},
    {"float.tiny", std::numeric_limits<float>::denorm_min()},
    {"float.infinite", std::numeric_limits<float>::infinity()},
    {"string.empty", std::string()},
    {"string.utf8", std::string("garage niveau -2, größer")},
    {"string.nul", std::string("before\0after", 12)},
    {"string.long", std::string(100'000, 'p')},
    {"", std::string("the empty key is a key too")},
};

// Runs against the store in memory and the one on disk, since both have to answer alike.
TEST_F(SettingsTest, MissingKeyGivesTheFallback) {
  std::vector<std::unique_ptr<Settings>> stores;
  stores.push_back(Settings::in_memory());
  stores.push_back(open_settings(m_dir));
  for (const auto& settings : stores) {
    settings->set_int("present", 1);
    EXPECT_EQ(settings->get_int("missing", 17), 17);
    EXPECT_EQ(settings->get_float("missing", 2.5f), 2.5f);
    EXPECT_EQ(settings->get_string("missing", "none"), "none");
    EXPECT_FALSE(settings->has_key("missing"));
    EXPECT_FALSE(settings->type_of("missing").has_value());
  }
  // Compares all lines, so opening a new store has to be silent as well.
  EXPECT_EQ(lp::log::lines(), std::vector<std::string>{}) << "a missing key is not worth a warning";
}

TEST_F(SettingsTest, EachTypeRoundTripsAndSurvivesReopen) {
  {
    // The inner scope closes the store before the second one opens, so the values below come from
    // the file.
    auto settings = open_settings(m_dir);
    EXPECT_EQ(settings->file(), db());
    for (const auto& [key, value] : sample_values) {
      put(*settings, key, value);
      EXPECT_EQ(get(*settings, key), value) << "key '" << key << "'";
      // The cast relies on Settings::Type having the order of the variant's alternatives: int 0,
      // float 1, string 2.
      EXPECT_EQ(settings->type_of(key), static_cast<Settings::Type>(value.index()));
    }
    settings->set_float("float.nan", std::numeric_limits<float>::quiet_NaN());
  }
  auto settings = open_settings(m_dir);
  for (const auto& [key, value] : sample_values)
    EXPECT_EQ(get(*settings, key), value) << "key '" << key << "' after reopen";
  EXPECT_TRUE(std::isnan(settings->get_float("float.nan", 1.0f)));
  EXPECT_TRUE(moved_aside().empty());

  // Indexed by the variant's alternative as well, so the entries have to stay in the order int,
  // float, string.
  const char* sql_class[] = {"integer", "real", "text"};
  const auto classes = storage_classes(db());
  for (const auto& [key, value] : sample_values)
    EXPECT_EQ(classes.at(key), sql_class[value.index()]) << "key '" << key << "'";
}

TEST_F(SettingsTest, OverwriteReplacesValueAndType) {
  // Each write has another type than the one before it, and the last returns to int, so a type
  // left over from the earlier row would show.
  const std::vector<Value> writes{7, 1.5f, std::string("seven"), -7};
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // The store is opened anew in every round, so each value is read from the file before the next
    // one replaces it.
    auto settings = open_settings(m_dir);
    if (i > 0) {
      EXPECT_EQ(get(*settings, "camera"), writes[i - 1]) << "after reopen, write " << i;
    }
    put(*settings, "camera", writes[i]);
    EXPECT_EQ(get(*settings, "camera"), writes[i]);
    EXPECT_EQ(settings->type_of("camera"), static_cast<Settings::Type>(writes[i].index()));
  }
}

TEST_F(SettingsTest, TypeMismatchGivesTheFallbackAndWarnsOncePerKeyAndType) {
  auto settings = Settings::in_memory();
  settings->set_int("laps", 3);
  settings->set_string("car", "hatchback");
  // Five rounds stand for a game that reads the same key every frame: 15 mismatched reads, but one
  // line for each pair of key and requested type.
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_EQ(settings->get_float("laps", 0.5f), 0.5f);
    EXPECT_EQ(settings->get_string("laps", "none"), "none");
    EXPECT_EQ(settings->get_int("car", -1), -1);
    // The right type still works after the failed reads, so a mismatch does not convert or drop
    // the stored value.
    EXPECT_EQ(settings->get_int("laps"), 3);
  }
  EXPECT_EQ(lp::log::count_containing("key 'laps' is stored as int but was read as float"), 1u);
  EXPECT_EQ(lp::log::count_containing("key 'laps' is stored as int but was read as string"), 1u);
  EXPECT_EQ(lp::log::count_containing("key 'car' is stored as string but was read as int"), 1u);
  // Counts the lines for all keys together, so a fourth warning of any kind would be noticed.
  EXPECT_EQ(lp::log::count_containing("settings: key '"), 3u);
}

TEST_F(SettingsTest, ReadsThatSayWhenTheyFailLetTheCallerKeepItsValue) {
  auto settings = Settings::in_memory();
  settings->set_string("BundleIdentifier", "org.example.lp");
  settings->set_string("empty", "");
  settings->set_int("BundleNumber", 7);
  settings->set_float("volume", 0.25f);
  // What each of the three reads should give for one key. At most one holds a value: an int is not
  // handed out as a float or as text.
  struct Case {
    const char* key;
    std::optional<std::string> as_string;
    std::optional<int> as_int;
    std::optional<float> as_float;
  };
  const std::vector<Case> cases{
      {"BundleIdentifier", "org.example.lp", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt, std::nullopt},  // an empty string is a value, not a failure
      {"BundleNumber", std::nullopt, 7, std::nullopt},
      {"volume", std::nullopt, std::nullopt, 0.25f},
      {"missing", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(settings->try_get_string(c.key), c.as_string);
    EXPECT_EQ(settings->try_get_int(c.key), c.as_int);
    EXPECT_EQ(settings->try_get_float(c.key), c.as_float);
  }
  // The way a screen keeps what it read before when the key is gone.
  std::string id = "org.example.old";
  if (auto read = settings->try_get_string("BundleIdentifier")) id = *read;
  EXPECT_EQ(id, "org.example.lp");
  settings->delete_key("BundleIdentifier");
  // The key is gone, so the read gives nothing and `id` keeps its value; a getter with a fallback
  // would have replaced it.
  if (auto read = settings->try_get_string("BundleIdentifier")) id = *read;
  EXPECT_EQ(id, "org.example.lp");
  // These reads log a mismatch just like the ones with a fallback.
  EXPECT_EQ(lp::log::count_containing("key 'BundleNumber' is stored as int but was read as string"), 1u);
}

TEST_F(SettingsTest, DeleteKeyAndDeleteAllReachTheFile) {
  {
    auto settings = open_settings(m_dir);
    for (const auto& [key, value] : sample_values) put(*settings, key, value);
    settings->delete_key("int.max");
    // Deleting a key that was never written is no error, which the check for "could not" at the
    // end confirms.
    settings->delete_key("never.written");
    EXPECT_FALSE(settings->has_key("int.max"));
    EXPECT_TRUE(settings->has_key("int.min"));
  }
  {
    auto settings = open_settings(m_dir);
    EXPECT_FALSE(settings->has_key("int.max"));
    for (const auto& [key, value] : sample_values) {
      if (key != "int.max") {
        EXPECT_EQ(get(*settings, key), value) << "key '" << key << "'";
      }
    }
    settings->delete_all();
    EXPECT_FALSE(settings->has_key("int.min"));
    // Written after the delete of everything, so it must survive the reopen; if the two reached
    // the file in the other order, it would be lost.
    settings->set_int("after.delete_all", 1);
  }
  auto settings = open_settings(m_dir);
  for (const auto& [key, value] : sample_values) EXPECT_FALSE(settings->has_key(key)) << "key '" << key << "'";
  EXPECT_EQ(settings->get_int("after.delete_all"), 1);
  EXPECT_EQ(lp::log::count_containing("could not"), 0u);
}

TEST_F(SettingsTest, QuotesAndSemicolonsAreStoredAsText) {
  // Each pair would end or change the statement if it were pasted into the SQL text. "?1" and "?2"
  // look like parameters and have to come back as plain text.
  const std::vector<std::pair<std::string, std::string>> tricky{
      {"x'); DROP TABLE settings; --", "'; DELETE FROM settings; --"},
      {"quote\"double", "it's \"quoted\""},
      {"?1", "?2"},
      {"semi;colon", ";;;"},
  };
  {
    auto settings = open_settings(m_dir);
    settings->set_int("progress.level", 12);
    for (const auto& [key, value] : tricky) settings->set_string(key, value);
  }
  auto settings = open_settings(m_dir);
  EXPECT_EQ(settings->get_int("progress.level"), 12);
  for (const auto& [key, value] : tricky) EXPECT_EQ(settings->get_string(key), value) << "key '" << key << "'";
  // Four tricky keys and "progress.level" make five rows: none was dropped, merged or added.
  EXPECT_EQ(storage_classes(db()).size(), tricky.size() + 1);
}

TEST_F(SettingsTest, WritesSurviveTheProcessBeingKilled) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  // The child never returns from this block. It ends by the signal, or with code 3 if something
  // threw before that.
  if (child == 0) {
    try {
      auto settings = open_settings(m_dir);
      for (const auto& [key, value] : sample_values) put(*settings, key, value);
      // Overwrites a sample that was just saved, so the latest value has to survive, not merely
      // some value. The loop below leaves this key out for that reason.
      settings->set_int("int.max", 99);
      settings->set_string("last", "written right before the kill");
      // SIGKILL cannot be caught, so no destructor runs and the database is not closed. Only what
      // each write had already handed to the system can survive.
      std::raise(SIGKILL);
    } catch (...) {
    }
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An ordinary exit would have closed the store and proved nothing, so the test insists on the
  // signal.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  // The writes are still only in the write-ahead log: nothing folded them into the file.
  EXPECT_TRUE(fs::exists(m_dir / "settings.db-wal"));

  // Opening has to recover the writes from the log, and must not take the leftovers of a killed
  // process for damage.
  auto settings = open_settings(m_dir);
  for (const auto& [key, value] : sample_values) {
    if (key != "int.max") {
      EXPECT_EQ(get(*settings, key), value) << "key '" << key << "'";
    }
  }
  EXPECT_EQ(settings->get_int("int.max"), 99);
  EXPECT_EQ(settings->get_string("last"), "written right before the kill");
  EXPECT_TRUE(moved_aside().empty());
}

TEST_F(SettingsTest, FailedWriteKeepsTheValueForTheRunAndDoesNotThrow) {
  // The child runs out of room for its files, the way a full disk would stop it.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // 10 and 11 lie outside the bit codes 0 to 7 used below, so an early end or an exception is
    // not read as one of the failed checks.
    int result = 10;
    try {
      auto settings = open_settings(m_dir);
      settings->set_int("saved", 1);
      // Passing the file size limit raises SIGXFSZ, which ends the process by default. With the
      // signal ignored, the write fails with an error that the store can handle.
      std::signal(SIGXFSZ, SIG_IGN);
      // Files may grow to 64 KiB, while the value below is 1 MiB, so it cannot be saved. The limit
      // is set after the first key is stored, and holds for the child only.
      const rlimit room{64 * 1024, 64 * 1024};
      setrlimit(RLIMIT_FSIZE, &room);
      const std::string big(1 << 20, 'b');
      settings->set_string("big", big);
      result = 0;
      result |= settings->get_string("big") == big ? 0 : 1;
      result |= lp::log::count_containing("could not save key 'big' in " + db().string()) == 1 ? 0 : 2;
      result |= settings->get_int("saved") == 1 ? 0 : 4;
    } catch (...) {
      result = 11;
    }
    _exit(result);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 value lost, 2 no error line, 4 other key lost";

  // The parent has no limit. It finds the small key and not the big one, which lived only in the
  // child's memory.
  auto settings = open_settings(m_dir);
  EXPECT_EQ(settings->get_int("saved"), 1);
  EXPECT_FALSE(settings->has_key("big"));
  EXPECT_TRUE(moved_aside().empty());
}

TEST_F(SettingsTest, UnusableFileIsMovedAsideAndAFreshStoreStarts) {
  // One way for a file to be unusable: `make` puts it in place, and `with_wal` says whether a -wal
  // file lies beside it and has to move along.
  struct Case {
    const char* name;
    std::function<void(const fs::path& db)> make;
    bool with_wal;
  };
  const std::vector<Case> cases{
      {"random bytes", [](const fs::path& db) { write_bytes(db, random_bytes(3 * 4096, 1)); }, false},
      {"random bytes with -wal and -shm",
       [](const fs::path& db) {
         write_bytes(db, random_bytes(4096, 2));
         write_bytes(db.string() + "-wal", random_bytes(8192, 3));
         write_bytes(db.string() + "-shm", random_bytes(32768, 4));
       },
       true},
      {"truncated store",
       [](const fs::path& db) {
         {
           // The inner scope closes the store before the file is cut. With 500 values of 100
           // bytes, about 50,000 bytes and more, the half that is lost holds real content and not
           // just spare room.
           auto settings = open_settings(db.parent_path());
           for (int i = 0; i < 500; ++i)
             settings->set_string("score." + std::to_string(i), random_bytes(100, static_cast<unsigned>(i)));
         }
         fs::resize_file(db, fs::file_size(db) / 2);
       },
       false},
      {"foreign database",
       [](const fs::path& db) {
         run_sql(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 9)");
       },
       false},
      {"settings table of another shape",
       [](const fs::path& db) {
         run_sql(db, "CREATE TABLE settings(name TEXT, val); INSERT INTO settings VALUES('a', 1)");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty directory, since a copy moved aside in the case before would be
    // counted again.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    c.make(db());
    // Read before the store is opened, because afterwards a fresh store has this name and the old
    // bytes lie elsewhere.
    const std::string bytes = read_bytes(db());
    const std::string wal_bytes = c.with_wal ? read_bytes(db().string() + "-wal") : "";
    // Making the file may use the store itself, so its lines are dropped before the counting
    // starts.
    lp::log::clear_memory();

    auto settings = open_settings(m_dir);
    // Nothing from the old file may show through in the fresh store, not even from the readable
    // half of the truncated one.
    EXPECT_FALSE(settings->has_key("score.1"));
    EXPECT_FALSE(settings->has_key("name"));
    settings->set_int("fresh", 5);
    EXPECT_EQ(settings->get_int("fresh"), 5);

    const std::vector<fs::path> moved = moved_aside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(read_bytes(moved[0]), bytes) << "the old bytes must be kept";
    // The -wal file has to leave together with the database and keep its link to it by name; left
    // behind, it would lie beside the fresh store.
    EXPECT_EQ(fs::exists(moved[0].string() + "-wal"), c.with_wal);
    if (c.with_wal) {
      EXPECT_EQ(read_bytes(moved[0].string() + "-wal"), wal_bytes);
    }
    EXPECT_EQ(lp::log::count_containing(db().string() + " is not a usable settings store"), 1u);
    EXPECT_EQ(lp::log::count_containing("moved it to " + moved[0].string()), 1u);

    // Closes the store before the next one opens on the same file. Otherwise the assignment would
    // open the second while the first still exists.
    settings.reset();
    settings = open_settings(m_dir);
    EXPECT_EQ(settings->get_int("fresh"), 5);
    EXPECT_EQ(moved_aside().size(), 1u) << "the fresh store is not moved again";
  }
}

// One bad row does not condemn the file: it is skipped with a log line naming its key, while the
// database stays in place and the other keys load.
TEST_F(SettingsTest, RowThatDoesNotFitItsTypeIsIgnoredAndTheRestLoads) {
  {
    auto settings = open_settings(m_dir);
    settings->set_int("good", 4);
  }
  // Written past the store, which would not save such rows: one has a type code that the store
  // does not know, the other holds text that does not fit its code.
  run_sql(db(), "INSERT INTO settings VALUES('bad.code', 9, 1); INSERT INTO settings VALUES('bad.int', 0, 'text')");
  auto settings = open_settings(m_dir);
  EXPECT_EQ(settings->get_int("good"), 4);
  EXPECT_FALSE(settings->has_key("bad.code"));
  EXPECT_FALSE(settings->has_key("bad.int"));
  EXPECT_EQ(lp::log::count_containing("key 'bad.code' in " + db().string()), 1u);
  EXPECT_EQ(lp::log::count_containing("key 'bad.int' in " + db().string()), 1u);
  EXPECT_TRUE(moved_aside().empty());
}

TEST_F(SettingsTest, DataDirectoryThatCannotBeCreatedThrowsNamingIt) {
  fs::create_directories(m_dir);
  const fs::path blocker = m_dir / "plain-file";
  write_bytes(blocker, "not a directory");
  // Two ways for the directory to be impossible: a plain file stands where its parent should be,
  // or where the directory itself should be.
  for (const fs::path& dir : {blocker / "save", blocker}) {
    SCOPED_TRACE(dir.string());
    try {
      open_settings(dir);
      ADD_FAILURE() << "no SettingsError";
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos) << e.what();
    }
  }
  // The file in the way must not be replaced or removed to make room.
  EXPECT_EQ(read_bytes(blocker), "not a directory");
}

// ---- a full disk, missing rights ----

// A disk in memory that can be made full: while full, every change fails.
class FakeDisk final : public Settings::Backing {
 public:
  // Both arguments are held by reference, so the test can fill the disk and look at its contents
  // while the store owns this object. They have to outlive the store.
  explicit FakeDisk(std::map<std::string, Value>& keys, const bool& full) : m_keys(keys), m_full(full) {}
  // An empty result means success and a text is the reason for the failure. The check for a full
  // disk comes first in all three changes, so a failed one leaves the map as it was.
  Settings::WriteError save(std::string_view key, const Value& value) override {
    if (m_full) return std::string("disk full");
    m_keys.insert_or_assign(std::string(key), value);
    return std::nullopt;
  }
  Settings::WriteError erase(std::string_view key) override {
    if (m_full) return std::string("disk full");
    m_keys.erase(std::string(key));
    return std::nullopt;
  }
  Settings::WriteError erase_all() override {
    if (m_full) return std::string("disk full");
    m_keys.clear();
    return std::nullopt;
  }
  // No file is opened under this path; it only has to turn up in the log lines.
  fs::path file() const override { return "/fake/settings.db"; }

 private:
  std::map<std::string, Value>& m_keys;
  const bool& m_full;
};

// Changes that fail stay in memory and are owed to the disk. The next change that gets through
// brings the disk up to date with everything owed, deletes included.
TEST_F(SettingsTest, ChangesThatFailedAreMadeOnTheDiskByTheNextChangeThatSucceeds) {
  std::map<std::string, Value> disk;
  bool full = false;
  Settings settings(std::make_unique<FakeDisk>(disk, full), {});
  std::vector<std::string> heard;
  settings.set_write_listener([&](const Settings::WriteFailure& failure) { heard.push_back(failure.what()); });
  settings.set_int("a", 1);
  settings.set_int("b", 2);

  full = true;
  settings.set_int("a", 10);
  settings.delete_key("b");
  settings.set_int("c", 3);
  EXPECT_FALSE(settings.all_saved());
  EXPECT_EQ(settings.get_int("a"), 10);
  // The disk still has the old state while the store already answers with the new one: "a" is 10
  // in memory and 1 on the disk.
  EXPECT_EQ(disk, (std::map<std::string, Value>{{"a", 1}, {"b", 2}}));
  full = false;
  // This one write settles four changes: "a" becomes 10, "b" goes, and "c" and "d" are added.
  settings.set_int("d", 4);
  EXPECT_TRUE(settings.all_saved());
  EXPECT_EQ(disk, (std::map<std::string, Value>{{"a", 10}, {"c", 3}, {"d", 4}}));

  // A delete of every key that failed comes first, then the keys written since it.
  full = true;
  settings.delete_all();
  settings.set_string("e", "five");
  full = false;
  settings.set_int("f", 6);
  EXPECT_TRUE(settings.all_saved());
  // "a", "c" and "d" are gone and "e" is there, so the delete was made up for before the save; in
  // the other order "e" would be gone too.
  EXPECT_EQ(disk, (std::map<std::string, Value>{{"e", std::string("five")}, {"f", 6}}));

  // Each lost change is reported once, in the order made. Trying it again later, whether that
  // fails or succeeds, adds no further entry.
  EXPECT_EQ(heard, (std::vector<std::string>{"save key 'a'", "delete key 'b'", "save key 'c'", "delete all keys",
                                             "save key 'e'"}));
  EXPECT_EQ(settings.write_failures(), heard.size());
  EXPECT_EQ(settings.last_write_failure()->reason, "disk full");
  EXPECT_EQ(lp::log::count_containing("settings: could not "), heard.size());
  EXPECT_EQ(lp::log::count_containing("could not delete key 'b' in /fake/settings.db: disk full"), 1u);
}

// What a child found wrong, printed as it is found; the child's exit code says whether there was any.
class Problems {
 public:
  void operator()(const std::string& text) {
    std::fprintf(stderr, "child: %s\n", text.c_str());
    m_any = true;
  }
  // The complaint quotes the whole text, so the output of the child shows what was said instead.
  void expect_contains(const std::string& text, const std::string& part) {
    if (text.find(part) == std::string::npos) (*this)("'" + text + "' does not say '" + part + "'");
  }
  int code() const { return m_any ? 1 : 0; }

 private:
  bool m_any = false;
};

// Runs `body` in a child process once `arrange` (in the child too) has made what it needs; the test is
// skipped where `arrange` cannot, and fails with the problems the body found.
void in_child_where(const std::function<bool()>& arrange, const char* cannot,
                    const std::function<void(Problems&)>& body) {
  // The child ends with 77 when its needs cannot be met, 1 when the body found problems and 0 when
  // it found none. An exception gives 100 and a signal -1, and both count as failures below.
  const int code = in_child([&] {
    if (!arrange()) return k_cannot_arrange;
    Problems problem;
    body(problem);
    return problem.code();
  });
  // The skip returns from this helper only, so a test should have nothing left to do after calling
  // it.
  if (code == k_cannot_arrange) GTEST_SKIP() << cannot;
  EXPECT_EQ(code, 0) << "the child's lines above say what went wrong";
}

TEST_F(SettingsTest, DiskThatFillsDuringARunReportsEachLostChangeAndSavesItOnceThereIsRoom) {
  // The directory has to exist before a file system can be mounted on it.
  fs::create_directories(m_dir);
  in_child_where(
      [&] { return mount_small_tmpfs(m_dir, 1024); }, "no tmpfs can be mounted here",
      [&](Problems& problem) {
        auto settings = open_settings(m_dir);
        std::vector<Settings::WriteFailure> heard;
        // Copies each failure, so the list stays valid after the store has moved on to the next
        // one.
        settings->set_write_listener([&](const Settings::WriteFailure& failure) { heard.push_back(failure); });
        settings->set_int("before.full", 1);
        // The store is open and has saved a key before the room is used up, so the disk fills in
        // the middle of a run and not at its start.
        if (!fill_disk(m_dir / "filler")) problem("the disk did not fill");

        const std::string value(200, 'v');
        std::string first_failed;
        // The first writes may still find room in space the files already have, so the loop does
        // not demand that every write fails, only that some do. Sixty values of 200 bytes come to
        // about 12,000 bytes.
        for (int i = 0; i < 60; ++i) {
          const std::string key = "level." + std::to_string(i);
          // The count before the write shows whether this write failed, since set_string itself
          // returns nothing and does not throw.
          const std::uint64_t before = settings->write_failures();
          settings->set_string(key, value);
          if (settings->get_string(key) != value) problem(key + " is not kept in memory");
          if (settings->write_failures() == before) continue;
          if (first_failed.empty()) first_failed = key;
          const Settings::WriteFailure& last = *settings->last_write_failure();
          if (last.reason != "disk full") problem(key + ": the reason is '" + last.reason + "'");
          // Any "level." key is accepted here, not just the current one; that the first failure
          // names the right key is checked after the loop.
          if (last.key.rfind("level.", 0) != 0 || last.change != Settings::WriteFailure::Change::Save)
            problem(key + ": the failure is of '" + last.what() + "'");
        }
        if (first_failed.empty()) problem("no change failed on the full disk");
        if (heard.size() != settings->write_failures()) problem("the listener heard of fewer failures");
        if (!heard.empty() && heard.front().key != first_failed)
          problem("the first failure named " + heard.front().key);
        // Log lines, listener calls and the counter have to agree, so that no failure is visible
        // in one place and missing in another.
        if (lp::log::count_containing("settings: could not save key 'level.") != settings->write_failures())
          problem("not every failure has its log line");
        if (settings->all_saved()) problem("the store says every change is saved");

        // Room again: the next change is saved, and so are the ones that were lost before it.
        fs::remove(m_dir / "filler");
        settings->set_int("after.room", 2);
        if (!settings->all_saved()) problem("the earlier changes were not saved once there was room");
        // Closed first, so that the values checked below come from the disk and not from memory.
        settings.reset();
        auto reopened = open_settings(m_dir);
        for (int i = 0; i < 60; ++i)
          if (reopened->get_string("level." + std::to_string(i)) != value)
            problem("level." + std::to_string(i) + " lost");
        if (reopened->get_int("before.full") != 1 || reopened->get_int("after.room") != 2) problem("a key is lost");
      });
}

// A full disk at start must not be mistaken for a damaged store: opening throws with the place
// named, and the file is neither moved nor changed, so it works again once there is room.
TEST_F(SettingsTest, DiskFullAtStartIsNamedAndTheStoreIsLeftAsItIs) {
  fs::create_directories(m_dir);
  in_child_where([&] { return mount_small_tmpfs(m_dir, 256); }, "no tmpfs can be mounted here",
                 [&](Problems& problem) {
                   {
                     // The inner scope closes the store, so the bytes taken next are those of a
                     // file at rest.
                     auto settings = open_settings(m_dir);
                     for (int i = 0; i < 20; ++i) settings->set_int("level." + std::to_string(i), i);
                   }
                   const std::string bytes = read_bytes(db());
                   if (!fill_disk(m_dir / "filler")) problem("the disk did not fill");
                   // Taken after the filler was written, so the filler is in both listings and
                   // only files made or removed by the failed open make a difference.
                   const std::vector<std::string> before = listing(m_dir);

                   // The opened store is dropped at once; only the error message matters.
                   const std::string message = what_of([&] { open_settings(m_dir); });
                   problem.expect_contains(message, "no space left in " + m_dir.string());
                   problem.expect_contains(message, db().string());
                   if (read_bytes(db()) != bytes) problem("the store's bytes changed");
                   if (listing(m_dir) != before)
                     problem("files came or went beside the store: " + joined(listing(m_dir)));

                   fs::remove(m_dir / "filler");
                   // The same file has to open with all 20 keys once the filler is gone.
                   auto settings = open_settings(m_dir);
                   for (int i = 0; i < 20; ++i)
                     if (settings->get_int("level." + std::to_string(i), -1) != i)
                       problem("level." + std::to_string(i) + " lost");
                 });
}

TEST_F(SettingsTest, StoreTheGameMayNotReadOrWriteIsAnErrorAndNothingIsMoved) {
  // Root reads and writes whatever the modes say: the child gives up root for an unprivileged user that
  // owns the directory.
  constexpr uid_t k_nobody = 65534;
  fs::create_directories(m_dir);
  const bool as_root = geteuid() == 0;
  // Done while still root: the unprivileged user has to be able to create and remove files in the
  // directory later.
  if (as_root) {
    ASSERT_EQ(chown(m_dir.c_str(), k_nobody, k_nobody), 0);
  }
  // One file with a right taken away. `right` is the wording the error has to use for what is
  // missing, so a file that is only readable must be said to lack "write".
  struct Case {
    const char* file;
    fs::perms mode;
    const char* right;
  };
  const std::vector<Case> cases{
      {"settings.db", fs::perms::none, "read or write"},   {"settings.db", fs::perms::owner_write, "read"},
      {"settings.db", fs::perms::owner_read, "write"},     {"settings.db-wal", fs::perms::none, "read or write"},
      {"settings.db-shm", fs::perms::owner_read, "write"},
  };
  const auto give_up_root = [&] {
    // The order is fixed: groups and group id go first, because after setuid the process no longer
    // has the right to change them.
    if (as_root && (setgroups(0, nullptr) != 0 || setgid(k_nobody) != 0 || setuid(k_nobody) != 0)) return false;
    // A process that changed its user may not read its own /proc files, which the sanitizers need.
    prctl(PR_SET_DUMPABLE, 1);
    const fs::path probe = m_dir / "probe";
    write_bytes(probe, "mode 000");
    fs::permissions(probe, fs::perms::none);
    // Tries a file with no rights at all. If it can still be read, the modes mean nothing for this
    // process, and the test is skipped instead of failing for the wrong reason.
    const bool modes_count = ::access(probe.c_str(), R_OK) != 0;
    fs::remove(probe);
    return modes_count;
  };
  in_child_where(give_up_root, "file modes cannot be made to count here", [&](Problems& problem) {
    for (const Case& c : cases) {
      // Each case begins with an empty directory, so no side files are left from the one before.
      for (const auto& entry : fs::directory_iterator(m_dir)) fs::remove_all(entry.path());
      const bool side_file = std::string_view(c.file) != "settings.db";
      // A writer killed in the middle of play leaves its -wal and -shm behind.
      const int writer = in_child([&] {
        auto settings = open_settings(m_dir);
        settings->set_int("level_number", 12);
        // Closing the store properly would remove the -wal and -shm files, so the cases about them
        // need a writer that is killed. The others let it close normally.
        if (side_file) std::raise(SIGKILL);
        return 0;
      });
      // in_child gives -1 for a child ended by a signal, which is the expected end in the
      // side-file cases.
      if (writer != (side_file ? -1 : 0)) problem(std::string(c.file) + ": the writer ended unexpectedly");
      const fs::path file = m_dir / c.file;
      // Bytes and listing are taken before the mode changes, since the file may not be readable
      // afterwards.
      const std::string bytes = read_bytes(file);
      const std::vector<std::string> before = listing(m_dir);
      fs::permissions(file, c.mode);

      const std::string message = what_of([&] { open_settings(m_dir); });
      problem.expect_contains(message, file.string());
      problem.expect_contains(message, std::string("no right to ") + c.right + " ");
      if (listing(m_dir) != before) problem(std::string(c.file) + ": files were moved, made or removed");
      // The rights are given back before the bytes are compared, because without them the read
      // would give an empty string.
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
      if (read_bytes(file) != bytes) problem(std::string(c.file) + ": its bytes changed");
      // With its rights back the store has to open with the saved progress, in the side-file cases
      // also from what the killed writer left in the log.
      if (open_settings(m_dir)->get_int("level_number") != 12) problem(std::string(c.file) + ": the progress is lost");
    }
  });
}

}  // namespace
