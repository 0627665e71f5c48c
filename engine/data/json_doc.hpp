#pragma once
// A parsed JSON text for the scene builder: one flat arena per file (JsonDoc) and small handles into it
// (Json). nlohmann's DOM costs more to build and free than the whole rest of a scene build, so files are
// read through its SAX interface instead.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lp {

struct JsonDoc {
  enum class Type : unsigned char { Null, Bool, Int, Uint, Float, String, Array, Object };
  struct Node {
    Type type = Type::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t uinteger = 0;
    double number = 0;
    std::uint32_t text = 0;   // String: the string; Float: the number as written
    std::uint32_t first = 0;  // Array, Object: first entry in `links`
    std::uint32_t count = 0;
  };
  std::vector<Node> nodes;
  std::vector<std::uint32_t> links;  // children of arrays and objects, each container's entries together
  std::vector<std::uint32_t> keys;   // for object entries: the key's index in `texts`, parallel to `links`
  std::vector<std::string> texts;
};

class Json;
struct JsonItem;

template <class Item>
class JsonRange;

/** A value inside a JsonDoc: a small handle, copied freely; a default one is no value at all. */
class Json {
 public:
  Json() = default;
  Json(const JsonDoc* doc, std::uint32_t index) : m_doc(doc), m_index(index) {}

  bool valid() const { return m_doc != nullptr; }
  bool is_null() const { return type() == JsonDoc::Type::Null; }
  bool is_boolean() const { return type() == JsonDoc::Type::Bool; }
  bool is_number_integer() const { return type() == JsonDoc::Type::Int || type() == JsonDoc::Type::Uint; }
  bool is_number_unsigned() const { return type() == JsonDoc::Type::Uint; }
  bool is_number() const { return is_number_integer() || type() == JsonDoc::Type::Float; }
  /** A number that a float holds without turning into an infinity (fields and transforms are floats). */
  bool is_float() const {
    if (!is_number()) return false;
    const double v = number();
    return std::isfinite(v) && std::abs(v) <= static_cast<double>(std::numeric_limits<float>::max());
  }
  bool is_string() const { return type() == JsonDoc::Type::String; }
  bool is_array() const { return type() == JsonDoc::Type::Array; }
  bool is_object() const { return type() == JsonDoc::Type::Object; }

  std::size_t size() const { return is_array() || is_object() ? node().count : 0; }
  /** The entry `i` of an array or object. */
  Json operator[](std::size_t i) const { return {m_doc, m_doc->links[node().first + i]}; }
  /** The first value of `key` in an object; no value when there is none. */
  Json find(std::string_view key) const {
    if (!is_object()) return {};
    const JsonDoc::Node& n = node();
    for (std::uint32_t i = 0; i < n.count; ++i)
      if (m_doc->texts[m_doc->keys[n.first + i]] == key) return {m_doc, m_doc->links[n.first + i]};
    return {};
  }
  bool contains(std::string_view key) const { return find(key).valid(); }
  Json operator[](std::string_view key) const { return find(key); }
  const std::string& key(std::size_t i) const { return m_doc->texts[m_doc->keys[node().first + i]]; }

  const std::string& str() const { return m_doc->texts[node().text]; }
  bool boolean() const { return node().boolean; }
  double number() const {
    const JsonDoc::Node& n = node();
    return n.type == JsonDoc::Type::Float  ? n.number
           : n.type == JsonDoc::Type::Uint ? static_cast<double>(n.uinteger)
                                           : static_cast<double>(n.integer);
  }
  float f() const { return static_cast<float>(number()); }
  std::int64_t integer() const { return node().integer; }
  std::uint64_t uinteger() const { return node().uinteger; }

  JsonRange<Json> elements() const;
  JsonRange<JsonItem> items() const;

  /** The value as compact JSON text, for error messages: cut off soon after `limit` characters. */
  std::string dump(std::size_t limit = std::string::npos) const {
    std::string out;
    write(out, limit);
    return out;
  }

 private:
  const JsonDoc::Node& node() const { return m_doc->nodes[m_index]; }
  JsonDoc::Type type() const { return m_doc ? node().type : JsonDoc::Type::Null; }
  void write(std::string& out, std::size_t limit) const;

  const JsonDoc* m_doc = nullptr;
  std::uint32_t m_index = 0;
};

struct JsonItem {
  const std::string& key;
  Json value;
};

template <class Item>
class JsonRange {
 public:
  class iterator {
   public:
    iterator(Json j, std::size_t i) : m_j(j), m_i(i) {}
    Item operator*() const {
      if constexpr (std::is_same_v<Item, Json>)
        return m_j[m_i];
      else
        return Item{m_j.key(m_i), m_j[m_i]};
    }
    iterator& operator++() {
      ++m_i;
      return *this;
    }
    bool operator!=(const iterator& o) const { return m_i != o.m_i; }

   private:
    Json m_j;
    std::size_t m_i;
  };
  explicit JsonRange(Json j) : m_j(j) {}
  iterator begin() const { return {m_j, 0}; }
  iterator end() const { return {m_j, m_j.size()}; }

 private:
  Json m_j;
};

inline JsonRange<Json> Json::elements() const { return JsonRange<Json>(*this); }
inline JsonRange<JsonItem> Json::items() const { return JsonRange<JsonItem>(*this); }
inline JsonRange<Json>::iterator begin(const Json& j) { return j.elements().begin(); }
inline JsonRange<Json>::iterator end(const Json& j) { return j.elements().end(); }

/** How a parse went: on failure, the byte offset nlohmann stopped at and its message. */
struct JsonParseResult {
  bool ok = false;
  std::size_t error_at = 0;
  std::string error;
};

/** How deep arrays and objects may sit inside one another: a scene file needs about fifteen levels. Deeper
 *  text is refused as it is read, so that nothing that walks a value later can run out of stack. */
inline constexpr std::size_t k_max_json_depth = 100;

/** Parses `text` into `doc` (empty before); the root value is node 0 when the parse succeeds. */
JsonParseResult parse_json(const std::string& text, JsonDoc& doc);

}  // namespace lp
