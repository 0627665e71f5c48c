#include "engine/data/scene_file.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"

namespace fs = std::filesystem;

namespace lp {
namespace {

// ---- a parsed file ----

// nlohmann's DOM costs more to build and free than the whole rest of a scene build, so files are read
// through its SAX interface into one flat arena per file, and handles into it.
struct Doc {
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

/** A value inside a Doc: a small handle, copied freely; a default one is no value at all. */
class Json {
 public:
  Json() = default;
  Json(const Doc* doc, std::uint32_t index) : m_doc(doc), m_index(index) {}

  bool valid() const { return m_doc != nullptr; }
  bool is_null() const { return type() == Doc::Type::Null; }
  bool is_boolean() const { return type() == Doc::Type::Bool; }
  bool is_number_integer() const { return type() == Doc::Type::Int || type() == Doc::Type::Uint; }
  bool is_number_unsigned() const { return type() == Doc::Type::Uint; }
  bool is_number() const { return is_number_integer() || type() == Doc::Type::Float; }
  bool is_string() const { return type() == Doc::Type::String; }
  bool is_array() const { return type() == Doc::Type::Array; }
  bool is_object() const { return type() == Doc::Type::Object; }

  std::size_t size() const { return is_array() || is_object() ? node().count : 0; }
  /** The entry `i` of an array or object. */
  Json operator[](std::size_t i) const { return {m_doc, m_doc->links[node().first + i]}; }
  /** The first value of `key` in an object; no value when there is none. */
  Json find(std::string_view key) const {
    if (!is_object()) return {};
    const Doc::Node& n = node();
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
    const Doc::Node& n = node();
    return n.type == Doc::Type::Float  ? n.number
           : n.type == Doc::Type::Uint ? static_cast<double>(n.uinteger)
                                       : static_cast<double>(n.integer);
  }
  float f() const { return static_cast<float>(number()); }
  std::int64_t integer() const { return node().integer; }
  std::uint64_t uinteger() const { return node().uinteger; }

  JsonRange<Json> elements() const;
  JsonRange<JsonItem> items() const;

  /** The value as compact JSON text, for error messages. */
  std::string dump() const {
    std::string out;
    write(out);
    return out;
  }

 private:
  const Doc::Node& node() const { return m_doc->nodes[m_index]; }
  Doc::Type type() const { return m_doc ? node().type : Doc::Type::Null; }
  void write(std::string& out) const;

  const Doc* m_doc = nullptr;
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
      if constexpr (std::is_same_v<Item, Json>) return m_j[m_i];
      else return Item{m_j.key(m_i), m_j[m_i]};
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

JsonRange<Json> Json::elements() const { return JsonRange<Json>(*this); }
JsonRange<JsonItem> Json::items() const { return JsonRange<JsonItem>(*this); }
JsonRange<Json>::iterator begin(const Json& j) { return j.elements().begin(); }
JsonRange<Json>::iterator end(const Json& j) { return j.elements().end(); }

void Json::write(std::string& out) const {
  if (!m_doc) return;
  const Doc::Node& n = node();
  auto quoted = [&out](const std::string& s) {
    out += '"';
    for (char c : s) {
      if (c == '"' || c == '\\') out += '\\';
      if (static_cast<unsigned char>(c) < 0x20) {
        out += ' ';
        continue;
      }
      out += c;
    }
    out += '"';
  };
  switch (n.type) {
    case Doc::Type::Null: out += "null"; break;
    case Doc::Type::Bool: out += n.boolean ? "true" : "false"; break;
    case Doc::Type::Int: out += std::to_string(n.integer); break;
    case Doc::Type::Uint: out += std::to_string(n.uinteger); break;
    case Doc::Type::Float: out += m_doc->texts[n.text]; break;
    case Doc::Type::String: quoted(m_doc->texts[n.text]); break;
    case Doc::Type::Array:
    case Doc::Type::Object:
      out += n.type == Doc::Type::Array ? '[' : '{';
      for (std::size_t i = 0; i < n.count; ++i) {
        if (i) out += ',';
        if (n.type == Doc::Type::Object) {
          quoted(key(i));
          out += ':';
        }
        (*this)[i].write(out);
        if (out.size() > 200) break;  // only the start is ever shown
      }
      out += n.type == Doc::Type::Array ? ']' : '}';
      break;
  }
}

// Fills a Doc from nlohmann's SAX events. Containers collect their entries on one shared stack and move
// them into `links` when they close, so no container allocates on its own.
class DocBuilder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit DocBuilder(Doc& doc) : m_doc(doc) {}

  bool null() override { return add(Doc::Node{}); }
  bool boolean(bool v) override {
    Doc::Node n;
    n.type = Doc::Type::Bool;
    n.boolean = v;
    return add(n);
  }
  bool number_integer(number_integer_t v) override {
    Doc::Node n;
    n.type = Doc::Type::Int;
    n.integer = v;
    return add(n);
  }
  bool number_unsigned(number_unsigned_t v) override {
    Doc::Node n;
    // Small unsigned numbers are plain integers to every reader.
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      n.type = Doc::Type::Int;
      n.integer = static_cast<std::int64_t>(v);
    } else {
      n.type = Doc::Type::Uint;
    }
    n.uinteger = v;
    return add(n);
  }
  bool number_float(number_float_t v, const string_t& written) override {
    Doc::Node n;
    n.type = Doc::Type::Float;
    n.number = v;
    n.text = text(written);
    return add(n);
  }
  bool string(string_t& v) override {
    Doc::Node n;
    n.type = Doc::Type::String;
    n.text = text(std::move(v));
    return add(n);
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Doc::Type::Object); }
  bool key(string_t& k) override {
    m_key = text(std::move(k));
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Doc::Type::Array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    m_error_at = position;
    m_error = e.what();
    return false;
  }

  std::size_t error_at() const { return m_error_at; }
  const std::string& error() const { return m_error; }

 private:
  std::uint32_t text(std::string s) {
    m_doc.texts.push_back(std::move(s));
    return static_cast<std::uint32_t>(m_doc.texts.size() - 1);
  }
  bool add(const Doc::Node& n) {
    const auto index = static_cast<std::uint32_t>(m_doc.nodes.size());
    m_doc.nodes.push_back(n);
    if (!m_open.empty()) {
      m_entries.push_back(index);
      m_entry_keys.push_back(m_key);
    }
    return true;
  }
  bool open(Doc::Type type) {
    Doc::Node n;
    n.type = type;
    add(n);
    m_open.push_back({static_cast<std::uint32_t>(m_doc.nodes.size() - 1), m_entries.size()});
    return true;
  }
  bool close() {
    const auto [index, from] = m_open.back();
    m_open.pop_back();
    Doc::Node& n = m_doc.nodes[index];
    n.first = static_cast<std::uint32_t>(m_doc.links.size());
    n.count = static_cast<std::uint32_t>(m_entries.size() - from);
    m_doc.links.insert(m_doc.links.end(), m_entries.begin() + static_cast<std::ptrdiff_t>(from), m_entries.end());
    m_doc.keys.insert(m_doc.keys.end(), m_entry_keys.begin() + static_cast<std::ptrdiff_t>(from),
                      m_entry_keys.end());
    m_entries.resize(from);
    m_entry_keys.resize(from);
    return true;
  }

  Doc& m_doc;
  std::uint32_t m_key = 0;
  std::vector<std::uint32_t> m_entries;
  std::vector<std::uint32_t> m_entry_keys;
  std::vector<std::pair<std::uint32_t, std::size_t>> m_open;
  std::size_t m_error_at = 0;
  std::string m_error;
};

// ---- reading files ----

struct Parsed {
  std::unique_ptr<Doc> doc;
  std::optional<Json> json;
  std::string file;
  std::string error;  // the whole line, file included, when json is empty
  bool missing = false;
};

// nlohmann reports a byte offset; authors need a line and a column.
std::string syntax_error(const std::string& file, const std::string& text, std::size_t byte, std::string what) {
  std::size_t end = std::min<std::size_t>(byte == 0 ? 0 : byte - 1, text.size());
  // The offset is the last character read, the end of the offending token: point at its start instead.
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'; };
  if (end < text.size() && text[end] == '"') {
    for (std::size_t i = end; i-- > 0 && text[i] != '\n';)
      if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) {
        end = i;
        break;
      }
  } else if (end < text.size() && word(text[end])) {
    while (end > 0 && word(text[end - 1])) --end;
  }
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  const std::size_t column = end - line_start + 1;
  // Drop nlohmann's own "[json.exception...] parse error at ...: " prefix; we give the position ourselves.
  if (const std::size_t at = what.find("parse error"); at != std::string::npos)
    if (const std::size_t colon = what.find(": ", at); colon != std::string::npos) what = what.substr(colon + 2);
  return file + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

Parsed read_json(const fs::path& path) {
  Parsed out;
  const std::string file = path.string();
  out.file = file;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    out.missing = true;
    out.error = file + ": no such file";
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out.error = file + ": cannot be opened";
    return out;
  }
  std::string text;
  text.resize(static_cast<std::size_t>(fs::file_size(path, ec)));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  out.doc = std::make_unique<Doc>();
  DocBuilder sax(*out.doc);
  // Large files: about one node per six bytes in practice.
  out.doc->nodes.reserve(text.size() / 6);
  out.doc->texts.reserve(text.size() / 12);
  if (nlohmann::json::sax_parse(text, &sax) && !out.doc->nodes.empty()) {
    out.json = Json(out.doc.get(), 0);
  } else {
    out.error = syntax_error(file, text, sax.error_at(), sax.error());
    out.doc.reset();
  }
  return out;
}

std::string shown(const Json& j) {
  std::string s = j.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// Scene and prefab names become file names under content/: keep them inside it.
bool safe_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

// ---- the expanded description of a scene ----

// Where a piece of the description was written: the file (and the instances that placed it) for errors,
// and what its reference paths are relative to.
struct Source {
  std::string file;       // the file as opened
  std::string placement;  // for prefabs: the chain of instances that placed this copy, innermost first
  std::string label;      // the file and its placement, as errors name it
  int base = 0;           // 0: the scene's roots; otherwise the prefab instance whose root "." names
  std::vector<std::string> chain;  // the prefabs being expanded, outermost first, for cycles
};
using SourcePtr = const Source*;  // owned by the Builder

struct FieldDesc {
  const FieldInfo* info = nullptr;
  Json value;
  SourcePtr src;
};

struct ComponentDesc {
  const ClassInfo* cls = nullptr;
  bool enabled = true;
  std::vector<FieldDesc> fields;
  SourcePtr src;
};

struct ObjectDesc {
  std::string name;
  std::string path;
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
  std::vector<int> bases;  // prefab instances rooted at this object
};

std::string child_path(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// How a block of object keys is applied: a plain object, the scene's keys of a prefab instance laid over the
// prefab root, or an override laid over an object inside an instance.
enum class Mode { Plain, Instance, Override };

class Builder {
 public:
  Builder(const fs::path& dir, const Registry& registry, std::vector<std::string>& errors)
      : m_dir(dir), m_registry(registry), m_errors(errors) {}

  void build(std::string_view scene, std::vector<std::unique_ptr<GameObject>>& roots);

 private:
  // Errors
  void error(const Source& src, const std::string& path, const std::string& message) {
    std::string line = src.label;
    if (!path.empty()) line += ": object '" + path + "'";
    m_errors.push_back(line + ": " + message);
  }
  void field_error(const Source& src, const std::string& path, const ClassInfo& cls, std::string_view field,
                   const std::string& message) {
    error(src, path, "field '" + cls.name + "." + std::string(field) + "': " + message);
  }

  // Expansion: JSON to descriptions, prefabs and overrides applied.
  bool expand(const Json& j, const SourcePtr& src, const std::string& parent_path, ObjectDesc& out,
              const std::string* rename = nullptr);
  bool expand_instance(const Json& j, const SourcePtr& src, const std::string& parent_path, ObjectDesc& out,
                       const std::string* rename = nullptr);
  void apply_keys(const Json& j, const SourcePtr& src, ObjectDesc& d, Mode mode);
  void apply_components(const Json& list, const SourcePtr& src, ObjectDesc& d, bool merge);
  void apply_overrides(const Json& overrides, const SourcePtr& src, ObjectDesc& root);
  std::optional<Vec3> read_vec3(const Json& j, const Source& src, const std::string& path, const char* key);
  const Json* prefab(const std::string& name, const Source& src, const std::string& path);

  // Construction: descriptions to detached objects, then field values once every object exists.
  std::unique_ptr<GameObject> construct(const ObjectDesc& d);
  void assign_fields();
  std::optional<Scalar> convert(const Json& j, const FieldInfo& f, const Source& src, const std::string& path,
                                const ClassInfo& cls);
  GameObject* resolve(const std::string& ref, const Source& src, std::string& why) const;
  std::optional<Event> convert_event(const Json& j, const FieldInfo& f, const Source& src, const std::string& path,
                                     const ClassInfo& cls);

  struct Pending {
    Behaviour* component;
    const ComponentDesc* desc;
    const GameObject* object;
  };

  const fs::path& m_dir;
  const Registry& m_registry;
  std::vector<std::string>& m_errors;
  std::map<std::string, Parsed> m_prefabs;  // each prefab file read once per build
  std::vector<std::unique_ptr<Source>> m_sources;
  int m_next_base = 1;
  std::vector<GameObject*> m_bases{nullptr};
  const std::vector<std::unique_ptr<GameObject>>* m_roots = nullptr;
  std::vector<Pending> m_pending;
};

const Json* Builder::prefab(const std::string& name, const Source& src, const std::string& path) {
  if (!safe_name(name)) {
    error(src, path, "'" + name + "' is not a prefab name");
    return nullptr;
  }
  auto it = m_prefabs.find(name);
  if (it == m_prefabs.end()) {
    it = m_prefabs.emplace(name, read_json(m_dir / "prefabs" / (name + ".json"))).first;
    Parsed& p = it->second;
    // A broken prefab file is reported once, a missing one at every object that asks for it.
    if (!p.json && !p.missing) m_errors.push_back(p.error);
  }
  const Parsed& p = it->second;
  if (p.missing) error(src, path, "prefab '" + name + "' not found (no file " + p.file + ")");
  return p.json ? &*p.json : nullptr;
}

std::optional<Vec3> Builder::read_vec3(const Json& j, const Source& src, const std::string& path, const char* key) {
  if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
    return Vec3(j[0].f(), j[1].f(), j[2].f());
  std::string message = "'";
  message += key;
  error(src, path, message + "' takes [x, y, z], not " + shown(j));
  return std::nullopt;
}

bool Builder::expand(const Json& j, const SourcePtr& src, const std::string& parent_path, ObjectDesc& out,
                     const std::string* rename) {
  if (!j.is_object()) {
    error(*src, parent_path, "an object is written as {...}, not " + shown(j));
    return false;
  }
  if (j.contains("prefab") && !rename) return expand_instance(j, src, parent_path, out);
  if (rename) {
    out.name = *rename;
    if (!j.contains("name") || !j["name"].is_string()) error(*src, "", "the prefab root needs a 'name' string");
  } else {
    const Json name = j.find("name");
    if (!name.is_string()) {
      const std::string where = child_path(parent_path, "?");
      error(*src, where, !name.valid() ? "'name' is missing" : "'name' takes a string, not " + shown(name));
      out.name = "?";
    } else {
      out.name = name.str();
    }
  }
  out.path = child_path(parent_path, out.name);
  apply_keys(j, src, out, Mode::Plain);
  return true;
}

// A copy of the prefab's root with the placing file's keys laid over it.
bool Builder::expand_instance(const Json& j, const SourcePtr& src, const std::string& parent_path, ObjectDesc& out,
                              const std::string* rename) {
  const Json ref = j["prefab"];
  std::string name_for_errors = child_path(parent_path, j.contains("name") && j["name"].is_string()
                                                            ? j["name"].str() : "?");
  if (!ref.is_string()) {
    error(*src, name_for_errors, "'prefab' takes a prefab name, not " + shown(ref));
    return false;
  }
  const std::string prefab_name = ref.str();
  if (std::find(src->chain.begin(), src->chain.end(), prefab_name) != src->chain.end()) {
    // The prefab is being expanded already, so its file is read: name the object as it would be named.
    if (!j.contains("name"))
      if (const auto it = m_prefabs.find(prefab_name); it != m_prefabs.end() && it->second.json)
        if (const Json r = *it->second.json; r["name"].is_string())
          name_for_errors = child_path(parent_path, r["name"].str());
    std::string chain;
    for (const auto& p : src->chain) chain += p + " -> ";
    error(*src, name_for_errors, "prefab cycle: " + chain + prefab_name);
    return false;
  }
  const Json* root = prefab(prefab_name, *src, name_for_errors);
  if (!root) return false;

  std::string name;
  if (rename) {
    name = *rename;
  } else if (const Json n = j.find("name"); n.valid()) {
    if (!n.is_string()) {
      error(*src, name_for_errors, "'name' takes a string, not " + shown(n));
      return false;
    }
    name = n.str();
  } else if ((*root)["name"].is_string()) {
    name = (*root)["name"].str();
  } else {
    name = "?";  // the prefab's own error says why
  }
  const std::string path = child_path(parent_path, name);

  Source* inner = m_sources.emplace_back(std::make_unique<Source>()).get();
  inner->file = (m_dir / "prefabs" / (prefab_name + ".json")).string();
  inner->placement = "instance '" + path + "' in " + src->file;
  if (!src->placement.empty()) inner->placement += ", " + src->placement;
  inner->label = inner->file + " (" + inner->placement + ")";
  inner->base = m_next_base++;
  inner->chain = src->chain;
  inner->chain.push_back(prefab_name);

  if (!root->is_object()) {
    error(*inner, "", "a prefab file holds one object {...}, not " + shown(*root));
    return false;
  }
  // The prefab root itself may be an instance of another prefab: expand that first, then rename.
  if (root->contains("prefab")) {
    if (!expand_instance(*root, inner, parent_path, out, &name)) return false;
  } else {
    expand(*root, inner, parent_path, out, &name);
  }
  out.bases.push_back(inner->base);
  apply_keys(j, src, out, Mode::Instance);
  return true;
}

void Builder::apply_keys(const Json& j, const SourcePtr& src, ObjectDesc& d, Mode mode) {
  Json children, overrides;
  for (const auto& [key, value] : j.items()) {
    if (key == "name" || key == "prefab") {
      if (mode == Mode::Override) error(*src, d.path, "'" + key + "' cannot be changed by an override");
      // Plain objects and instances read these before getting here.
    } else if (key == "tag") {
      if (value.is_string()) d.tag = value.str();
      else error(*src, d.path, "'tag' takes a string, not " + shown(value));
    } else if (key == "active") {
      if (value.is_boolean()) d.active = value.boolean();
      else error(*src, d.path, "'active' takes true or false, not " + shown(value));
    } else if (key == "position") {
      if (auto v = read_vec3(value, *src, d.path, "position")) d.position = *v;
    } else if (key == "rotation") {
      if (auto v = read_vec3(value, *src, d.path, "rotation")) d.rotation = euler_to_quat(*v);
    } else if (key == "scale") {
      if (auto v = read_vec3(value, *src, d.path, "scale")) d.scale = *v;
    } else if (key == "components") {
      apply_components(value, src, d, mode != Mode::Plain);
    } else if (key == "children") {
      children = value;
    } else if (key == "overrides") {
      if (mode == Mode::Instance) overrides = value;
      else error(*src, d.path, "'overrides' belongs to a prefab instance (an object with 'prefab')");
    } else {
      error(*src, d.path, "unknown key '" + key + "'");
    }
  }
  if (children.valid()) {
    if (!children.is_array()) {
      error(*src, d.path, "'children' takes a list of objects, not " + shown(children));
    } else {
      d.children.reserve(d.children.size() + children.size());
      for (const Json c : children) {
        if (!expand(c, src, d.path, d.children.emplace_back())) d.children.pop_back();
      }
    }
  }
  if (overrides.valid()) apply_overrides(overrides, src, d);
}

void Builder::apply_components(const Json& list, const SourcePtr& src, ObjectDesc& d, bool merge) {
  if (!list.is_array()) {
    error(*src, d.path, "'components' takes a list, not " + shown(list));
    return;
  }
  // Only components the object had before this list merge; the rest of the list is appended.
  const std::size_t before = d.components.size();
  for (const Json c : list) {
    if (!c.is_object()) {
      error(*src, d.path, "a component is written as {\"class\": ...}, not " + shown(c));
      continue;
    }
    const Json cls_key = c.find("class");
    if (!cls_key.is_string()) {
      error(*src, d.path, !cls_key.valid() ? "a component without 'class'"
                                           : "'class' takes a class name, not " + shown(cls_key));
      continue;
    }
    const std::string& cls_name = cls_key.str();
    const ClassInfo* cls = m_registry.find(cls_name);
    if (!cls) {
      error(*src, d.path, "unknown class '" + cls_name + "'");
      continue;
    }
    ComponentDesc* target = nullptr;
    if (merge)
      for (std::size_t i = 0; i < before; ++i)
        if (d.components[i].cls == cls) {
          target = &d.components[i];
          break;
        }
    ComponentDesc fresh;
    fresh.cls = cls;
    fresh.src = src;
    ComponentDesc& into = target ? *target : fresh;
    for (const auto& [key, value] : c.items()) {
      if (key == "class") continue;
      if (key == "enabled") {
        if (value.is_boolean()) into.enabled = value.boolean();
        else error(*src, d.path, "component '" + cls_name + "': 'enabled' takes true or false, not " + shown(value));
      } else if (key == "fields") {
        if (!value.is_object()) {
          error(*src, d.path, "component '" + cls_name + "': 'fields' takes {\"field\": value}, not " + shown(value));
          continue;
        }
        for (const auto& [field_name, field_value] : value.items()) {
          const FieldInfo* f = cls->find_field(field_name);
          if (!f) {
            field_error(*src, d.path, *cls, field_name, "unknown field");
            continue;
          }
          FieldDesc fd{f, field_value, src};
          auto same =
              std::find_if(into.fields.begin(), into.fields.end(), [&](const FieldDesc& x) { return x.info == f; });
          if (same != into.fields.end()) *same = fd;
          else into.fields.push_back(fd);
        }
      } else {
        error(*src, d.path, "component '" + cls_name + "': unknown key '" + key + "'");
      }
    }
    if (!target) d.components.push_back(std::move(fresh));
  }
}

void Builder::apply_overrides(const Json& overrides, const SourcePtr& src, ObjectDesc& root) {
  if (!overrides.is_object()) {
    error(*src, root.path, "'overrides' takes {\"child/path\": {...}}, not " + shown(overrides));
    return;
  }
  for (const auto& [path, body] : overrides.items()) {
    ObjectDesc* at = &root;
    std::string_view rest = path;
    while (at && !rest.empty()) {
      const std::size_t slash = rest.find('/');
      const std::string_view part = rest.substr(0, slash);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
      if (part.empty() || part == ".") continue;
      ObjectDesc* next = nullptr;
      for (auto& c : at->children)
        if (c.name == part) {
          next = &c;
          break;
        }
      at = next;
    }
    if (!at) {
      error(*src, root.path, "override '" + path + "': no such object in the instance");
      continue;
    }
    if (!body.is_object()) {
      error(*src, at->path, "an override is written as {...}, not " + shown(body));
      continue;
    }
    apply_keys(body, src, *at, Mode::Override);
  }
}

// ---- construction ----

std::unique_ptr<GameObject> Builder::construct(const ObjectDesc& d) {
  auto o = std::make_unique<GameObject>(d.name);
  o->set_tag(d.tag);
  o->transform().set_local_position(d.position);
  o->transform().set_local_rotation(d.rotation);
  o->transform().set_local_scale(d.scale);
  // Before the children join, so that their active-in-hierarchy flag follows.
  o->set_active(d.active);
  for (const ComponentDesc& c : d.components) {
    try {
      std::unique_ptr<Behaviour> b = m_registry.create(*c.cls);
      b->set_enabled(c.enabled);
      Behaviour& added = o->add_component(std::move(b));
      if (!c.fields.empty()) m_pending.push_back({&added, &c, o.get()});
    } catch (const std::exception& e) {
      error(*c.src, d.path, e.what());
    }
  }
  for (int base : d.bases) m_bases[static_cast<std::size_t>(base)] = o.get();
  for (const ObjectDesc& c : d.children) o->add_child(construct(c));
  return o;
}

GameObject* Builder::resolve(const std::string& ref, const Source& src, std::string& why) const {
  if (ref.empty()) {
    why = "an empty path leads to no object";
    return nullptr;
  }
  if (src.base != 0) {
    GameObject* base = m_bases[static_cast<std::size_t>(src.base)];
    GameObject* hit = base ? base->find_child(ref) : nullptr;
    if (!hit) why = "'" + ref + "' leads to no object inside the prefab";
    return hit;
  }
  const std::size_t slash = ref.find('/');
  const std::string_view first = std::string_view(ref).substr(0, slash);
  for (const auto& root : *m_roots)
    if (root->name() == first) {
      GameObject* hit = slash == std::string::npos ? root.get() : root->find_child(ref.substr(slash + 1));
      if (!hit) why = "'" + ref + "' leads to no object in the scene";
      return hit;
    }
  why = "'" + ref + "' leads to no object in the scene (no root object '" + std::string(first) + "')";
  return nullptr;
}

std::optional<Event> Builder::convert_event(const Json& j, const FieldInfo& f, const Source& src,
                                            const std::string& path, const ClassInfo& cls) {
  if (!j.is_array()) {
    field_error(src, path, cls, f.name, "an event takes a list of {\"target\", \"method\"}, not " + shown(j));
    return std::nullopt;
  }
  Event event;
  bool ok = true;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const Json e = j[i];
    auto bad = [&](const std::string& message) {
      field_error(src, path, cls, f.name, "entry " + std::to_string(i) + ": " + message);
      ok = false;
    };
    if (!e.is_object()) {
      bad("takes {\"target\": path, \"method\": \"Class.Method\"}, not " + shown(e));
      continue;
    }
    bool keys_ok = true;
    for (const auto& [key, value] : e.items())
      if (key != "target" && key != "method" && key != "arg") {
        bad("unknown key '" + key + "'");
        keys_ok = false;
      }
    const Json target = e.find("target");
    const Json method = e.find("method");
    if (!target.is_string()) {
      bad("'target' takes a path string");
      continue;
    }
    if (!method.is_string()) {
      bad("'method' takes \"Class.Method\"");
      continue;
    }
    if (!keys_ok) continue;
    const std::string& m = method.str();
    const std::size_t dot = m.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == m.size()) {
      bad("'method' takes \"Class.Method\", not '" + m + "'");
      continue;
    }
    const std::string class_name = m.substr(0, dot), method_name = m.substr(dot + 1);
    const ClassInfo* target_cls = m_registry.find(class_name);
    if (!target_cls) {
      bad("unknown class '" + class_name + "'");
      continue;
    }
    const MethodInfo* mi = target_cls->find_method(method_name);
    if (!mi) {
      bad("class '" + class_name + "' has no method '" + method_name + "'");
      continue;
    }
    std::string why;
    GameObject* o = resolve(target.str(), src, why);
    if (!o) {
      bad(why);
      continue;
    }
    if (!o->get_component(*target_cls)) {
      bad("'" + target.str() + "' has no " + class_name + " component");
      continue;
    }
    std::string arg;
    if (const Json a = e.find("arg"); a.valid()) {
      if (mi->arg == ArgKind::None) {
        bad(m + " takes no argument, but was given " + shown(a));
        continue;
      }
      if (a.is_string()) arg = a.str();
      else if (a.is_boolean() || a.is_number()) arg = a.dump();
      else {
        bad("'arg' takes a string, number or bool, not " + shown(a));
        continue;
      }
    }
    try {
      (void)parse_argument(mi->arg, arg);
    } catch (const std::exception& ex) {
      bad(m + (arg.empty() ? " needs an argument of kind " + std::string(arg_kind_name(mi->arg))
                           : ": " + std::string(ex.what())));
      continue;
    }
    event.bindings.push_back({Ref<GameObject>(o), target_cls, mi, std::move(arg)});
  }
  if (!ok) return std::nullopt;
  return event;
}

std::optional<Scalar> Builder::convert(const Json& j, const FieldInfo& f, const Source& src, const std::string& path,
                                       const ClassInfo& cls) {
  auto wrong = [&](const std::string& want) -> std::optional<Scalar> {
    field_error(src, path, cls, f.name, "expected " + want + ", got " + shown(j));
    return std::nullopt;
  };
  auto number3 = [&](std::size_t from, std::size_t to) {
    if (!j.is_array() || j.size() < from || j.size() > to) return false;
    for (const Json x : j)
      if (!x.is_number()) return false;
    return true;
  };
  switch (f.kind) {
    case ValueKind::Bool:
      if (j.is_boolean()) return Scalar(j.boolean());
      return wrong("true or false");
    case ValueKind::Int:
      if (j.is_number_integer()) {
        const std::int64_t v = j.integer();
        if (j.is_number_unsigned() || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
          return wrong("an int in range");
        return Scalar(static_cast<int>(v));
      }
      return wrong("an int (a whole number)");
    case ValueKind::Float:
      if (j.is_number()) return Scalar(j.f());
      return wrong("a number");
    case ValueKind::String:
      if (j.is_string()) return Scalar(j.str());
      return wrong("a string");
    case ValueKind::Vec3:
      if (number3(3, 3)) return Scalar(Vec3(j[0].f(), j[1].f(), j[2].f()));
      return wrong("[x, y, z]");
    case ValueKind::Color:
      if (number3(3, 4))
        return Scalar(
            Color{j[0].f(), j[1].f(), j[2].f(), j.size() == 4 ? j[3].f() : 1.0f});
      return wrong("[r, g, b] or [r, g, b, a]");
    case ValueKind::Object:
    case ValueKind::Component: {
      if (j.is_null()) return Scalar(std::monostate{});
      if (!j.is_string()) return wrong("a path string or null");
      std::string why;
      GameObject* o = resolve(j.str(), src, why);
      if (!o) {
        field_error(src, path, cls, f.name, why);
        return std::nullopt;
      }
      if (f.kind == ValueKind::Object) return Scalar(Ref<GameObject>(o));
      Behaviour* b = f.pick ? f.pick(*o) : nullptr;
      if (!b) {
        const ClassInfo* want = m_registry.find(f.ref_type);
        field_error(src, path, cls, f.name,
                    "'" + j.str() + "' has no " + (want ? want->name : std::string("such")) +
                        " component");
        return std::nullopt;
      }
      return Scalar(Ref<Behaviour>(b));
    }
    case ValueKind::Event:
      if (auto e = convert_event(j, f, src, path, cls)) return Scalar(std::move(*e));
      return std::nullopt;
  }
  return wrong("a value");
}

void Builder::assign_fields() {
  for (const Pending& p : m_pending) {
    const ClassInfo& cls = *p.desc->cls;
    const std::string path = p.object->path();
    for (const FieldDesc& fd : p.desc->fields) {
      const FieldInfo& f = *fd.info;
      Value value;
      if (f.array) {
        if (!fd.value.is_array()) {
          field_error(*fd.src, path, cls, f.name, "expected a list, got " + shown(fd.value));
          continue;
        }
        bool ok = true;
        for (const Json e : fd.value) {
          if (auto s = convert(e, f, *fd.src, path, cls)) value.many.push_back(std::move(*s));
          else ok = false;
        }
        if (!ok) continue;
      } else if (auto s = convert(fd.value, f, *fd.src, path, cls)) {
        value.one = std::move(*s);
      } else {
        continue;
      }
      if (f.check) {
        if (const std::string why = f.check(value); !why.empty()) {
          field_error(*fd.src, path, cls, f.name, why);
          continue;
        }
      }
      try {
        f.set(p.component, value);
      } catch (const std::exception& e) {
        field_error(*fd.src, path, cls, f.name, e.what());
      }
    }
  }
}

void Builder::build(std::string_view scene, std::vector<std::unique_ptr<GameObject>>& roots) {
  Source* src = m_sources.emplace_back(std::make_unique<Source>()).get();
  const std::string name(scene);
  src->file = (m_dir / "scenes" / (name + ".json")).string();
  src->label = src->file;
  if (!safe_name(name)) {
    m_errors.push_back("'" + name + "' is not a scene name");
    return;
  }
  Parsed file = read_json(src->file);
  if (!file.json) {
    m_errors.push_back(file.missing ? src->file + ": no such scene file for scene '" + name + "'" : file.error);
    return;
  }
  const Json j = *file.json;
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    error(*src, "", "a scene file holds {\"objects\": [...]}");
    return;
  }
  for (const auto& [key, value] : j.items())
    if (key != "objects") error(*src, "", "unknown key '" + key + "'");

  std::vector<ObjectDesc> descs;
  for (const Json o : j["objects"]) {
    ObjectDesc d;
    if (expand(o, src, "", d)) descs.push_back(std::move(d));
  }
  m_bases.assign(static_cast<std::size_t>(m_next_base), nullptr);

  std::vector<std::unique_ptr<GameObject>> built;
  built.reserve(descs.size());
  for (const ObjectDesc& d : descs) built.push_back(construct(d));
  m_roots = &built;
  assign_fields();
  m_roots = nullptr;
  m_pending.clear();
  if (!m_errors.empty()) return;
  for (auto& r : built) roots.push_back(std::move(r));
}

}  // namespace

SceneFiles::SceneFiles(fs::path content_dir, const Registry& registry)
    : m_dir(std::move(content_dir)), m_registry(registry) {}

std::vector<std::string> SceneFiles::read_build_list(std::vector<std::string>& errors) const {
  const fs::path path = m_dir / "build_list.json";
  const std::string file = path.string();
  try {
    Parsed p = read_json(path);
    if (!p.json) {
      errors.push_back(p.missing ? file + ": no build list" : p.error);
      return {};
    }
    const Json j = *p.json;
    if (!j.is_array()) {
      errors.push_back(file + ": the build list is a list of scene names, not " + shown(j));
      return {};
    }
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> seen;
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_string() || !safe_name(j[i].str())) {
        errors.push_back(file + ": entry " + std::to_string(i) + ": " + shown(j[i]) + " is not a scene name");
        ok = false;
        continue;
      }
      const std::string& name = j[i].str();
      if (auto [it, fresh] = seen.emplace(name, i); !fresh) {
        errors.push_back(file + ": entry " + std::to_string(i) + ": scene '" + name + "' is already entry " +
                         std::to_string(it->second));
        ok = false;
        continue;
      }
      names.push_back(name);
    }
    if (!ok) return {};
    return names;
  } catch (const std::exception& e) {
    errors.push_back(file + ": " + e.what());
    return {};
  }
}

void SceneFiles::build(std::string_view scene, std::vector<std::unique_ptr<GameObject>>& roots,
                       std::vector<std::string>& errors) {
  roots.clear();
  // The builder judges success by its own errors, not by whatever the caller had collected before.
  std::vector<std::string> mine;
  try {
    Builder builder(m_dir, m_registry, mine);
    builder.build(scene, roots);
  } catch (const std::exception& e) {
    roots.clear();
    mine.push_back((m_dir / "scenes" / (std::string(scene) + ".json")).string() + ": " + e.what());
  } catch (...) {
    roots.clear();
    mine.push_back((m_dir / "scenes" / (std::string(scene) + ".json")).string() + ": unexpected failure");
  }
  if (!mine.empty()) roots.clear();
  errors.insert(errors.end(), mine.begin(), mine.end());
}

std::vector<std::string> SceneFiles::check_all() {
  std::vector<std::string> errors;
  const std::vector<std::string> names = read_build_list(errors);
  for (const std::string& name : names) {
    std::vector<std::unique_ptr<GameObject>> roots;
    build(name, roots, errors);
  }
  return errors;
}

}  // namespace lp
