/*
 * Turns script text into checked lines and plays them against the engine, stopping at the first
 * line that fails. Commands and queries live in two maps filled at construction. parse looks each
 * command up and runs its check before a line is kept, and run then hands the lines to run_line,
 * which calls the command and puts the failing line's words into its errors. Queries go through
 * query, which do_expect also uses to get the actual value. Object references are resolved by
 * find_object, which calls itself for references that start with '@'. Game time moves in
 * run_frames, which do_load uses to let a load finish.
 */
#include "app/automation.hpp"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "app/platform_commands.hpp"
#include "app/scene_loads.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object_path.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"

namespace liftpark_app {

namespace {
// An expectation that does not hold: its message is complete and is printed as it is.
class ExpectationFailed final : public ScriptFailure {
 public:
  using ScriptFailure::ScriptFailure;
};
}  // namespace

// ---- the runner ----

Automation::Automation(lp::Engine& engine, std::ostream& out, std::ostream& err)
    : m_engine(engine), m_out(out), m_err(err), m_loads(std::make_unique<SceneLoads>(engine.scenes())) {
  // Registration assigns into the maps, so a platform command added here takes the place of a
  // built-in one with the same name.
  add_builtin_commands();
  add_builtin_queries();
  add_platform_commands(*this);
}

// Defined here because the header merely declares SceneLoads, and the unique_ptr needs the
// complete type to destroy it.
Automation::~Automation() = default;

// The key must have its words joined by single spaces, since find_query builds its candidates that
// way. A name longer than k_max_query_words would be stored but not found.
void Automation::add_query(std::string words, std::size_t arg_count, QueryFn fn) {
  m_queries[std::move(words)] = Query{arg_count, std::move(fn)};
}

void Automation::add_command(std::string name, CheckFn check, CommandFn run) {
  m_commands[std::move(name)] = Command{std::move(check), std::move(run)};
}

// Sets name_words when a query is found and leaves it untouched otherwise. With no words left at
// `at`, n starts at 0 and the result is null, so callers may pass an empty list.
const Automation::Query* Automation::find_query(const std::vector<std::string>& words, std::size_t at,
                                                std::size_t& name_words) const {
  // The longest name first: "link launched last" before "link last" before "link".
  for (std::size_t n = std::min<std::size_t>(k_max_query_words, words.size() - std::min(at, words.size())); n > 0;
       --n) {
    std::string name = words[at];
    for (std::size_t i = 1; i < n; ++i) name += " " + words[at + i];
    if (auto it = m_queries.find(name); it != m_queries.end()) {
      name_words = n;
      return &it->second;
    }
  }
  return nullptr;
}

void Automation::check_query(const std::vector<std::string>& words) const {
  std::size_t name_words = 0;
  const Query* q = find_query(words, 0, name_words);
  if (!q) throw ScriptSyntaxError(words.empty() ? "a query is missing" : "unknown query '" + words[0] + "'");
  // The count must match exactly: a two-word name that takes one word needs three words in all.
  if (words.size() != name_words + q->arg_count)
    throw ScriptSyntaxError(fmt::format("query '{}' takes {} word{}", joined(words, 0, name_words), q->arg_count,
                                        q->arg_count == 1 ? "" : "s"));
}

void Automation::check_expect(const std::vector<std::string>& args) const {
  std::size_t name_words = 0;
  const Query* q = find_query(args, 0, name_words);
  if (!q) throw ScriptSyntaxError(args.empty() ? "usage: expect QUERY VALUE" : "unknown query '" + args[0] + "'");
  // Index of the first word after the query and its arguments. For a two-word name taking one word
  // it is 3, so args[3] is either the expected value or the operator.
  const std::size_t tail = name_words + q->arg_count;
  if (args.size() <= tail)
    throw ScriptSyntaxError(fmt::format("expect {}: the expected value is missing (the query takes {} word{})",
                                        joined(args, 0, name_words), q->arg_count, q->arg_count == 1 ? "" : "s"));
  const std::size_t rest = args.size() - tail;
  const std::string& op = args[tail];
  // A single remaining word is a plain value to compare with, even when it is '>' or '~'.
  if (rest == 1) return;
  if (rest == 3 && op == "~") {
    // The value may be a list of numbers here, while the tolerance is one number. do_expect
    // dereferences the parsed tolerance without a test of its own, so it has to be checked here.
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
  // Uses <= so that empty text, or text ending in a newline, still gets a last empty pass. For
  // "a\n" the second pass starts at 2, finds no words, and leaves `at` at 3, which ends the loop.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(at, end - at);
    // Moved on before the try block, because the `continue` for a line without words skips the
    // rest of the body and would otherwise loop on that line.
    at = end + 1;
    ++number;
    // Lets scripts with CRLF line ends parse like those with LF; run_file reads in binary, so the
    // '\r' does arrive here.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    try {
      std::vector<std::string> words = split_words(raw);
      if (words.empty()) continue;
      for (const std::string& word : words) check_reference_depth(word);
      auto it = m_commands.find(words[0]);
      if (it == m_commands.end()) throw ScriptSyntaxError("unknown command '" + words[0] + "'");
      if (it->second.check) it->second.check(std::vector<std::string>(words.begin() + 1, words.end()));
      // The line is copied out of `text`, as the Script may outlive the view it was parsed from.
      // The words are moved last, after the lookup and the check have used them.
      script.lines.push_back({number, std::string(raw), std::move(words)});
    } catch (const ScriptSyntaxError& e) {
      // The file and line go into the message here, so run_text prints it unchanged.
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
      // Counted after run_line returns, so a failed expectation is not included.
      if (line.words[0] == "expect") ++expectations;
    } catch (const ScriptSyntaxError& e) {
      m_err << script.file << ':' << line.number << ": " << e.what() << '\n';
      return 2;
    } catch (const ScriptFailure& e) {
      m_err << script.file << ':' << line.number << ": " << e.what() << '\n';
      return 1;
    } catch (const std::exception& e) {
      // Exceptions of other types pass through run_line unchanged, so the line's words are added
      // here; the two handlers above print messages that already have their context.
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
  const lp::Settings& settings = m_engine.settings();
  // The counter is compared before and after the command, so failures from earlier lines are not
  // blamed on this one. If 2 were recorded before and 3 after, this line had one.
  const std::uint64_t failures = settings.write_failures();
  try {
    command.run(*this, args);
  } catch (const ExpectationFailed&) {
    // Must come before the ScriptFailure handler: ExpectationFailed derives from it and would
    // otherwise get the line's words a second time.
    throw;
  } catch (const ScriptFailure& e) {
    throw ScriptFailure(joined(line.words) + ": " + e.what());
  } catch (const ScriptSyntaxError& e) {
    throw ScriptSyntaxError(joined(line.words) + ": " + e.what());
  } catch (const lp::RegistryError& e) {
    throw ScriptFailure(joined(line.words) + ": " + e.what());
  }
  // Progress that did not reach the disk fails the run, or the script would pass while the progress is lost.
  if (const std::uint64_t failed = settings.write_failures() - failures; failed > 0) {
    const lp::Settings::WriteFailure& last = *settings.last_write_failure();
    throw ScriptFailure(fmt::format("{}: could not {} in {}: {}{}", joined(line.words), last.what(),
                                    settings.file().string(), last.reason,
                                    failed > 1 ? fmt::format(" ({} changes failed)", failed) : ""));
  }
}

std::string Automation::query(const std::vector<std::string>& words) {
  // Throws on an unknown name or a wrong word count, which is why the pointer below is used
  // without a null test.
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
    // Looked up on each pass, as is the delta, so a change made during a frame applies from the
    // next one.
    if (m_frame)
      m_frame(m_delta);
    else
      m_engine.frame(m_delta);
  }
}

// ---- objects ----

lp::GameObject* Automation::find_object(std::string_view ref) {
  check_reference_depth(ref);  // each '@' is one call deeper
  if (ref.rfind("tag:", 0) == 0) return m_engine.find_with_tag(ref.substr(4));
  if (!ref.empty() && ref.front() == '@') {
    const std::string_view body = ref.substr(1);
    // Splits at the last colon, so the holder may itself contain colons. "@@A:B.c:D.e" gives the
    // holder "@A:B.c" and the member "D.e"; the holder is resolved first, by the recursive call
    // below.
    const std::size_t colon = body.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
      throw ScriptSyntaxError("'" + std::string(ref) + "' is not @OBJ:CLASS.FIELD");
    const std::string_view holder_ref = body.substr(0, colon);
    const Member m = parse_member(body.substr(colon + 1));
    lp::GameObject* holder = find_object(holder_ref);
    // A null link in the middle of a chain makes the whole reference null, while a missing
    // component or a field of the wrong kind throws.
    if (!holder) return nullptr;
    lp::Behaviour& b = component(*holder, holder_ref, m.cls);
    const lp::FieldInfo& f = class_info(m.cls).field(m.name);
    if (f.kind != lp::ValueKind::Object && f.kind != lp::ValueKind::Component)
      throw ScriptFailure("field '" + m.cls + "." + m.name + "' holds a " + lp::kind_name(f.kind) +
                          ", not an object or component reference");
    if (f.array && !m.index)
      throw ScriptFailure("field '" + m.cls + "." + m.name + "' is an array: name an element with [i]");
    // Held in a named local so that a reference into it stays valid while `s` is examined.
    const lp::Value v = f.get(&b);
    const lp::Scalar& s = pick(v, f, m);
    if (const auto* o = std::get_if<lp::Ref<lp::GameObject>>(&s)) return o->get();
    // A component reference stands for the object the component sits on.
    if (const auto* c = std::get_if<lp::Ref<lp::Behaviour>>(&s)) return c->get() ? &c->get()->game_object() : nullptr;
    return nullptr;
  }
  // A root of that name first; failing that, any object of that name, so that scripts need not spell out
  // the whole way down to an object whose name is unique. Inactive objects count: scripts look at hidden
  // panels too.
  return lp::find_path(m_engine.roots(), ref, {.active_only = false, .start = lp::PathStart::RootThenAnywhere});
}

lp::GameObject& Automation::object(std::string_view ref) {
  // The messages below follow the same three forms of reference that find_object tells apart.
  if (lp::GameObject* o = find_object(ref)) return *o;
  if (!ref.empty() && ref.front() == '@') throw ScriptFailure("'" + std::string(ref) + "' is null or missing");
  if (ref.rfind("tag:", 0) == 0) throw ScriptFailure("no active object is tagged '" + std::string(ref.substr(4)) + "'");
  throw ScriptFailure("no object '" + std::string(ref) + "'");
}

const lp::ClassInfo& Automation::class_info(std::string_view name) const {
  if (const lp::ClassInfo* c = lp::Registry::global().find(name)) return *c;
  throw ScriptFailure("no class named '" + std::string(name) + "' is registered");
}

// `ref` serves the message alone: it shows what the script wrote next to the object's real path.
lp::Behaviour& Automation::component(lp::GameObject& object, std::string_view ref, std::string_view cls) {
  if (lp::Behaviour* b = object.get_component(class_info(cls))) return *b;
  throw ScriptFailure("'" + std::string(ref) + "' (" + object.path() + ") has no " + std::string(cls) + " component");
}

void Automation::do_load(std::string_view scene) {
  lp::SceneManager& scenes = m_engine.scenes();
  const auto& list = scenes.build_list();
  std::string name(scene);
  // A whole number is taken as a build index before names are tried. With four scenes "3" is the
  // last one, and "4" fails with the range 0 to 3.
  if (auto index = parse_whole(scene)) {
    if (*index < 0 || *index >= static_cast<long>(list.size()))
      throw ScriptFailure(
          fmt::format("scene index {} is not in the build list (0 to {})", *index, static_cast<long>(list.size()) - 1));
    name = list[static_cast<std::size_t>(*index)];
  } else if (scenes.build_index_of(name) < 0) {
    throw ScriptFailure("scene '" + name + "' is not in the build list");
  }
  // Taken before the load is requested and passed to last_of, so that an earlier load of the same
  // scene is not mistaken for this one.
  const std::size_t before = m_loads->count();
  scenes.load(name);
  run_frames(1);  // the load completes at the end of the frame
  const SceneLoads::Outcome* outcome = m_loads->last_of(name, before);
  if (!outcome) {
    throw ScriptFailure(
        fmt::format("scene '{}' did not become current: another load took its place (the current scene is '{}')", name,
                    scenes.current_name()));
  }
  if (!outcome->loaded()) throw ScriptFailure(fmt::format("scene '{}' did not load {}", name, outcome->errors_text()));
  // The script goes on in this scene: one that moves on as soon as it is made would pull it away.
  if (scenes.load_pending())
    throw ScriptFailure(fmt::format("scene '{}' loaded, but another load was asked for as it did", name));
}

// Needs args of a shape check_expect accepts: the query pointer, the limit and the tolerance are
// dereferenced untested.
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
    // An actual value that is not a number fails the expectation instead of raising a syntax
    // error. Both comparisons are strict: an actual 3 satisfies neither "> 3" nor "< 3".
    held = n && (op == ">" ? *n > limit : *n < limit);
  }
  if (!held) throw ExpectationFailed("expectation failed: expect " + joined(args) + "; actual: " + script_word(actual));
}

}  // namespace liftpark_app
