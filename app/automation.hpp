#pragma once
// The automation runner: plays a script of commands and expectations against the headless game, one line
// at a time, driving the engine's clock with exact frame deltas. The language is written down in
// docs/automation.md.
//
// Exit codes of a script run: 0 every expectation held; 1 a line failed (an expectation, a command that
// could not be carried out, or a stored setting that did not reach the disk during the line); 2 the script
// cannot be read, has a syntax error or an unknown command. The whole script is parsed before its first
// line runs, so a syntax error runs nothing.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/script_words.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace lp {
class Behaviour;
class Engine;
class GameObject;
struct ClassInfo;
struct FieldInfo;
}  // namespace lp

namespace liftpark_app {

class SceneLoads;

/** One parsed line of a script. */
struct ScriptLine {
  int number = 0;
  std::string text;                // the line as written, for messages
  std::vector<std::string> words;  // words[0] is the command
};

struct Script {
  std::string file;  // as given, for messages
  std::vector<ScriptLine> lines;
};

class Automation {
 public:
  /** The words after the query's name; the function returns the value as text or throws ScriptFailure. */
  using QueryFn = std::function<std::string(Automation&, const std::vector<std::string>& args)>;
  /** A command's words after its name; throws ScriptFailure when it cannot be carried out. */
  using CommandFn = std::function<void(Automation&, const std::vector<std::string>& args)>;
  /** Checks a command's words at parse time; throws ScriptSyntaxError when they cannot be right. */
  using CheckFn = std::function<void(const std::vector<std::string>& args)>;

  /**
   * A runner for `engine`, printing `print` lines to `out` and failures to `err`. While it lives it hears
   * the engine's scene events, so that `load` can tell a scene that failed to load from one that did.
   */
  Automation(lp::Engine& engine, std::ostream& out, std::ostream& err);
  ~Automation();
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  /** The most words a query's name may have. */
  static constexpr std::size_t k_max_query_words = 3;
  /** Adds a query of one to three words (`"log count"`) taking `arg_count` words; replaces one of that name. */
  void add_query(std::string words, std::size_t arg_count, QueryFn fn);
  /** Adds a command; `check` (optional) validates its words when the script is parsed. */
  void add_command(std::string name, CheckFn check, CommandFn run);

  /** Parses a whole script; throws ScriptSyntaxError whose message starts with "FILE:LINE: ". */
  Script parse(std::string_view file, std::string_view text) const;
  /** Runs a parsed script and returns its exit code (0, 1, or 2 for a line that turns out malformed). */
  int run(const Script& script);
  /** Reads, parses and runs a script file; returns the exit code (0, 1 or 2). */
  int run_file(const std::filesystem::path& file);
  /** Parses and runs script text; returns the exit code (0, 1 or 2). */
  int run_text(std::string_view file, std::string_view text);

  /** Evaluates a query given as words (name and arguments); throws ScriptFailure or ScriptSyntaxError. */
  std::string query(const std::vector<std::string>& words);

  // ---- for commands and queries ----
  lp::Engine& engine() { return m_engine; }
  std::ostream& out() { return m_out; }
  /** The object a script names (see docs/automation.md); null when there is none or a reference is null.
   *  A reference through an unknown class or field throws ScriptFailure. */
  lp::GameObject* find_object(std::string_view ref);
  /** Like find_object, but a missing object throws ScriptFailure naming `ref`. */
  lp::GameObject& object(std::string_view ref);
  /** A registered class by name; throws ScriptFailure when unknown. */
  const lp::ClassInfo& class_info(std::string_view name) const;
  /** The first component of class `cls` on `object`; throws ScriptFailure when there is none. */
  lp::Behaviour& component(lp::GameObject& object, std::string_view ref, std::string_view cls);
  /** Runs `count` frames of the current delta. */
  void run_frames(long count);
  /** How one frame of `dt` runs; by default engine.frame(dt). A script in a window also draws each frame. */
  void set_frame_function(std::function<void(double dt)> frame) { m_frame = std::move(frame); }
  double delta() const { return m_delta; }

 private:
  struct Query {
    std::size_t arg_count = 0;
    QueryFn fn;
  };
  struct Command {
    CheckFn check;
    CommandFn run;
  };

  /** The query named by `words` at `at`: the longest name first; null when unknown. */
  const Query* find_query(const std::vector<std::string>& words, std::size_t at, std::size_t& name_words) const;
  void check_expect(const std::vector<std::string>& args) const;
  void check_query(const std::vector<std::string>& words) const;
  void run_line(const ScriptLine& line);
  void do_load(std::string_view scene);
  void do_expect(const std::vector<std::string>& args);
  void add_builtin_commands();
  void add_builtin_queries();

  lp::Engine& m_engine;
  std::ostream& m_out;
  std::ostream& m_err;
  std::unique_ptr<SceneLoads> m_loads;
  std::map<std::string, Query, std::less<>> m_queries;
  std::map<std::string, Command, std::less<>> m_commands;
  double m_delta = 1.0 / 60.0;
  std::function<void(double)> m_frame;
  struct Mark {
    lp::Ref<lp::GameObject> object;
    lp::Vec3 position;
    lp::Vec3 forward;  // the way it faced, for `advanced`
  };
  std::vector<Mark> m_marks;
};

}  // namespace liftpark_app
