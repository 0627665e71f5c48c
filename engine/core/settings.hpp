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

  /** Where a store's changes go once they are made in memory. A change that cannot be kept is the
   *  backing's to report; the value stays in memory for this run either way. */
  class Backing {
   public:
    virtual ~Backing() = default;
    virtual void save(std::string_view key, const Value& value) = 0;
    virtual void erase(std::string_view key) = 0;
    virtual void erase_all() = 0;
    /** The file the keys live in; empty when they live nowhere. */
    virtual std::filesystem::path file() const = 0;
  };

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

 private:
  template <class T>
  const T* find_as(std::string_view key) const;
  void store(std::string_view key, Value value);

  std::unique_ptr<Backing> m_backing;
  KeyMap<Value> m_values;
  // Bit per requested Type, so a game reading a key with the wrong type every frame warns only once.
  mutable KeyMap<std::uint8_t> m_warned;
};

/** "int", "float" or "string". */
const char* settings_type_name(Settings::Type type);

}  // namespace lp
