/*
 * Holds typed values in memory and passes each change straight on to a backing, while reads are
 * answered from memory alone. Every write result goes through written(), which notes a failed
 * change in m_unsaved, or in m_unsaved_all for a delete of everything. The next write that
 * succeeds triggers a retry of what is still owed. Memory is changed before the backing is called,
 * so a failed write never loses the value for this run.
 */
#include "engine/core/settings.hpp"

#include <type_traits>
#include <utility>

#include "engine/platform/log.hpp"

namespace lp {
namespace {

// Any type other than int and float maps to String, so a new value type needs its own branch here.
template <class T>
constexpr Settings::Type type_for() {
  if constexpr (std::is_same_v<T, int>)
    return Settings::Type::Int;
  else if constexpr (std::is_same_v<T, float>)
    return Settings::Type::Float;
  else
    return Settings::Type::String;
}

// Relies on the alternatives of Value standing in the same order as the enumerators of Type.
Settings::Type type_of_index(std::size_t index) { return static_cast<Settings::Type>(index); }

// A backing that stores nothing and reports success every time, so no change is ever owed.
class Nowhere final : public Settings::Backing {
 public:
  Settings::WriteError save(std::string_view, const Settings::Value&) override { return std::nullopt; }
  Settings::WriteError erase(std::string_view) override { return std::nullopt; }
  Settings::WriteError erase_all() override { return std::nullopt; }
  std::filesystem::path file() const override { return {}; }
};

using Change = Settings::WriteFailure::Change;

}  // namespace

const char* settings_type_name(Settings::Type type) {
  switch (type) {
    case Settings::Type::Int:
      return "int";
    case Settings::Type::Float:
      return "float";
    case Settings::Type::String:
      return "string";
  }
  return "?";
}

std::string Settings::WriteFailure::what() const {
  switch (change) {
    case Change::Save:
      return "save key '" + key + "'";
    case Change::Delete:
      return "delete key '" + key + "'";
    case Change::DeleteAll:
      break;
  }
  return "delete all keys";
}

std::unique_ptr<Settings> Settings::in_memory() {
  return std::make_unique<Settings>(std::make_unique<Nowhere>(), KeyMap<Value>{});
}

// A null backing is replaced by Nowhere, which lets the other methods use m_backing without a
// check.
Settings::Settings(std::unique_ptr<Backing> backing, KeyMap<Value> values)
    : m_backing(backing ? std::move(backing) : std::make_unique<Nowhere>()), m_values(std::move(values)) {}

Settings::~Settings() = default;

// Returns a pointer into m_values, or null when the key is missing or holds another type. Nothing
// is converted: after set_int("a", 3), get_float("a", 1.5f) warns and gives 1.5.
template <class T>
const T* Settings::find_as(std::string_view key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return nullptr;
  if (const T* value = std::get_if<T>(&it->second)) return value;

  constexpr Type asked = type_for<T>();
  // One bit for each type asked for: a string key read as int and as float warns once for each,
  // however often it is read.
  const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(asked));
  auto warned = m_warned.find(key);
  if (warned == m_warned.end()) warned = m_warned.emplace(std::string(key), std::uint8_t{0}).first;
  if ((warned->second & bit) == 0) {
    warned->second |= bit;
    log::warn("settings: key '{}' is stored as {} but was read as {}; using the fallback", key,
              settings_type_name(type_of_index(it->second.index())), settings_type_name(asked));
  }
  return nullptr;
}

// The fallback covers a missing key and a wrong type alike; a stored 0 is still returned as 0.
int Settings::get_int(std::string_view key, int fallback) const { return try_get_int(key).value_or(fallback); }

float Settings::get_float(std::string_view key, float fallback) const { return try_get_float(key).value_or(fallback); }

std::string Settings::get_string(std::string_view key, std::string fallback) const {
  return try_get_string(key).value_or(std::move(fallback));
}

std::optional<int> Settings::try_get_int(std::string_view key) const {
  const int* value = find_as<int>(key);
  return value ? std::optional<int>(*value) : std::nullopt;
}

std::optional<float> Settings::try_get_float(std::string_view key) const {
  const float* value = find_as<float>(key);
  return value ? std::optional<float>(*value) : std::nullopt;
}

std::optional<std::string> Settings::try_get_string(std::string_view key) const {
  const std::string* value = find_as<std::string>(key);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

void Settings::set_int(std::string_view key, int value) { store(key, value); }

void Settings::set_float(std::string_view key, float value) { store(key, value); }

void Settings::set_string(std::string_view key, std::string_view value) { store(key, std::string(value)); }

void Settings::store(std::string_view key, Value value) {
  auto it = m_values.find(key);
  if (it == m_values.end())
    it = m_values.emplace(std::string(key), std::move(value)).first;
  else
    it->second = std::move(value);
  // Uses the map's own key and value, since `value` has been moved from by now.
  written(Change::Save, it->first, m_backing->save(it->first, it->second));
}

void Settings::written(Change change, std::string_view key, WriteError error) {
  if (error) {
    if (change == Change::DeleteAll) {
      // Nothing is left in memory: the one change still owed to the file is the delete itself.
      m_unsaved.clear();
      m_unsaved_all = true;
    } else if (m_unsaved.find(key) == m_unsaved.end()) {
      // Only the key is noted, not the value: a retry looks up what memory holds then, so two
      // failed saves of one key, 3 and then 5, leave one entry that later writes 5.
      m_unsaved.emplace(key);
    }
    fail(change, key, std::move(*error));
    return;
  }
  if (all_saved()) return;
  // An erased store leaves no earlier change to catch up on, so the debts are dropped without a
  // retry.
  if (change == Change::DeleteAll) {
    m_unsaved.clear();
    m_unsaved_all = false;
    return;
  }
  if (auto it = m_unsaved.find(key); it != m_unsaved.end()) m_unsaved.erase(it);
  // This change reached the file, so there may be room again for the ones that did not.
  retry_unsaved();
}

void Settings::retry_unsaved() {
  // A retry that fails again stops here quietly: the player has heard of that change already, and the
  // changes still owed wait for the next one that succeeds.
  if (m_unsaved_all) {
    // The delete has to come before the single keys, or it would wipe what they had just saved. A
    // set error means it failed again, and the flag stays up for the next attempt.
    if (m_backing->erase_all()) return;
    m_unsaved_all = false;
    // The delete took the keys written since it first failed with it.
    for (const auto& entry : m_values) m_unsaved.emplace(entry.first);
  }
  const std::size_t owed = m_unsaved.size();
  for (auto it = m_unsaved.begin(); it != m_unsaved.end();) {
    const auto value = m_values.find(*it);
    // A key still in memory is saved with its current value; one no longer there was deleted, so
    // the delete is repeated. Either error ends the retry.
    if (value != m_values.end() ? m_backing->save(*it, value->second) : m_backing->erase(*it)) return;
    // Each key is struck off as soon as it is written, so a retry that stops halfway leaves just
    // the rest owed.
    it = m_unsaved.erase(it);
  }
  log::info("settings: saved the {} change{} that had not reached {} before", owed, owed == 1 ? "" : "s",
            m_backing->file().string());
}

void Settings::fail(Change change, std::string_view key, std::string reason) {
  ++m_failures;
  m_last_failure = WriteFailure{change, std::string(key), std::move(reason)};
  log::error(
      "settings: could not {} in {}: {}; the change is kept for this run and saved again after the next "
      "write that succeeds",
      m_last_failure->what(), m_backing->file().string(), m_last_failure->reason);
  // Called last, when the failure is already counted, stored and logged and the change noted as
  // owed.
  if (m_listener) m_listener(*m_last_failure);
}

bool Settings::has_key(std::string_view key) const { return m_values.find(key) != m_values.end(); }

std::optional<Settings::Type> Settings::type_of(std::string_view key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  return type_of_index(it->second.index());
}

// The backing is told even when memory lacks the key, as it may still hold one whose earlier
// delete failed.
void Settings::delete_key(std::string_view key) {
  auto it = m_values.find(key);
  if (it != m_values.end()) m_values.erase(it);
  written(Change::Delete, key, m_backing->erase(key));
}

void Settings::delete_all() {
  m_values.clear();
  written(Change::DeleteAll, {}, m_backing->erase_all());
}

std::filesystem::path Settings::file() const { return m_backing->file(); }

}  // namespace lp
