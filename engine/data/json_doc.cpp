/*
 * Turns JSON text into the flat arrays of a JsonDoc and writes values back as short text.
 * nlohmann's SAX parser drives the builder: each value becomes a node in reading order, so a
 * container comes before its contents, but its list of children is stored only when it closes. A
 * handler that returns false stops the parse. Nesting beyond the limit is refused by the builder
 * itself, so its position is found by a second walk over the text.
 */
#include "engine/data/json_doc.hpp"

#include <cstddef>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

namespace lp {

// The limit is soft: it is tested between steps, so the text can end somewhat past it, and shown()
// relies on that excess to notice a cut.
void Json::write(std::string& out, std::size_t limit) const {
  if (!m_doc || out.size() > limit) return;
  const JsonDoc::Node& n = node();
  auto quoted = [&out, limit](const std::string& s) {
    out += '"';
    for (char c : s) {
      if (out.size() > limit) break;
      if (c == '"' || c == '\\') out += '\\';
      if (static_cast<unsigned char>(c) < 0x20) {
        // Control characters, line breaks among them, become spaces, so a quoted string stays on
        // one line but is not reproduced exactly.
        out += ' ';
        continue;
      }
      out += c;
    }
    out += '"';
  };
  switch (n.type) {
    case JsonDoc::Type::Null:
      out += "null";
      break;
    case JsonDoc::Type::Bool:
      out += n.boolean ? "true" : "false";
      break;
    case JsonDoc::Type::Int:
      out += std::to_string(n.integer);
      break;
    case JsonDoc::Type::Uint:
      out += std::to_string(n.uinteger);
      break;
    case JsonDoc::Type::Float:
      // The spelling from the file, so 1.50 comes out as 1.50 and not as a reformatted double.
      out += m_doc->texts[n.text];
      break;
    case JsonDoc::Type::String:
      quoted(m_doc->texts[n.text]);
      break;
    case JsonDoc::Type::Array:
    case JsonDoc::Type::Object:
      out += n.type == JsonDoc::Type::Array ? '[' : '{';
      for (std::size_t i = 0; i < n.count; ++i) {
        if (i) out += ',';
        if (n.type == JsonDoc::Type::Object) {
          quoted(key(i));
          out += ':';
        }
        (*this)[i].write(out, limit);
        if (out.size() > limit) break;  // only the start is ever shown
      }
      // Runs after a cut as well, so each container still open adds its closing bracket beyond the
      // limit.
      out += n.type == JsonDoc::Type::Array ? ']' : '}';
      break;
  }
}

namespace {

// Fills a JsonDoc from nlohmann's SAX events. Containers collect their entries on one shared stack and move
// them into `links` when they close, so no container allocates on its own.
class DocBuilder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit DocBuilder(JsonDoc& doc) : m_doc(doc) {}

  bool null() override { return add(JsonDoc::Node{}); }
  bool boolean(bool v) override {
    JsonDoc::Node n;
    n.type = JsonDoc::Type::Bool;
    n.boolean = v;
    return add(n);
  }
  bool number_integer(number_integer_t v) override {
    JsonDoc::Node n;
    n.type = JsonDoc::Type::Int;
    n.integer = v;
    return add(n);
  }
  bool number_unsigned(number_unsigned_t v) override {
    JsonDoc::Node n;
    // Small unsigned numbers are plain integers to every reader.
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      n.type = JsonDoc::Type::Int;
      n.integer = static_cast<std::int64_t>(v);
    } else {
      // Above 9223372036854775807 `integer` stays 0, so a reader must test is_number_unsigned()
      // before using it. A small number such as 5 takes the other branch and has both fields set.
      n.type = JsonDoc::Type::Uint;
    }
    n.uinteger = v;
    return add(n);
  }
  bool number_float(number_float_t v, const string_t& written) override {
    JsonDoc::Node n;
    n.type = JsonDoc::Type::Float;
    n.number = v;
    n.text = text(written);
    return add(n);
  }
  bool string(string_t& v) override {
    JsonDoc::Node n;
    n.type = JsonDoc::Type::String;
    n.text = text(std::move(v));
    return add(n);
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(JsonDoc::Type::Object); }
  bool key(string_t& k) override {
    // Held until the next add(), which files the following value under it.
    m_key = text(std::move(k));
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(JsonDoc::Type::Array); }
  bool end_array() override { return close(); }
  // Not called when the builder itself stops the parse; offset and message then keep their
  // defaults, which is why parse_json tests too_deep() first.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    m_error_at = position;
    m_error = e.what();
    return false;
  }

  std::size_t error_at() const { return m_error_at; }
  const std::string& error() const { return m_error; }
  /** The parse stopped at an array or object nested deeper than k_max_json_depth. */
  bool too_deep() const { return m_too_deep; }

 private:
  std::uint32_t text(std::string s) {
    m_doc.texts.push_back(std::move(s));
    return static_cast<std::uint32_t>(m_doc.texts.size() - 1);
  }
  bool add(const JsonDoc::Node& n) {
    const auto index = static_cast<std::uint32_t>(m_doc.nodes.size());
    m_doc.nodes.push_back(n);
    // The root is added while no container is open, so it becomes a node but nobody's entry.
    if (!m_open.empty()) {
      m_entries.push_back(index);
      // Inside an array this index has no meaning; it is pushed so that both stacks, and later
      // `keys` and `links`, stay parallel.
      m_entry_keys.push_back(m_key);
    }
    return true;
  }
  bool open(JsonDoc::Type type) {
    // The stack size is the number of containers around the new one: with a limit of 100, level
    // 100 opens and level 101 is refused before it gets a node.
    if (m_open.size() >= k_max_json_depth) {
      m_too_deep = true;
      return false;
    }
    JsonDoc::Node n;
    n.type = type;
    // Must come before the push to m_open: the container is then filed in its parent, under its
    // own key, and its recorded start in m_entries lies after that entry.
    add(n);
    m_open.push_back({static_cast<std::uint32_t>(m_doc.nodes.size() - 1), m_entries.size()});
    return true;
  }
  bool close() {
    // For [1,[2,3]] the nodes are 0 to 4 in reading order. The inner array closes first: its
    // entries 3 and 4 move to `links` with first 0 and count 2, leaving 1 and 2 on the stack. The
    // outer array then gets first 2 and count 2, and `links` ends as 3, 4, 1, 2.
    const auto [index, from] = m_open.back();
    m_open.pop_back();
    JsonDoc::Node& n = m_doc.nodes[index];
    n.first = static_cast<std::uint32_t>(m_doc.links.size());
    n.count = static_cast<std::uint32_t>(m_entries.size() - from);
    m_doc.links.insert(m_doc.links.end(), m_entries.begin() + static_cast<std::ptrdiff_t>(from), m_entries.end());
    m_doc.keys.insert(m_doc.keys.end(), m_entry_keys.begin() + static_cast<std::ptrdiff_t>(from), m_entry_keys.end());
    m_entries.resize(from);
    m_entry_keys.resize(from);
    return true;
  }

  JsonDoc& m_doc;
  std::uint32_t m_key = 0;
  std::vector<std::uint32_t> m_entries;
  std::vector<std::uint32_t> m_entry_keys;
  // The node index of each open container and where its entries begin in m_entries, innermost
  // last.
  std::vector<std::pair<std::uint32_t, std::size_t>> m_open;
  std::size_t m_error_at = 0;
  std::string m_error;
  bool m_too_deep = false;
};

// The offset of the first '[' or '{' that opens level `depth + 1`: nlohmann does not say where it was when
// the builder refused the level, so the text is walked again, minding strings.
std::size_t opening_deeper_than(const std::string& text, std::size_t depth) {
  std::size_t level = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Steps over the escaped character, so that \" does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With depth 2, the text [[[ gives 2, the index of the third bracket.
      if (++level > depth) return i;
    } else if (c == ']' || c == '}') {
      if (level > 0) --level;
    }
  }
  return text.size();
}

}  // namespace

// On failure `doc` keeps what was read up to that point, so the caller has to discard it.
JsonParseResult parse_json(const std::string& text, JsonDoc& doc) {
  DocBuilder sax(doc);
  // Large files: about one node per six bytes in practice.
  doc.nodes.reserve(text.size() / 6);
  doc.texts.reserve(text.size() / 12);
  JsonParseResult result;
  result.ok = nlohmann::json::sax_parse(text, &sax) && !doc.nodes.empty();
  if (sax.too_deep()) {
    // An offset just past the bracket, as nlohmann gives the last character it read.
    result.error_at = opening_deeper_than(text, k_max_json_depth) + 1;
    result.error = "arrays and objects nested more than " + std::to_string(k_max_json_depth) + " levels deep";
  } else if (!result.ok) {
    result.error_at = sax.error_at();
    result.error = sax.error();
  }
  return result;
}

}  // namespace lp
