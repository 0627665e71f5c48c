#pragma once
// The player's stored settings and progress as the game reads them: typed keys kept in memory for fast
// reads, each change handed at once to where the store keeps its keys (nowhere for an in-memory store; the
// settings file of engine/data/settings_file.hpp for the player's).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace lp {

class Settings {
 public:
  enum class Type { Int, Float, String };
  /** The alternatives are in the order of Type. */
  using Value = std::variant<int, float, std::string>;

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  template <class T>
  using KeyMap = std::unordered_map<std::string, T, KeyHash, std::equal_to<>>;

  /** Why a change could not be kept, in a few words ("disk full"); none when it was kept. */
  using WriteError = std::optional<std::string>;

  /** Where a store's changes go once they are made in memory. Each change says whether it was kept; the
   *  value stays in memory for this run either way. */
  class Backing {
   public:
    virtual ~Backing() = default;
    [[nodiscard]] virtual WriteError save(std::string_view key, const Value& value) = 0;
    [[nodiscard]] virtual WriteError erase(std::string_view key) = 0;
    [[nodiscard]] virtual WriteError erase_all() = 0;
    /** The file the keys live in; empty when they live nowhere. */
    virtual std::filesystem::path file() const = 0;
  };

  /** A change that did not reach the file. */
  struct WriteFailure {
    enum class Change { Save, Delete, DeleteAll };
    Change change = Change::Save;
    std::string key;  // empty for DeleteAll
    std::string reason;
    /** "save key 'K'", "delete key 'K'" or "delete all keys". */
    std::string what() const;
  };
  using WriteListener = std::function<void(const WriteFailure&)>;

  /** A store that keeps nothing once destroyed. */
  static std::unique_ptr<Settings> in_memory();

  /** A store holding `values`, handing every change to `backing`. */
  Settings(std::unique_ptr<Backing> backing, KeyMap<Value> values);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  /** A missing key, or one stored with another type, gives fallback. */
  int get_int(std::string_view key, int fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0.0f) const;
  std::string get_string(std::string_view key, std::string fallback = "") const;
  /** The same reads that say when they fail: none for a missing key or one stored with another type (that
   *  one warned about as above), so a caller can keep the value it already has. */
  std::optional<int> try_get_int(std::string_view key) const;
  std::optional<float> try_get_float(std::string_view key) const;
  std::optional<std::string> try_get_string(std::string_view key) const;

  /** Replaces the key's value and type and saves it before returning. */
  void set_int(std::string_view key, int value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  bool has_key(std::string_view key) const;
  std::optional<Type> type_of(std::string_view key) const;
  void delete_key(std::string_view key);
  void delete_all();

  /** The database file; empty for an in-memory store. */
  std::filesystem::path file() const;

  /**
   * Changes that did not reach the file are tried again after the next one that does, so progress lost to
   * a full disk is saved once there is room. Each change that fails is logged and handed to the listener
   * (one; a later call replaces it), which may show it to the player.
   */
  void set_write_listener(WriteListener listener) { m_listener = std::move(listener); }
  /** How many changes have failed to reach the file in this run (a failed retry is not a new one). */
  std::uint64_t write_failures() const { return m_failures; }
  /** The latest failure; none before the first. */
  const std::optional<WriteFailure>& last_write_failure() const { return m_last_failure; }
  /** Whether every change so far has reached the file (the earlier failures included, once retried). */
  bool all_saved() const { return m_unsaved.empty() && !m_unsaved_all; }

 private:
  template <class T>
  const T* find_as(std::string_view key) const;
  void store(std::string_view key, Value value);
  /** Records what became of a change of `key`; after one that was kept, tries the earlier failures again. */
  void written(WriteFailure::Change change, std::string_view key, WriteError error);
  void fail(WriteFailure::Change change, std::string_view key, std::string reason);
  void retry_unsaved();

  std::unique_ptr<Backing> m_backing;
  KeyMap<Value> m_values;
  // Keys whose latest change did not reach the file: saved again if still present, else deleted again.
  std::unordered_set<std::string, KeyHash, std::equal_to<>> m_unsaved;
  // A failed delete_all, to be done again before the keys written since are saved again.
  bool m_unsaved_all = false;
  WriteListener m_listener;
  std::optional<WriteFailure> m_last_failure;
  std::uint64_t m_failures = 0;
  // Bit per requested Type, so a game reading a key with the wrong type every frame warns only once.
  mutable KeyMap<std::uint8_t> m_warned;
};

/** "int", "float" or "string". */
const char* settings_type_name(Settings::Type type);

}  // namespace lp
