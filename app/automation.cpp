#include "app/automation.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/value.hpp"
#include "engine/core/settings.hpp"
#include "engine/core/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/log.hpp"

namespace liftpark_app {

// ---- words and values ----

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool in_quote = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_quote) {
      if (c == '"') {
        in_quote = false;
      } else if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        word += line[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else if (c == '#' && !in_word) {
      break;
    } else if (c == '"') {
      in_quote = true;
      in_word = true;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_quote) throw ScriptSyntaxError("unterminated quote");
  if (in_word) words.push_back(std::move(word));
  return words;
}

std::optional<double> parse_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

namespace {

// The numbers of a value that is nothing but numbers ("3", "1 2 3", "1, 2, 3"); nullopt otherwise.
std::optional<std::vector<double>> numbers_of(std::string_view text) {
  std::vector<double> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',') ++end;
    if (end == i) break;
    auto n = parse_number(text.substr(i, end - i));
    if (!n) return std::nullopt;
    out.push_back(*n);
    i = end;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

// A word as it would be written in a script: quoted when it is empty or holds blanks, quotes or a '#'.
std::string script_word(std::string_view word) {
  const bool plain = !word.empty() && word.find_first_of(" \t\"#\\") == std::string_view::npos;
  if (plain) return std::string(word);
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string joined(const std::vector<std::string>& words, std::size_t from = 0, std::size_t to = std::string::npos) {
  std::string out;
  for (std::size_t i = from; i < std::min(to, words.size()); ++i) {
    if (!out.empty()) out += ' ';
    out += script_word(words[i]);
  }
  return out;
}

std::optional<bool> parse_bool(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

std::optional<long> parse_whole(std::string_view text) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string format_vec(const lp::Vec3& v) {
  return format_number(v.x) + " " + format_number(v.y) + " " + format_number(v.z);
}

std::string object_text(const lp::GameObject* o) { return o ? o->path() : "null"; }

std::string scalar_text(const lp::Scalar& s) {
  struct Visit {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return format_number(f); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const lp::Vec3& v) const { return format_vec(v); }
    std::string operator()(const lp::Color& c) const {
      return format_number(c.r) + " " + format_number(c.g) + " " + format_number(c.b) + " " + format_number(c.a);
    }
    std::string operator()(const lp::Ref<lp::GameObject>& r) const { return object_text(r.get()); }
    std::string operator()(const lp::Ref<lp::Behaviour>& r) const {
      return r.get() ? r.get()->game_object().path() : "null";
    }
    std::string operator()(const lp::Event& e) const {
      std::string out;
      for (const auto& b : e.bindings) {
        if (!out.empty()) out += ", ";
        out += object_text(b.target.get()) + ":" + (b.cls ? b.cls->name : "?") + "." +
               (b.method ? b.method->name : "?");
        if (!b.argument.empty()) out += "(" + b.argument + ")";
      }
      return out;
    }
  };
  return std::visit(Visit{}, s);
}

/** "Class.field" or "Class.field[3]" as a script writes it. */
struct Member {
  std::string cls;
  std::string name;
  std::optional<std::size_t> index;
};

Member parse_member(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
    throw ScriptSyntaxError("'" + std::string(text) + "' is not CLASS.NAME");
  Member m{std::string(text.substr(0, dot)), std::string(text.substr(dot + 1)), std::nullopt};
  if (const std::size_t open = m.name.find('['); open != std::string::npos) {
    const auto index = m.name.back() == ']' ? parse_whole(std::string_view(m.name).substr(open + 1, m.name.size() - open - 2))
                                            : std::nullopt;
    if (!index || *index < 0 || open == 0) throw ScriptSyntaxError("'" + std::string(text) + "' has a bad [index]");
    m.index = static_cast<std::size_t>(*index);
    m.name.resize(open);
  }
  return m;
}

std::string member_text(const Member& m) {
  return m.cls + "." + m.name + (m.index ? "[" + std::to_string(*m.index) + "]" : "");
}

// The scalar a member names inside a field's value: the element for "[i]", the value itself otherwise.
const lp::Scalar& pick(const lp::Value& v, const lp::FieldInfo& f, const Member& m) {
  if (!m.index) return v.one;
  if (!f.array) throw ScriptFailure("field '" + m.cls + "." + m.name + "' is not an array");
  if (*m.index >= v.many.size())
    throw ScriptFailure(fmt::format("{}: index {} is past the end (the array has {} elements)", member_text(m),
                                    *m.index, v.many.size()));
  return v.many[*m.index];
}

std::string value_text(const lp::Value& v, const lp::FieldInfo& f, const Member& m) {
  if (f.array && !m.index) {
    std::string out;
    for (const auto& s : v.many) out += (out.empty() ? "" : ", ") + scalar_text(s);
    return out;
  }
  return scalar_text(pick(v, f, m));
}

void check_args(const std::vector<std::string>& args, std::size_t least, std::size_t most, const char* usage) {
  if (args.size() < least || args.size() > most) throw ScriptSyntaxError(std::string("usage: ") + usage);
}

void check_bool(std::string_view word) {
  if (!parse_bool(word)) throw ScriptSyntaxError("'" + std::string(word) + "' is not true or false");
}

double check_number(std::string_view word) {
  auto n = parse_number(word);
  if (!n) throw ScriptSyntaxError("'" + std::string(word) + "' is not a number");
  return *n;
}

const char* k_pref_types = "int|float|string";

void check_pref_type(std::string_view type) {
  if (type != "int" && type != "float" && type != "string")
    throw ScriptSyntaxError("'" + std::string(type) + "' is not a preference type (" + k_pref_types + ")");
}

}  // namespace

std::string format_number(float value) {
  if (value == 0) value = 0;  // no "-0"
  return fmt::format("{}", value);
}

bool values_equal(std::string_view actual, std::string_view expected) {
  auto a = numbers_of(actual);
  auto e = numbers_of(expected);
  if (a && e && a->size() == e->size()) {
    for (std::size_t i = 0; i < a->size(); ++i) {
      const double x = (*a)[i], y = (*e)[i];
      if (!near(x, y, 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}))) return false;
    }
    return true;
  }
  return actual == expected;
}

bool values_near(std::string_view actual, std::string_view expected, double tolerance) {
  auto a = numbers_of(actual);
  auto e = numbers_of(expected);
  if (!a || !e || a->size() != e->size()) return false;
  for (std::size_t i = 0; i < a->size(); ++i)
    if (!near((*a)[i], (*e)[i], tolerance)) return false;
  return true;
}

namespace {
// An expectation that does not hold: its message is complete and is printed as it is.
class ExpectationFailed final : public ScriptFailure {
 public:
  using ScriptFailure::ScriptFailure;
};
}  // namespace

// ---- the scene source watch ----

// Forwards to the app's scene source and remembers how each build went, so that `load` can report the
// errors of a scene that did not load instead of waiting for it.
class Automation::WatchedSource final : public lp::SceneSource {
 public:
  explicit WatchedSource(lp::SceneSource* inner) : m_inner(inner) {}
  void build(std::string_view scene, std::vector<std::unique_ptr<lp::GameObject>>& roots,
             std::vector<std::string>& errors) override {
    if (m_inner) m_inner->build(scene, roots, errors);
    m_builds.push_back({std::string(scene), errors});
  }
  struct Build {
    std::string scene;
    std::vector<std::string> errors;
  };
  const std::vector<Build>& builds() const { return m_builds; }
  lp::SceneSource* inner() const { return m_inner; }

 private:
  lp::SceneSource* m_inner;
  std::vector<Build> m_builds;
};

// ---- the runner ----

Automation::Automation(lp::Engine& engine, std::ostream& out, std::ostream& err)
    : m_engine(engine), m_out(out), m_err(err),
      m_source(std::make_unique<WatchedSource>(engine.scenes().source())) {
  m_engine.scenes().set_source(m_source.get());
  add_builtin_commands();
  add_builtin_queries();
}

Automation::~Automation() {
  if (m_engine.scenes().source() == m_source.get()) m_engine.scenes().set_source(m_source->inner());
}

void Automation::add_query(std::string words, std::size_t arg_count, QueryFn fn) {
  m_queries[std::move(words)] = Query{arg_count, std::move(fn)};
}

void Automation::add_command(std::string name, CheckFn check, CommandFn run) {
  m_commands[std::move(name)] = Command{std::move(check), std::move(run)};
}

const Automation::Query* Automation::find_query(const std::vector<std::string>& words, std::size_t at,
                                                std::size_t& name_words) const {
  if (at + 1 < words.size()) {
    auto it = m_queries.find(words[at] + " " + words[at + 1]);
    if (it != m_queries.end()) {
      name_words = 2;
      return &it->second;
    }
  }
  if (at < words.size()) {
    auto it = m_queries.find(words[at]);
    if (it != m_queries.end()) {
      name_words = 1;
      return &it->second;
    }
  }
  return nullptr;
}

void Automation::check_query(const std::vector<std::string>& words) const {
  std::size_t name_words = 0;
  const Query* q = find_query(words, 0, name_words);
  if (!q) throw ScriptSyntaxError(words.empty() ? "a query is missing" : "unknown query '" + words[0] + "'");
  if (words.size() != name_words + q->arg_count)
    throw ScriptSyntaxError(fmt::format("query '{}' takes {} word{}", joined(words, 0, name_words), q->arg_count,
                                        q->arg_count == 1 ? "" : "s"));
}

void Automation::check_expect(const std::vector<std::string>& args) const {
  std::size_t name_words = 0;
  const Query* q = find_query(args, 0, name_words);
  if (!q) throw ScriptSyntaxError(args.empty() ? "usage: expect QUERY VALUE" : "unknown query '" + args[0] + "'");
  const std::size_t tail = name_words + q->arg_count;
  if (args.size() <= tail)
    throw ScriptSyntaxError(fmt::format("expect {}: the expected value is missing (the query takes {} word{})",
                                        joined(args, 0, name_words), q->arg_count, q->arg_count == 1 ? "" : "s"));
  const std::size_t rest = args.size() - tail;
  const std::string& op = args[tail];
  if (rest == 1) return;
  if (rest == 3 && op == "~") {
    if (!numbers_of(args[tail + 1]))
      throw ScriptSyntaxError("'" + args[tail + 1] + "' is not a number or a list of numbers");
    if (check_number(args[tail + 2]) < 0) throw ScriptSyntaxError("a tolerance cannot be negative");
    return;
  }
  if (rest == 2 && (op == ">" || op == "<")) {
    check_number(args[tail + 1]);
    return;
  }
  throw ScriptSyntaxError("usage: expect QUERY VALUE | QUERY ~ VALUE TOLERANCE | QUERY > VALUE | QUERY < VALUE");
}

Script Automation::parse(std::string_view file, std::string_view text) const {
  Script script;
  script.file = std::string(file);
  int number = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    try {
      std::vector<std::string> words = split_words(raw);
      if (words.empty()) continue;
      auto it = m_commands.find(words[0]);
      if (it == m_commands.end()) throw ScriptSyntaxError("unknown command '" + words[0] + "'");
      if (it->second.check) it->second.check(std::vector<std::string>(words.begin() + 1, words.end()));
      script.lines.push_back({number, std::string(raw), std::move(words)});
    } catch (const ScriptSyntaxError& e) {
      throw ScriptSyntaxError(fmt::format("{}:{}: {}", file, number, e.what()));
    }
    if (end == text.size()) break;
  }
  return script;
}

int Automation::run(const Script& script) {
  int expectations = 0;
  for (const ScriptLine& line : script.lines) {
    try {
      run_line(line);
      if (line.words[0] == "expect") ++expectations;
    } catch (const ScriptSyntaxError& e) {
      m_err << script.file << ':' << line.number << ": " << e.what() << '\n';
      return 2;
    } catch (const ScriptFailure& e) {
      m_err << script.file << ':' << line.number << ": " << e.what() << '\n';
      return 1;
    } catch (const std::exception& e) {
      m_err << script.file << ':' << line.number << ": " << joined(line.words) << ": " << e.what() << '\n';
      return 1;
    }
  }
  m_out << script.file << ": " << expectations << " expectation" << (expectations == 1 ? "" : "s") << " held\n";
  m_out.flush();
  return 0;
}

int Automation::run_text(std::string_view file, std::string_view text) {
  Script script;
  try {
    script = parse(file, text);
  } catch (const ScriptSyntaxError& e) {
    m_err << e.what() << '\n';
    return 2;
  }
  return run(script);
}

int Automation::run_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    m_err << file.string() << ": cannot read the script\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  return run_text(file.string(), text.str());
}

void Automation::run_line(const ScriptLine& line) {
  const Command& command = m_commands.at(line.words[0]);
  const std::vector<std::string> args(line.words.begin() + 1, line.words.end());
  try {
    command.run(*this, args);
  } catch (const ExpectationFailed&) {
    throw;
  } catch (const ScriptFailure& e) {
    throw ScriptFailure(joined(line.words) + ": " + e.what());
  } catch (const ScriptSyntaxError& e) {
    throw ScriptSyntaxError(joined(line.words) + ": " + e.what());
  } catch (const lp::RegistryError& e) {
    throw ScriptFailure(joined(line.words) + ": " + e.what());
  }
}

std::string Automation::query(const std::vector<std::string>& words) {
  check_query(words);
  std::size_t name_words = 0;
  const Query* q = find_query(words, 0, name_words);
  try {
    return q->fn(*this, std::vector<std::string>(words.begin() + static_cast<long>(name_words), words.end()));
  } catch (const lp::RegistryError& e) {
    throw ScriptFailure(e.what());
  } catch (const lp::MissingReference& e) {
    throw ScriptFailure(e.what());
  }
}

void Automation::run_frames(long count) {
  for (long i = 0; i < count; ++i) {
    if (m_frame) m_frame(m_delta);
    else m_engine.frame(m_delta);
  }
}

// ---- objects ----

lp::GameObject* Automation::find_object(std::string_view ref) {
  if (ref.rfind("tag:", 0) == 0) return m_engine.find_with_tag(ref.substr(4));
  if (!ref.empty() && ref.front() == '@') {
    const std::string_view body = ref.substr(1);
    const std::size_t colon = body.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
      throw ScriptSyntaxError("'" + std::string(ref) + "' is not @OBJ:CLASS.FIELD");
    const std::string_view holder_ref = body.substr(0, colon);
    const Member m = parse_member(body.substr(colon + 1));
    lp::GameObject* holder = find_object(holder_ref);
    if (!holder) return nullptr;
    lp::Behaviour& b = component(*holder, holder_ref, m.cls);
    const lp::FieldInfo& f = class_info(m.cls).field(m.name);
    if (f.kind != lp::ValueKind::Object && f.kind != lp::ValueKind::Component)
      throw ScriptFailure("field '" + m.cls + "." + m.name + "' holds a " + lp::kind_name(f.kind) +
                          ", not an object or component reference");
    if (f.array && !m.index) throw ScriptFailure("field '" + m.cls + "." + m.name + "' is an array: name an element with [i]");
    const lp::Value v = f.get(&b);
    const lp::Scalar& s = pick(v, f, m);
    if (const auto* o = std::get_if<lp::Ref<lp::GameObject>>(&s)) return o->get();
    if (const auto* c = std::get_if<lp::Ref<lp::Behaviour>>(&s)) return c->get() ? &c->get()->game_object() : nullptr;
    return nullptr;
  }
  const std::size_t slash = ref.find('/');
  const std::string_view first = ref.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : ref.substr(slash + 1);
  if (first.empty()) return nullptr;
  bool root_named = false;
  for (const auto& r : m_engine.roots()) {
    if (r->name() != first || r->destroy_pending()) continue;
    root_named = true;
    if (rest.empty()) return r.get();
    if (lp::GameObject* hit = r->find_child(rest)) return hit;
  }
  if (root_named) return nullptr;
  // No root of that name: the first object of that name anywhere, so that scripts need not spell out
  // the whole way down to an object whose name is unique.
  lp::GameObject* found = nullptr;
  m_engine.for_each_object([&](lp::GameObject& o) {
    if (o.name() != first || o.destroy_pending()) return true;
    found = rest.empty() ? &o : o.find_child(rest);
    return found == nullptr;
  });
  return found;
}

lp::GameObject& Automation::object(std::string_view ref) {
  if (lp::GameObject* o = find_object(ref)) return *o;
  if (!ref.empty() && ref.front() == '@') throw ScriptFailure("'" + std::string(ref) + "' is null or missing");
  if (ref.rfind("tag:", 0) == 0) throw ScriptFailure("no active object is tagged '" + std::string(ref.substr(4)) + "'");
  throw ScriptFailure("no object '" + std::string(ref) + "'");
}

const lp::ClassInfo& Automation::class_info(std::string_view name) const {
  if (const lp::ClassInfo* c = lp::Registry::global().find(name)) return *c;
  throw ScriptFailure("no class named '" + std::string(name) + "' is registered");
}

lp::Behaviour& Automation::component(lp::GameObject& object, std::string_view ref, std::string_view cls) {
  if (lp::Behaviour* b = object.get_component(class_info(cls))) return *b;
  throw ScriptFailure("'" + std::string(ref) + "' (" + object.path() + ") has no " + std::string(cls) + " component");
}

// ---- commands ----

namespace {

// A field value from the text a script gives, read by the field's kind.
lp::Scalar parse_field_value(Automation& a, const lp::FieldInfo& f, const Member& m, const std::string& text) {
  auto bad = [&](const char* what) {
    return ScriptFailure("'" + text + "' is not " + what + " (field " + member_text(m) + " is a " +
                         lp::kind_name(f.kind) + ")");
  };
  switch (f.kind) {
    case lp::ValueKind::Bool:
      if (auto b = parse_bool(text)) return *b;
      throw bad("true or false");
    case lp::ValueKind::Int: {
      auto n = parse_whole(text);
      if (!n || *n < INT32_MIN || *n > INT32_MAX) throw bad("a whole number");
      return static_cast<int>(*n);
    }
    case lp::ValueKind::Float:
      if (auto n = parse_number(text)) return static_cast<float>(*n);
      throw bad("a number");
    case lp::ValueKind::String: return text;
    case lp::ValueKind::Vec3: {
      auto n = numbers_of(text);
      if (!n || n->size() != 3) throw bad("\"x y z\"");
      return lp::Vec3((*n)[0], (*n)[1], (*n)[2]);
    }
    case lp::ValueKind::Color: {
      auto n = numbers_of(text);
      if (!n || (n->size() != 3 && n->size() != 4)) throw bad("\"r g b a\"");
      return lp::Color{static_cast<float>((*n)[0]), static_cast<float>((*n)[1]), static_cast<float>((*n)[2]),
                       n->size() == 4 ? static_cast<float>((*n)[3]) : 1.0f};
    }
    case lp::ValueKind::Object:
      if (text == "null") return lp::Ref<lp::GameObject>();
      return lp::Ref<lp::GameObject>(&a.object(text));
    case lp::ValueKind::Component: {
      if (text == "null") return lp::Ref<lp::Behaviour>();
      lp::GameObject& o = a.object(text);
      lp::Behaviour* b = f.pick ? f.pick(o) : nullptr;
      if (!b) throw ScriptFailure("'" + text + "' has no component of the kind field " + member_text(m) + " holds");
      return lp::Ref<lp::Behaviour>(b);
    }
    case lp::ValueKind::Event: throw ScriptFailure("field " + member_text(m) + " is an event; scripts cannot set it");
  }
  throw bad("a value");
}

void assign(Automation& a, const lp::FieldInfo& f, lp::Behaviour* target, const Member& m, const std::string& text) {
  lp::Value v = f.get(target);
  lp::Scalar s = parse_field_value(a, f, m, text);
  if (m.index) {
    if (!f.array) throw ScriptFailure("field " + m.cls + "." + m.name + " is not an array");
    if (*m.index < v.many.size()) {
      v.many[*m.index] = std::move(s);
    } else if (*m.index == v.many.size()) {
      v.many.push_back(std::move(s));
    } else {
      throw ScriptFailure(fmt::format("{}: index {} is past the end (the array has {} elements)", member_text(m),
                                      *m.index, v.many.size()));
    }
  } else {
    if (f.array) throw ScriptFailure("field " + m.cls + "." + m.name + " is an array: set one element with [i]");
    v.one = std::move(s);
  }
  f.set(target, v);
}

}  // namespace

void Automation::do_load(std::string_view scene) {
  lp::SceneManager& scenes = m_engine.scenes();
  const auto& list = scenes.build_list();
  std::string name(scene);
  if (auto index = parse_whole(scene)) {
    if (*index < 0 || *index >= static_cast<long>(list.size()))
      throw ScriptFailure(fmt::format("scene index {} is not in the build list (0 to {})", *index,
                                      static_cast<long>(list.size()) - 1));
    name = list[static_cast<std::size_t>(*index)];
  } else if (scenes.build_index_of(name) < 0) {
    throw ScriptFailure("scene '" + name + "' is not in the build list");
  }
  const std::size_t builds_before = m_source->builds().size();
  scenes.load(name);
  constexpr int k_frames = 5;
  bool built = false;
  for (int i = 0; i < k_frames; ++i) {
    run_frames(1);
    const auto& builds = m_source->builds();
    for (std::size_t b = builds_before; b < builds.size(); ++b) {
      if (builds[b].scene != name) continue;
      if (!builds[b].errors.empty())
        throw ScriptFailure(fmt::format("scene '{}' did not load ({} error{}): {}", name, builds[b].errors.size(),
                                        builds[b].errors.size() == 1 ? "" : "s", builds[b].errors.front()));
      built = true;
    }
    if (built && !scenes.load_pending() && scenes.current_name() == name) return;
  }
  throw ScriptFailure(fmt::format("scene '{}' did not become current within {} frames (the current scene is '{}')",
                                  name, k_frames, scenes.current_name()));
}

void Automation::do_expect(const std::vector<std::string>& args) {
  std::size_t name_words = 0;
  const Query* q = find_query(args, 0, name_words);
  const std::size_t tail = name_words + q->arg_count;
  const std::vector<std::string> query_words(args.begin(), args.begin() + static_cast<long>(tail));
  const std::string actual = query(query_words);
  const std::string& op = args[tail];
  bool held = false;
  if (args.size() - tail == 1) {
    held = values_equal(actual, args[tail]);
  } else if (op == "~") {
    held = values_near(actual, args[tail + 1], *parse_number(args[tail + 2]));
  } else {
    const auto n = parse_number(actual);
    const double limit = *parse_number(args[tail + 1]);
    held = n && (op == ">" ? *n > limit : *n < limit);
  }
  if (!held) throw ExpectationFailed("expectation failed: expect " + joined(args) + "; actual: " + script_word(actual));
}

void Automation::add_builtin_commands() {
  add_command(
      "load", [](const auto& a) { check_args(a, 1, 1, "load SCENE"); },
      [](Automation& self, const auto& a) { self.do_load(a[0]); });
  add_command(
      "frame",
      [](const auto& a) {
        check_args(a, 0, 1, "frame [N]");
        if (!a.empty() && (!parse_whole(a[0]) || *parse_whole(a[0]) < 0))
          throw ScriptSyntaxError("'" + a[0] + "' is not a frame count");
      },
      [](Automation& self, const auto& a) { self.run_frames(a.empty() ? 1 : *parse_whole(a[0])); });
  add_command(
      "dt",
      [](const auto& a) {
        check_args(a, 1, 1, "dt SECONDS");
        if (check_number(a[0]) <= 0) throw ScriptSyntaxError("a frame delta must be above 0");
      },
      [](Automation& self, const auto& a) { self.m_delta = *parse_number(a[0]); });
  add_command(
      "run",
      [](const auto& a) {
        check_args(a, 1, 1, "run SECONDS");
        if (check_number(a[0]) < 0) throw ScriptSyntaxError("cannot run for negative time");
      },
      [](Automation& self, const auto& a) {
        const double seconds = *parse_number(a[0]);
        // Counted in frames, not by adding deltas, so that "run 1" at 1/60 is exactly 60 frames.
        const long frames = static_cast<long>(std::ceil(seconds / self.m_delta - 1e-6));
        self.run_frames(frames);
      });
  add_command(
      "call",
      [](const auto& a) {
        check_args(a, 2, 3, "call OBJ CLASS.METHOD [ARG]");
        if (parse_member(a[1]).index) throw ScriptSyntaxError("a method has no [index]");
      },
      [](Automation& self, const auto& a) {
        lp::GameObject& o = self.object(a[0]);
        const Member m = parse_member(a[1]);
        const lp::ClassInfo& cls = self.class_info(m.cls);
        lp::Behaviour& b = self.component(o, a[0], m.cls);
        const lp::MethodInfo& method = cls.method(m.name);
        const lp::Scalar arg = lp::parse_argument(method.arg, a.size() > 2 ? a[2] : "");
        if (!self.engine().call_method(b, method, arg))
          throw ScriptFailure("the call failed: " + lp::log::last());
      });
  add_command(
      "key",
      [](const auto& a) {
        check_args(a, 2, 2, "key down|up|tap KEY");
        if (a[0] != "down" && a[0] != "up" && a[0] != "tap")
          throw ScriptSyntaxError("'" + a[0] + "' is not down, up or tap");
        if (!lp::key_from_name(a[1])) throw ScriptSyntaxError("unknown key '" + a[1] + "'");
      },
      [](Automation& self, const auto& a) {
        const lp::Key key = *lp::key_from_name(a[1]);
        lp::Input& input = self.engine().input();
        if (a[0] == "tap") {
          input.queue_key(key, true, 0);
          input.queue_key(key, false, 1);
        } else {
          input.queue_key(key, a[0] == "down", 0);
        }
      });
  add_command(
      "contact",
      [](const auto& a) {
        check_args(a, 3, 3, "contact trigger|collision OBJ OTHER");
        if (a[0] != "trigger" && a[0] != "collision") throw ScriptSyntaxError("'" + a[0] + "' is not trigger or collision");
      },
      [](Automation& self, const auto& a) {
        const auto kind = a[0] == "trigger" ? lp::ContactKind::Trigger : lp::ContactKind::Collision;
        // The physics world's own dispatch: both objects and the objects that carry their bodies hear it.
        lp::PhysicsWorld::raise_begin(kind, self.object(a[1]), self.object(a[2]));
      });
  add_command(
      "teleport",
      [](const auto& a) {
        check_args(a, 2, 2, "teleport OBJ \"x y z\"");
        auto n = numbers_of(a[1]);
        if (!n || n->size() != 3) throw ScriptSyntaxError("'" + a[1] + "' is not a position \"x y z\"");
      },
      [](Automation& self, const auto& a) {
        const auto n = *numbers_of(a[1]);
        lp::teleport(self.object(a[0]), lp::Vec3(n[0], n[1], n[2]));
      });
  add_command(
      "activate",
      [](const auto& a) {
        check_args(a, 2, 2, "activate OBJ true|false");
        check_bool(a[1]);
      },
      [](Automation& self, const auto& a) { self.object(a[0]).set_active(*parse_bool(a[1])); });
  add_command(
      "enable",
      [](const auto& a) {
        check_args(a, 3, 3, "enable OBJ CLASS true|false");
        check_bool(a[2]);
      },
      [](Automation& self, const auto& a) {
        self.component(self.object(a[0]), a[0], a[1]).set_enabled(*parse_bool(a[2]));
      });
  add_command(
      "set",
      [](const auto& a) {
        check_args(a, 3, 3, "set OBJ CLASS.FIELD VALUE | set static CLASS.FIELD VALUE");
        parse_member(a[1]);
      },
      [](Automation& self, const auto& a) {
        const Member m = parse_member(a[1]);
        const lp::ClassInfo& cls = self.class_info(m.cls);
        if (a[0] == "static") {
          assign(self, cls.static_field(m.name), nullptr, m, a[2]);
        } else {
          lp::Behaviour& b = self.component(self.object(a[0]), a[0], m.cls);
          assign(self, cls.field(m.name), &b, m, a[2]);
        }
      });
  add_command(
      "pref",
      [](const auto& a) {
        if (a.empty()) throw ScriptSyntaxError("usage: pref set KEY TYPE VALUE | pref delete KEY | pref clear");
        if (a[0] == "set") {
          check_args(a, 4, 4, "pref set KEY int|float|string VALUE");
          check_pref_type(a[2]);
          if (a[2] == "int" && !parse_whole(a[3])) throw ScriptSyntaxError("'" + a[3] + "' is not a whole number");
          if (a[2] == "float") check_number(a[3]);
        } else if (a[0] == "delete") {
          check_args(a, 2, 2, "pref delete KEY");
        } else if (a[0] == "clear") {
          check_args(a, 1, 1, "pref clear");
        } else {
          throw ScriptSyntaxError("'" + a[0] + "' is not set, delete or clear");
        }
      },
      [](Automation& self, const auto& a) {
        lp::Settings& s = self.engine().settings();
        if (a[0] == "set") {
          if (a[2] == "int") s.set_int(a[1], static_cast<int>(*parse_whole(a[3])));
          else if (a[2] == "float") s.set_float(a[1], static_cast<float>(*parse_number(a[3])));
          else s.set_string(a[1], a[3]);
        } else if (a[0] == "delete") {
          s.delete_key(a[1]);
        } else {
          s.delete_all();
        }
      });
  add_command(
      "mark", [](const auto& a) { check_args(a, 1, 1, "mark OBJ"); },
      [](Automation& self, const auto& a) {
        lp::GameObject& o = self.object(a[0]);
        std::erase_if(self.m_marks, [&](const Mark& m) { return !m.object || m.object.get() == &o; });
        self.m_marks.push_back({lp::Ref<lp::GameObject>(&o), o.transform().position()});
      });
  add_command(
      "print", [this](const auto& a) { check_query(a); },
      [](Automation& self, const auto& a) {
        self.out() << joined(a) << " = " << self.query(a) << '\n';
        self.out().flush();
      });
  add_command(
      "expect", [this](const auto& a) { check_expect(a); },
      [](Automation& self, const auto& a) { self.do_expect(a); });
}

// ---- queries ----

void Automation::add_builtin_queries() {
  auto yes_no = [](bool b) { return std::string(b ? "true" : "false"); };
  add_query("active", 1, [=](Automation& s, const auto& a) { return yes_no(s.object(a[0]).active_in_hierarchy()); });
  add_query("activeSelf", 1, [=](Automation& s, const auto& a) { return yes_no(s.object(a[0]).active_self()); });
  add_query("exists", 1, [=](Automation& s, const auto& a) { return yes_no(s.find_object(a[0]) != nullptr); });
  add_query("path", 1, [](Automation& s, const auto& a) { return s.object(a[0]).path(); });
  add_query("tag", 1, [](Automation& s, const auto& a) { return s.object(a[0]).tag(); });
  add_query("enabled", 2, [=](Automation& s, const auto& a) {
    return yes_no(s.component(s.object(a[0]), a[0], a[1]).enabled());
  });
  add_query("field", 2, [](Automation& s, const auto& a) {
    const Member m = parse_member(a[1]);
    const lp::FieldInfo& f = s.class_info(m.cls).field(m.name);
    lp::Behaviour& b = s.component(s.object(a[0]), a[0], m.cls);
    return value_text(f.get(&b), f, m);
  });
  add_query("length", 2, [](Automation& s, const auto& a) {
    const Member m = parse_member(a[1]);
    const lp::FieldInfo& f = s.class_info(m.cls).field(m.name);
    if (!f.array) throw ScriptFailure("field " + member_text(m) + " is not an array");
    lp::Behaviour& b = s.component(s.object(a[0]), a[0], m.cls);
    return std::to_string(f.get(&b).many.size());
  });
  add_query("static", 1, [](Automation& s, const auto& a) {
    const Member m = parse_member(a[0]);
    const lp::FieldInfo& f = s.class_info(m.cls).static_field(m.name);
    return value_text(f.get(nullptr), f, m);
  });
  add_query("pref", 2, [](Automation& s, const auto& a) {
    check_pref_type(a[1]);
    const lp::Settings& settings = s.engine().settings();
    const auto type = settings.type_of(a[0]);
    if (!type) return std::string("none");
    const auto want = a[1] == "int" ? lp::Settings::Type::Int
                      : a[1] == "float" ? lp::Settings::Type::Float : lp::Settings::Type::String;
    if (*type != want) {
      const char* stored = *type == lp::Settings::Type::Int ? "int" : *type == lp::Settings::Type::Float ? "float" : "string";
      return std::string("none (stored as ") + stored + ")";
    }
    if (want == lp::Settings::Type::Int) return std::to_string(settings.get_int(a[0]));
    if (want == lp::Settings::Type::Float) return format_number(settings.get_float(a[0]));
    return settings.get_string(a[0]);
  });
  add_query("timescale", 0, [](Automation& s, const auto&) {
    return format_number(static_cast<float>(s.engine().clock().time_scale()));
  });
  add_query("scene", 0, [](Automation& s, const auto&) { return s.engine().scenes().current_name(); });
  add_query("sceneindex", 0, [](Automation& s, const auto&) {
    return std::to_string(s.engine().scenes().current_index());
  });
  add_query("text", 1, [](Automation& s, const auto& a) {
    lp::GameObject& o = s.object(a[0]);
    for (const auto& c : o.components()) {
      const lp::ClassInfo* cls = c->class_info();
      const lp::FieldInfo* f = cls ? cls->find_field("text") : nullptr;
      if (f && f->kind == lp::ValueKind::String && !f->array && !c->destroy_pending())
        return scalar_text(f->get(c.get()).one);
    }
    throw ScriptFailure("'" + a[0] + "' has no component with a text field");
  });
  add_query("position", 1, [](Automation& s, const auto& a) { return format_vec(s.object(a[0]).transform().position()); });
  add_query("rotation", 1, [](Automation& s, const auto& a) {
    return format_vec(s.object(a[0]).transform().euler_angles());
  });
  add_query("distance", 2, [](Automation& s, const auto& a) {
    const lp::Vec3 p = s.object(a[0]).transform().position();
    return format_number(glm::length(p - s.object(a[1]).transform().position()));
  });
  add_query("moved", 1, [](Automation& s, const auto& a) {
    lp::GameObject& o = s.object(a[0]);
    for (const Mark& m : s.m_marks)
      if (m.object.get() == &o) return format_number(glm::length(o.transform().position() - m.position));
    throw ScriptFailure("'" + a[0] + "' was not marked (mark OBJ first)");
  });
  add_query("log count", 1, [](Automation&, const auto& a) { return std::to_string(lp::log::count_containing(a[0])); });
  add_query("log last", 0, [](Automation&, const auto&) { return lp::log::last(); });
  add_query("frame", 0, [](Automation& s, const auto&) { return std::to_string(s.engine().clock().frame_count()); });
  add_query("time", 0, [](Automation& s, const auto&) {
    return format_number(static_cast<float>(s.engine().clock().time()));
  });
  add_query("unscaledtime", 0, [](Automation& s, const auto&) {
    return format_number(static_cast<float>(s.engine().clock().unscaled_time()));
  });
  add_query("routines", 2, [](Automation& s, const auto& a) {
    return std::to_string(s.component(s.object(a[0]), a[0], a[1]).routine_count());
  });
  add_query("invoking", 2, [=](Automation& s, const auto& a) {
    return yes_no(s.component(s.object(a[0]), a[0], a[1]).is_invoking());
  });
}

}  // namespace liftpark_app
