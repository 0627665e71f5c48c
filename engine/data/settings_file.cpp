#include "engine/data/settings_file.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/log.hpp"

namespace fs = std::filesystem;

namespace lp {
namespace {

constexpr const char* db_name = "settings.db";
constexpr const char* create_sql =
    "CREATE TABLE settings(k TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* upsert_sql =
    "INSERT INTO settings(k, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(k) DO UPDATE SET type = excluded.type, value = excluded.value";

// Thrown inside open() when the file itself is what cannot be used, so that it is moved aside rather
// than reported: a broken save must never keep the game from starting.
struct BadFile {
  std::string reason;
};

// The variant's alternatives are in the same order as Type, and that order is also the code on disk.
std::string where(const fs::path& file) { return file.empty() ? std::string("memory") : file.string(); }

bool is_bad_file_code(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_CANTOPEN:
      return true;
    case SQLITE_IOERR:
      return rc == SQLITE_IOERR_SHORT_READ || rc == SQLITE_IOERR_READ;
    default:
      return false;
  }
}

// The operating system's error behind a failed call, when the call failed on a file operation; 0 otherwise
// (the connection keeps the last one, which may be older than this call).
int os_error(int rc, sqlite3* db) {
  switch (rc & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
      return db ? sqlite3_system_errno(db) : 0;
    default:
      return 0;
  }
}

bool is_no_space(int rc, int error) { return (rc & 0xff) == SQLITE_FULL || error == ENOSPC || error == EDQUOT; }

std::string lower_first(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

// Why a write did not reach the file, in the few words a player is shown.
std::string write_reason(int rc, sqlite3* db) {
  const int error = os_error(rc, db);
  if (error == EDQUOT) return "disk quota exceeded";
  if (is_no_space(rc, error)) return "disk full";
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return "the file is in use by another process";
  if (error != 0) return lower_first(std::strerror(error));
  return sqlite3_errmsg(db);
}

// Turns a failed SQLite call during open into either a bad file or an error of the surroundings
// (locked by another copy of the game, disk full, no rights, read-only), which moving the file would not fix.
void check(int rc, sqlite3* db, const fs::path& file, std::string_view doing) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  std::string reason = fmt::format("{}: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  // The errors of the surroundings come first: a file that cannot be read for them looks damaged too.
  const int error = os_error(rc, db);
  if (is_no_space(rc, error))
    throw SettingsError(
        fmt::format("settings: cannot open {}: no space left in {}", where(file), file.parent_path().string()));
  if (error == EACCES || error == EPERM)
    throw SettingsError(fmt::format("settings: cannot open {}: permission denied ({})", where(file), reason));
  if (is_bad_file_code(rc)) throw BadFile{std::move(reason)};
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
    throw SettingsError(fmt::format("settings: {} is in use by another process ({})", where(file), reason));
  throw SettingsError(fmt::format("settings: cannot use {}: {}", where(file), reason));
}

// A store the game may not read or write is the player's to put right, not a damaged file to move aside:
// say which file lacks which right, before SQLite turns it into "unable to open".
void check_rights(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string name = file.string() + suffix;
    if (::access(name.c_str(), F_OK) != 0) continue;
    const bool can_read = ::access(name.c_str(), R_OK) == 0;
    const int read_error = errno;
    const bool can_write = ::access(name.c_str(), W_OK) == 0;
    const int write_error = errno;
    if (can_read && can_write) continue;
    const int error = can_read ? write_error : read_error;
    if (error != EACCES && error != EPERM)
      throw SettingsError(fmt::format("settings: cannot open {}: {}", name, std::strerror(error)));
    struct stat info {};
    const std::string mode =
        ::stat(name.c_str(), &info) == 0 ? fmt::format(" (its mode is {:03o})", info.st_mode & 07777) : "";
    const char* right = !can_read && !can_write ? "read or write" : can_read ? "write" : "read";
    throw SettingsError(
        fmt::format("settings: the game has no right to {} {}{}; it is left as it is", right, name, mode));
  }
}

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3* db, const fs::path& file, const char* sql, unsigned flags = 0) {
  sqlite3_stmt* raw = nullptr;
  check(sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr), db, file, sql);
  return Statement(raw);
}

std::string column_text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// The first column of the first row of a pragma or query, "" when it gives no row.
std::string query_text(sqlite3* db, const fs::path& file, const char* sql) {
  Statement statement = prepare(db, file, sql);
  int rc = sqlite3_step(statement.get());
  check(rc, db, file, sql);
  return rc == SQLITE_ROW ? column_text(statement.get(), 0) : std::string();
}

// The text must outlive the next step of the statement: SQLite reads it in place rather than copying it.
// An empty view may carry no pointer, which SQLite would store as NULL rather than "".
void bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
  sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void exec(sqlite3* db, const fs::path& file, const char* sql) {
  check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, file, sql);
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// Accepts only the table this game creates; anything else is another program's file or a damaged one.
void check_table(sqlite3* db, const fs::path& file) {
  std::string kind = query_text(db, file, "SELECT type FROM sqlite_master WHERE name = 'settings'");
  if (kind.empty()) {
    if (!query_text(db, file, "SELECT name FROM sqlite_master LIMIT 1").empty())
      throw BadFile{"the database has no settings table"};
    exec(db, file, create_sql);
    return;
  }
  if (kind != "table") throw BadFile{"settings is a " + kind + ", not a table"};

  struct Column {
    std::string name, type;
    int primary_key;
  };
  const std::vector<Column> expected{{"k", "text", 1}, {"type", "integer", 0}, {"value", "", 0}};
  std::vector<Column> found;
  Statement info = prepare(db, file, "PRAGMA table_info(settings)");
  int rc;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW)
    found.push_back({column_text(info.get(), 1), lower(column_text(info.get(), 2)), sqlite3_column_int(info.get(), 5)});
  check(rc, db, file, "reading the settings columns");
  bool same = found.size() == expected.size();
  for (std::size_t i = 0; same && i < found.size(); ++i)
    same = found[i].name == expected[i].name && found[i].type == expected[i].type &&
           found[i].primary_key == expected[i].primary_key;
  if (!same) throw BadFile{"the settings table has other columns than this game writes"};
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames the file and its -wal and -shm together, so the moved copy still opens with its last writes.
fs::path move_aside(const fs::path& file) {
  const std::string base = file.string() + ".corrupt-" + timestamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
    target = base + "-" + std::to_string(n);

  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::path from = file.string() + suffix;
    if (*suffix && !fs::exists(from, ec)) continue;
    fs::rename(from, target + suffix, ec);
    if (ec)
      throw SettingsError(fmt::format("settings: cannot move the unusable {} aside to {}: {}", from.string(),
                                      target + suffix, ec.message()));
  }
  return target;
}

// The settings table of one database file, kept open for the life of the store.
class SettingsFile final : public Settings::Backing {
 public:
  explicit SettingsFile(fs::path file) : m_file(std::move(file)) {}
  ~SettingsFile() override { detach(); }
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  /** Opens the file and reads every key; throws BadFile for a file that is not a usable store. */
  Settings::KeyMap<Settings::Value> attach();
  void detach();

  Settings::WriteError save(std::string_view key, const Settings::Value& value) override;
  Settings::WriteError erase(std::string_view key) override;
  Settings::WriteError erase_all() override;
  fs::path file() const override { return m_file; }

 private:
  Settings::KeyMap<Settings::Value> load();
  Settings::WriteError run_write(sqlite3_stmt* statement);

  sqlite3* m_db = nullptr;
  fs::path m_file;
  sqlite3_stmt* m_upsert = nullptr;
  sqlite3_stmt* m_delete = nullptr;
  sqlite3_stmt* m_delete_all = nullptr;
};

Settings::KeyMap<Settings::Value> SettingsFile::attach() {
  const std::string name = m_file.string();
  const bool existed = fs::exists(m_file);
  check_rights(m_file);
  int rc = sqlite3_open_v2(name.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK && (rc & 0xff) == SQLITE_CANTOPEN && !existed)
    throw SettingsError(fmt::format("settings: cannot create {}: {}", name, sqlite3_errmsg(m_db)));
  check(rc, m_db, m_file, "opening");
  sqlite3_extended_result_codes(m_db, 1);
  // Until the file has passed its checks, closing must not fold (or delete) a -wal we may move aside.
  sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (sqlite3_db_readonly(m_db, "main") == 1) throw SettingsError(fmt::format("settings: {} is read-only", name));
  // Another copy of the game may be in the middle of a write; wait for it rather than call it corrupt.
  sqlite3_busy_timeout(m_db, 2000);

  std::string verdict = query_text(m_db, m_file, "PRAGMA quick_check");
  if (verdict != "ok") throw BadFile{"quick_check: " + verdict};
  // The table is checked before the journal mode changes, so a file that is refused keeps its bytes.
  check_table(m_db, m_file);
  std::string mode = query_text(m_db, m_file, "PRAGMA journal_mode = WAL");
  if (mode != "wal") log::warn("settings: {} runs in journal mode {}, not wal; writes will be slower", name, mode);
  exec(m_db, m_file, "PRAGMA synchronous = NORMAL");
  sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  m_upsert = prepare(m_db, m_file, upsert_sql, SQLITE_PREPARE_PERSISTENT).release();
  m_delete = prepare(m_db, m_file, "DELETE FROM settings WHERE k = ?1", SQLITE_PREPARE_PERSISTENT).release();
  m_delete_all = prepare(m_db, m_file, "DELETE FROM settings", SQLITE_PREPARE_PERSISTENT).release();
  return load();
}

void SettingsFile::detach() {
  for (sqlite3_stmt** statement : {&m_upsert, &m_delete, &m_delete_all}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  // Closing the last connection folds the WAL back into the file and removes it.
  sqlite3_close(m_db);
  m_db = nullptr;
}

Settings::KeyMap<Settings::Value> SettingsFile::load() {
  using Type = Settings::Type;
  Settings::KeyMap<Settings::Value> values;
  Statement rows = prepare(m_db, m_file, "SELECT k, type, value FROM settings");
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = rows.get();
    std::string key = column_text(row, 0);
    const int type = sqlite3_column_int(row, 1);
    const int stored = sqlite3_column_type(row, 2);
    std::optional<Settings::Value> value;
    if (type == static_cast<int>(Type::Int) && stored == SQLITE_INTEGER) {
      sqlite3_int64 number = sqlite3_column_int64(row, 2);
      if (number >= INT_MIN && number <= INT_MAX) value = static_cast<int>(number);
    } else if (type == static_cast<int>(Type::Float) && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
      value = static_cast<float>(sqlite3_column_double(row, 2));
    } else if (type == static_cast<int>(Type::Float) && stored == SQLITE_NULL) {
      // SQLite stores a NaN as NULL.
      value = std::numeric_limits<float>::quiet_NaN();
    } else if (type == static_cast<int>(Type::String) && stored == SQLITE_TEXT) {
      value = column_text(row, 2);
    }
    if (!value) {
      // Left in the file untouched: only a later write of the key replaces it.
      log::warn("settings: key '{}' in {} has type code {} and a value that does not fit it; ignoring it", key,
                where(m_file), type);
      continue;
    }
    values.insert_or_assign(std::move(key), std::move(*value));
  }
  check(rc, m_db, m_file, "reading the settings");
  return values;
}

Settings::WriteError SettingsFile::save(std::string_view key, const Settings::Value& value) {
  sqlite3_stmt* s = m_upsert;
  bind_text(s, 1, key);
  sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
  if (const int* number = std::get_if<int>(&value))
    sqlite3_bind_int(s, 3, *number);
  else if (const float* real = std::get_if<float>(&value))
    sqlite3_bind_double(s, 3, static_cast<double>(*real));
  else
    bind_text(s, 3, std::get<std::string>(value));
  return run_write(s);
}

Settings::WriteError SettingsFile::erase(std::string_view key) {
  bind_text(m_delete, 1, key);
  return run_write(m_delete);
}

Settings::WriteError SettingsFile::erase_all() { return run_write(m_delete_all); }

Settings::WriteError SettingsFile::run_write(sqlite3_stmt* statement) {
  // The game plays on with the change in memory: a full disk must not cost the player the session.
  const int rc = sqlite3_step(statement);
  Settings::WriteError error;
  if (rc != SQLITE_DONE) error = write_reason(rc, m_db);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return error;
}

}  // namespace

std::unique_ptr<Settings> open_settings(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec && !fs::is_directory(dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) throw SettingsError(fmt::format("settings: cannot create data directory {}: {}", dir.string(), ec.message()));
  // SQLite needs to create its -wal and -shm files beside the database, not only write the file.
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    throw SettingsError(
        fmt::format("settings: cannot write to data directory {}: {}", dir.string(), std::strerror(errno)));

  auto store = std::make_unique<SettingsFile>(dir / db_name);
  const fs::path file = store->file();
  const fs::path wal = file.string() + "-wal";
  const fs::path shm = file.string() + "-shm";
  const bool had_wal = fs::exists(wal, ec);
  const bool had_shm = fs::exists(shm, ec);
  // Side files that our failed open created hold nothing of the player's: they go, and older ones stay.
  const auto drop_new_side_files = [&] {
    store->detach();
    if (!had_wal) fs::remove(wal, ec);
    if (!had_shm) fs::remove(shm, ec);
  };
  Settings::KeyMap<Settings::Value> values;
  try {
    values = store->attach();
  } catch (const SettingsError&) {
    drop_new_side_files();
    throw;
  } catch (const BadFile& bad) {
    drop_new_side_files();
    fs::path moved = move_aside(file);
    log::warn("settings: {} is not a usable settings store ({}); moved it to {} and started a fresh one", file.string(),
              bad.reason, moved.string());
    try {
      values = store->attach();
    } catch (const BadFile& again) {
      throw SettingsError(fmt::format("settings: cannot start a fresh {}: {}", file.string(), again.reason));
    }
  }
  return std::make_unique<Settings>(std::move(store), std::move(values));
}

}  // namespace lp
