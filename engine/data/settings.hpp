#pragma once
// The player's stored settings and progress: typed keys kept in memory for fast reads and written
// through to an SQLite file at once, so that nothing is lost when the game is killed.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace lp {

/** The store cannot be used at all: its directory cannot be created or written, or its file is locked. */
class SettingsError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

class Settings {
 public:
  enum class Type { Int, Float, String };

  /**
   * Opens DIR/settings.db, creating the directory and the file when needed. A file that is not a
   * usable store (corrupt, truncated, foreign or unreadable) is moved aside as
   * settings.db.corrupt-YYYYMMDD-HHMMSS with its -wal and -shm, a warn line names it, and a fresh
   * store starts. Throws SettingsError naming the path when the directory cannot be created or
   * written.
   */
  static std::unique_ptr<Settings> open(const std::filesystem::path& dir);

  /** A store that keeps nothing once destroyed. */
  static std::unique_ptr<Settings> in_memory();

  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  /** A missing key, or one stored with another type, gives fallback. */
  int get_int(std::string_view key, int fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0.0f) const;
  std::string get_string(std::string_view key, std::string fallback = "") const;

  /**
   * Replaces the key's value and type and saves it before returning. A save that fails is logged
   * and the value is still kept for this run.
   */
  void set_int(std::string_view key, int value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  bool has_key(std::string_view key) const;
  std::optional<Type> type_of(std::string_view key) const;
  void delete_key(std::string_view key);
  void delete_all();

  /** The database file; empty for an in-memory store. */
  std::filesystem::path file() const;

 private:
  using Value = std::variant<int, float, std::string>;

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  template <class T>
  using KeyMap = std::unordered_map<std::string, T, KeyHash, std::equal_to<>>;

  explicit Settings(std::filesystem::path file);

  void attach();
  void detach();
  void load();
  template <class T>
  const T* find_as(std::string_view key) const;
  void store(std::string_view key, Value value);
  void run_write(sqlite3_stmt* statement, const char* verb, std::optional<std::string_view> key);

  sqlite3* m_db = nullptr;
  std::filesystem::path m_file;
  sqlite3_stmt* m_upsert = nullptr;
  sqlite3_stmt* m_delete = nullptr;
  sqlite3_stmt* m_delete_all = nullptr;
  KeyMap<Value> m_values;
  // Bit per requested Type, so a game reading a key with the wrong type every frame warns only once.
  mutable KeyMap<std::uint8_t> m_warned;
};

}  // namespace lp
