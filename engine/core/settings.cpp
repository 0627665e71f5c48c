#include "engine/core/settings.hpp"

#include <type_traits>
#include <utility>

#include "engine/platform/log.hpp"

namespace lp {
namespace {

template <class T>
constexpr Settings::Type type_for() {
  if constexpr (std::is_same_v<T, int>)
    return Settings::Type::Int;
  else if constexpr (std::is_same_v<T, float>)
    return Settings::Type::Float;
  else
    return Settings::Type::String;
}

Settings::Type type_of_index(std::size_t index) { return static_cast<Settings::Type>(index); }

class Nowhere final : public Settings::Backing {
 public:
  void save(std::string_view, const Settings::Value&) override {}
  void erase(std::string_view) override {}
  void erase_all() override {}
  std::filesystem::path file() const override { return {}; }
};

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

std::unique_ptr<Settings> Settings::in_memory() {
  return std::make_unique<Settings>(std::make_unique<Nowhere>(), KeyMap<Value>{});
}

Settings::Settings(std::unique_ptr<Backing> backing, KeyMap<Value> values)
    : m_backing(backing ? std::move(backing) : std::make_unique<Nowhere>()), m_values(std::move(values)) {}

Settings::~Settings() = default;

template <class T>
const T* Settings::find_as(std::string_view key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return nullptr;
  if (const T* value = std::get_if<T>(&it->second)) return value;

  constexpr Type asked = type_for<T>();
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

int Settings::get_int(std::string_view key, int fallback) const {
  const int* value = find_as<int>(key);
  return value ? *value : fallback;
}

float Settings::get_float(std::string_view key, float fallback) const {
  const float* value = find_as<float>(key);
  return value ? *value : fallback;
}

std::string Settings::get_string(std::string_view key, std::string fallback) const {
  const std::string* value = find_as<std::string>(key);
  return value ? *value : std::move(fallback);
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
  m_backing->save(it->first, it->second);
}

bool Settings::has_key(std::string_view key) const { return m_values.find(key) != m_values.end(); }

std::optional<Settings::Type> Settings::type_of(std::string_view key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  return type_of_index(it->second.index());
}

void Settings::delete_key(std::string_view key) {
  auto it = m_values.find(key);
  if (it != m_values.end()) m_values.erase(it);
  m_backing->erase(key);
}

void Settings::delete_all() {
  m_values.clear();
  m_backing->erase_all();
}

std::filesystem::path Settings::file() const { return m_backing->file(); }

}  // namespace lp
