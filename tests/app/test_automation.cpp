/*
 * Tests the script runner from the bottom up: splitting a line into words, comparing and
 * formatting values, then whole scripts run against a small engine world without physics. The
 * Runner fixture builds objects whose Counter components refer to one another, feeds script text
 * through run() and checks the returned code, the two output streams and the state left in the
 * world. A code of 0 means that every line passed, 1 that a line failed as it ran and 2 that a
 * line was a mistake in the script. Mistakes that can be seen by reading are expected to stop a
 * script before its first line runs.
 */
#include "app/automation.hpp"

#include <cmath>
#include <functional>
#include <sstream>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/settings.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/log.hpp"
#include "engine/setup/engine_setup.hpp"
#include "tests/support/test_behaviours.hpp"

using liftpark_app::Automation;
using liftpark_app::ScriptSyntaxError;

namespace {

// ---- words ----

struct WordsCase {
  // The line as a script file would hold it. The C++ string literal adds one layer of backslashes
  // that is gone by the time the splitter sees the text.
  const char* line;
  std::vector<std::string> words;
};

TEST(ScriptWords, SplitLikeAShell) {
  // Quotes join text and do not end a word: a""b is the single word ab, and a quoted name inside a
  // reference stays part of that reference. A pair of quotes on its own still makes an empty word,
  // which lets a script expect an empty value. A # starts a comment only at the start of a word,
  // so a#b stays whole, and a trailing carriage return counts as white space.
  const WordsCase cases[] = {
      {"load MainMenu", {"load", "MainMenu"}},
      {"  frame   3  ", {"frame", "3"}},
      {"expect text \"Main Camera\" \"Well parked!\"", {"expect", "text", "Main Camera", "Well parked!"}},
      {"print field @\"Main Camera\":PanelsHandler_ZR61.success",
       {"print", "field", "@Main Camera:PanelsHandler_ZR61.success"}},
      {"expect scene \"\"", {"expect", "scene", ""}},
      {"a\"\"b", {"ab"}},
      {"\"\"", {""}},
      {"# the whole line", {}},
      {"frame 3 # three frames", {"frame", "3"}},
      {"expect log count \"a # b\"", {"expect", "log", "count", "a # b"}},
      {"key tap a#b", {"key", "tap", "a#b"}},
      {"set A B.c \"say \\\"hi\\\" \\\\ done\"", {"set", "A", "B.c", "say \"hi\" \\ done"}},
      {"tab\tseparated\r", {"tab", "separated"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(liftpark_app::split_words(c.line), c.words) << c.line;
}

TEST(ScriptWords, UnterminatedQuoteIsASyntaxError) {
  // In the last line the only quote after the opening one is escaped, so it is text and the string
  // is still open at the end.
  for (const char* line : {"print text \"Main Camera", "\"", "a\"b", "x \"\\\""})
    EXPECT_THROW(liftpark_app::split_words(line), ScriptSyntaxError) << line;
}

// ---- comparisons ----

struct CompareCase {
  const char* actual;
  const char* expected;
  bool equal;
};

TEST(ScriptValues, NumbersCompareAsNumbersEverythingElseAsText) {
  // Two values compare as numbers only if both read as numbers, so 40 equals 4e1 but "3 apples"
  // differs from "3.0 apples". Lists compare element by element, commas count as spaces, and the
  // lengths must agree. A difference in the last digit of a double is forgiven, one of about 1e-8
  // is not. An empty value is not 0, and true is not 1.
  const CompareCase cases[] = {
      {"0", "0.0", true},        {"40", "4e1", true},           {"1e-05", "0.00001", true},
      {"-2", "-2.000", true},    {"0.1", "0.10000001", false},  {"1.0000000000000002", "1", true},
      {"1 2 3", "1.0 2 3.0", true}, {"1, 2, 3", "1 2 3", true}, {"1 2 3", "1 2", false},
      {"Main Camera", "Main Camera", true}, {"abc", "ABC", false}, {"true", "1", false},
      {"", "", true},            {"", "0", false},              {"null", "null", true},
      {"inf", "inf", true},      {"3 apples", "3.0 apples", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(liftpark_app::values_equal(c.actual, c.expected), c.equal) << c.actual << " vs " << c.expected;
}

TEST(ScriptValues, ToleranceAndFormatting) {
  // The tolerance applies to each element. The largest difference here is 0.05, which is within
  // 0.1 but not within the 0.01 of the next line.
  EXPECT_TRUE(liftpark_app::values_near("1 2 3", "1.05 2 2.95", 0.1));
  EXPECT_FALSE(liftpark_app::values_near("1 2 3", "1.05 2 3", 0.01));
  // Nearness is defined for numbers only, so even identical words are not near each other.
  EXPECT_FALSE(liftpark_app::values_near("abc", "abc", 1));
  EXPECT_FALSE(liftpark_app::values_near("1 2", "1 2 3", 1));
  EXPECT_EQ(liftpark_app::format_number(0.5f), "0.5");
  EXPECT_EQ(liftpark_app::format_number(40.0f), "40");
  EXPECT_EQ(liftpark_app::format_number(1e-5f), "1e-05");
  // Formatted as the shortest text for a float, without the digits that widening 0.1f to a double
  // would show.
  EXPECT_EQ(liftpark_app::format_number(0.1f), "0.1");
  // Minus zero loses its sign, so a script does not have to tell two zeros apart.
  EXPECT_EQ(liftpark_app::format_number(-0.0f), "0");
  // parse_number gives an empty result unless the whole text is one finite number: 1.5x is refused
  // and not read as 1.5.
  EXPECT_FALSE(liftpark_app::parse_number("nan"));
  EXPECT_FALSE(liftpark_app::parse_number("1.5x"));
  EXPECT_EQ(liftpark_app::parse_number("+2.5"), 2.5);
}

// ---- the runner on a small world ----

// Asks for scene "One" as soon as it is switched on, or in its first update, as a splash screen moves on.
class MovesOn final : public lp::Behaviour {
 public:
  explicit MovesOn(bool at_once) : m_at_once(at_once) {}
  void on_enable() override {
    // With at_once the request comes while the scene that holds this object is still being loaded.
    if (m_at_once) game_object().engine()->scenes().load("One");
  }
  void on_update() override {
    // Asks again in each update for as long as this object lives. Replacing the scene is what ends
    // it.
    if (!m_at_once) game_object().engine()->scenes().load("One");
  }

 private:
  bool m_at_once;
};

// Scenes of two names; "Bad" fails to build; "Hop" moves on to "One" in its first update, "Jump" as it loads.
class FakeScenes final : public lp::SceneSource {
 public:
  // Reports failure by adding to errors and leaving roots empty. It does not throw.
  void build(std::string_view scene, std::vector<std::unique_ptr<lp::GameObject>>& roots,
             std::vector<std::string>& errors) override {
    if (scene == "Bad") {
      errors.push_back("Bad.json: object 'Gate': unknown class 'Nope'");
      return;
    }
    // The object's name carries the scene's name, so a script can tell from "Marker One" that One
    // was really built.
    roots.push_back(std::make_unique<lp::GameObject>("Marker " + std::string(scene)));
    // One component serves both scenes: the argument is true for Jump and false for Hop.
    if (scene == "Hop" || scene == "Jump") roots.back()->add_component<MovesOn>(scene == "Jump");
  }
};

// The world each runner test starts from. It is rebuilt for each test, so nothing done to these
// objects carries over to the next one.
class Runner : public ::testing::Test {
 public:
  Runner() {
    // The order gives the scene indexes: One is 0, Two is 1 and Bad is 2. No scene is loaded here,
    // so scripts start with an empty scene name and index -1.
    m_engine.scenes().set_build_list({"One", "Two", "Bad"});
    m_engine.scenes().set_source(&m_scenes);
    camera = &m_engine.create_object("Main Camera");
    spare = &m_engine.create_object("Spare");
    canvas = &m_engine.create_object("Canvas");
    lp::GameObject& dialogs = m_engine.create_object("Dialogs", canvas);
    success = &m_engine.create_object("success", &dialogs);
    // Inactive, so that finding it proves the lookup does not skip objects that are switched off.
    success->set_active(false);
    counter = add<lp_test::Counter>(*camera, "Counter");
    spare_counter = add<lp_test::Counter>(*spare, "Counter");
    add<lp_test::Label>(*success, "Label")->text = "Well parked!";
    car = &m_engine.create_object("Car");
    car->set_tag("Player");
    // These references form the chains the lookup tests follow. From the camera, buddy leads to
    // Spare and Spare's target leads to success, while others holds Car at index 0 and success at
    // index 1.
    counter->target = car;
    counter->buddy = spare_counter;
    counter->others = {lp::Ref<lp::GameObject>(car), lp::Ref<lp::GameObject>(success)};
    spare_counter->target = success;
    m_automation = std::make_unique<Automation>(m_engine, m_out, m_err);
  }

  // Adds the component by its registered name. The cast is not checked, so cls must be the name
  // under which T was registered.
  template <class T>
  T* add(lp::GameObject& o, const char* cls) {
    return static_cast<T*>(&o.add_component(lp::Registry::global().get(cls)));
  }

  // Clears the output of the script before, but not the world: fields, marks and the frame count
  // carry on from one run to the next within a test.
  int run(const std::string& text) {
    m_out.str("");
    m_err.str("");
    return m_automation->run_text("test.lps", text);
  }

  // Each line, after a call that would count if it ran, is a syntax error whose message holds the text
  // given, so that nothing of the script runs.
  template <std::size_t N>
  void expect_syntax_errors_after_a_call(const char* const (&cases)[N][2]) {
    for (const auto& c : cases) {
      EXPECT_EQ(run(std::string("call \"Main Camera\" Counter.Add\n") + c[0] + "\n"), 2) << c[0];
      EXPECT_NE(m_err.str().find(c[1]), std::string::npos) << c[0] << ": " << m_err.str();
    }
  }

  // The runner's own scenes, with the test behaviours; nothing here needs physics.
  std::unique_ptr<lp::Engine> m_ready =
      lp::make_engine({.classes = {lp_test::register_test_behaviours}, .physics = false});
  // Bound to the engine m_ready owns, so it has to be declared after it: members are initialised
  // in the order of declaration.
  lp::Engine& m_engine = *m_ready;
  FakeScenes m_scenes;
  std::ostringstream m_out, m_err;
  // Declared after the engine and the streams it is given, so it is destroyed before them.
  std::unique_ptr<Automation> m_automation;
  // These have to be public: the lookup test takes pointers to them, such as &Runner::camera,
  // which would not compile for protected members of a base class.
  lp::GameObject* camera = nullptr;
  lp::GameObject* spare = nullptr;
  lp::GameObject* canvas = nullptr;
  lp::GameObject* success = nullptr;
  lp::GameObject* car = nullptr;
  lp_test::Counter* counter = nullptr;
  lp_test::Counter* spare_counter = nullptr;
};

TEST_F(Runner, NamesObjectsByPathNameTagAndFieldReference) {
  struct Case {
    const char* ref;
    // A pointer to a member and not an object, so the expected object is looked up in the running
    // fixture when the case is checked.
    lp::GameObject* Runner::*want;
  };
  const Case cases[] = {
      {"Main Camera", &Runner::camera},
      {"Canvas/Dialogs/success", &Runner::success},  // inactive, still found
      {"success", &Runner::success},                 // no root of that name: searched everywhere
      {"Dialogs/success", &Runner::success},
      {"tag:Player", &Runner::car},
      {"@Main Camera:Counter.target", &Runner::car},
      {"@Main Camera:Counter.buddy", &Runner::spare},           // a component reference names its object
      {"@Main Camera:Counter.others[1]", &Runner::success},
      {"@@Main Camera:Counter.buddy:Counter.target", &Runner::success},  // through two references
  };
  for (const auto& c : cases) EXPECT_EQ(m_automation->find_object(c.ref), this->*c.want) << c.ref;
  // "Canvas/success" is missing because a path has to name each step, and success sits under
  // Dialogs. A path may start below the root, though, as "Dialogs/success" above does.
  for (const char* missing : {"Nobody", "Canvas/success", "Canvas/Dialogs/nothing", "tag:Nothing",
                              "@Nobody:Counter.target"}) {
    EXPECT_EQ(m_automation->find_object(missing), nullptr) << missing;
  }
  // A reference through a component or field that is not there is a mistake in the script, not a missing object.
  for (const char* wrong : {"@Car:Counter.target", "@Spare:Counter.speed", "@Spare:Counter.nothing", "@Spare:Nope.x",
                            "@Main Camera:Counter.others"}) {
    // Each of these breaks for its own reason: Car has no Counter, speed is not a reference,
    // nothing is not a field, Nope is not a class, and others is a whole array where one element
    // is needed.
    EXPECT_THROW(m_automation->find_object(wrong), std::exception) << wrong;
  }
  // Paths read as the scene files' references do: empty names are skipped, and of siblings that share a
  // name each is tried in turn.
  EXPECT_EQ(m_automation->find_object("/Canvas//Dialogs/success"), success);
  lp::GameObject& pit = m_engine.create_object("Pit");
  m_engine.create_object("Bay", &pit);
  // Only the second Bay holds a Lamp. A lookup that settled for the first sibling of that name
  // would come back empty.
  lp::GameObject& lamp = m_engine.create_object("Lamp", &m_engine.create_object("Bay", &pit));
  EXPECT_EQ(m_automation->find_object("Pit/Bay/Lamp"), &lamp);
  EXPECT_EQ(m_automation->find_object("Bay/Lamp"), &lamp);

  // The field is still there but refers to nothing, so the lookup gives null where a wrong field
  // name would throw. In a script the object then simply does not exist.
  counter->target = nullptr;
  EXPECT_EQ(m_automation->find_object("@Main Camera:Counter.target"), nullptr);
  EXPECT_EQ(run("expect exists @\"Main Camera\":Counter.target false\n"
                "expect exists Spare true\n"),
            0)
      << m_err.str();
}

// A word that names Spare through `depth` references of Spare's own Counter.target.
std::string nested_reference(std::size_t depth) {
  // Each @ at the front is matched by one field at the back: depth 2 gives
  // "@@Spare:Counter.target:Counter.target".
  std::string word(depth, '@');
  word += "Spare";
  for (std::size_t i = 0; i < depth; ++i) word += ":Counter.target";
  return word;
}

TEST_F(Runner, FieldReferencesNestOnlySoDeep) {
  // Pointing Spare at itself makes a reference of any depth resolve, so the depth limit is the
  // only thing that can refuse one.
  spare_counter->target = spare;
  EXPECT_EQ(m_automation->find_object(nested_reference(liftpark_app::k_max_reference_depth)), spare);
  EXPECT_EQ(run("expect path " + nested_reference(liftpark_app::k_max_reference_depth) + " Spare\n"), 0) << m_err.str();
  // Past the limit, up to a depth that overflowed the runner's stack: a syntax error naming the line, before
  // anything runs, and a message that does not quote the whole word.
  for (const std::size_t depth : {liftpark_app::k_max_reference_depth + 1, std::size_t{100'000}}) {
    const std::string word = nested_reference(depth);
    EXPECT_EQ(run("call \"Main Camera\" Counter.Add\nexpect exists " + word + " true\n"), 2) << depth;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the file and the line.
    EXPECT_EQ(m_err.str().rfind("test.lps:2: ", 0), 0u) << m_err.str().substr(0, 200);
    EXPECT_NE(m_err.str().find(fmt::format("nests field references {} deep", depth)), std::string::npos)
        << m_err.str().substr(0, 200);
    // At a depth of 100000 the word has 100000 + 5 + 15 * 100000 = 1600005 characters, so a
    // message that quoted it could not stay this short.
    EXPECT_LT(m_err.str().size(), 200u);
    // A direct call refuses the word as well, so the limit does not depend on a script having been
    // read first.
    EXPECT_THROW(m_automation->find_object(word), ScriptSyntaxError) << depth;
  }
  EXPECT_EQ(counter->count, 0);
}

TEST_F(Runner, SetsAndReadsFieldsOfEveryKind) {
  struct Case {
    const char* member;
    const char* value;
    const char* reads;
  };
  // The rows run in order on the same world. A tint given as three numbers reads back with a
  // fourth of 1, a component reference is set and read by the name of its object, and null clears
  // a reference. Setting items[0] works on the empty array because an index equal to the length
  // appends.
  const Case cases[] = {
      {"Counter.count", "5", "5"},
      {"Counter.speed", "2.25", "2.25"},
      {"Counter.flag", "true", "true"},
      {"Counter.label", "\"two words\"", "two words"},
      {"Counter.label", "\"\"", ""},
      {"Counter.offset", "\"1 2.5 -3\"", "1 2.5 -3"},
      {"Counter.tint", "\"0 1 0\"", "0 1 0 1"},
      {"Counter.target", "Spare", "Spare"},
      {"Counter.target", "null", "null"},
      {"Counter.buddy", "\"Main Camera\"", "Main Camera"},
      {"Counter.items[0]", "4", "4"},
      {"Counter.others[1]", "Car", "Car"},
  };
  for (const auto& c : cases) {
    // The reading is put in quotes because it may hold spaces or be empty, and either would change
    // the number of words in the line.
    const std::string script = std::string("set \"Main Camera\" ") + c.member + " " + c.value + "\n" +
                               "expect field \"Main Camera\" " + c.member + " \"" + c.reads + "\"\n";
    EXPECT_EQ(run(script), 0) << script << m_err.str();
  }
  // The table left items as {4}, so indexes 1 and 2 each append one element. Read without an
  // index, the array comes back joined by commas.
  EXPECT_EQ(run("set \"Main Camera\" Counter.items[1] 7\n"
                "set \"Main Camera\" Counter.items[2] 8\n"
                "expect field \"Main Camera\" Counter.items \"4, 7, 8\"\n"
                "expect length \"Main Camera\" Counter.items 3\n"),
            0)
      << m_err.str();
  // Looks at the vector itself, so the result does not rest on the runner reading back its own
  // writes.
  EXPECT_EQ(counter->items, (std::vector<int>{4, 7, 8}));
}

TEST_F(Runner, WrongValuesFailNamingTheField) {
  // These lines are well formed. Whether a class, a field or an object exists and which kind a
  // field holds is found out only when the line runs, so the code is 1. Index 7 on an empty array
  // is past the one place where a new element may go.
  const char* cases[][2] = {
      {"set \"Main Camera\" Counter.count 2.5", "field Counter.count is a int"},
      {"set \"Main Camera\" Counter.flag yes", "'yes' is not true or false"},
      {"set \"Main Camera\" Counter.offset \"1 2\"", "field Counter.offset is a vector"},
      {"set \"Main Camera\" Counter.target Nobody", "no object 'Nobody'"},
      {"set \"Main Camera\" Counter.buddy Car", "'Car' has no component of the kind field Counter.buddy holds"},
      {"set \"Main Camera\" Counter.items[7] 1", "index 7 is past the end (the array has 0 elements)"},
      {"set \"Main Camera\" Counter.items 1", "is an array"},
      {"set \"Main Camera\" Counter.nothing 1", "class 'Counter' has no field 'nothing'"},
      {"set \"Main Camera\" Nope.count 1", "no class named 'Nope'"},
      {"set Car Counter.count 1", "has no Counter component"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(std::string(c[0]) + "\n"), 1) << c[0];
    EXPECT_NE(m_err.str().find("test.lps:1: "), std::string::npos) << m_err.str();
    EXPECT_NE(m_err.str().find(c[1]), std::string::npos) << m_err.str();
  }
}

TEST_F(Runner, CallsMethodsWithEachArgumentKind) {
  // Arguments are written as text and converted to what the method takes. The count is 1 from Add
  // plus 10 from AddAmount, and the call through buddy lands on Spare's own counter, which ends at
  // 1.
  EXPECT_EQ(run("call \"Main Camera\" Counter.Add\n"
                "call \"Main Camera\" Counter.AddAmount 10\n"
                "call \"Main Camera\" Counter.Scale 0.5\n"
                "call \"Main Camera\" Counter.SetFlag true\n"
                "call \"Main Camera\" Counter.SetLabel \"new label\"\n"
                "expect field \"Main Camera\" Counter.count 11\n"
                "expect field \"Main Camera\" Counter.speed 0.5\n"
                "expect field \"Main Camera\" Counter.flag true\n"
                "expect field \"Main Camera\" Counter.label \"new label\"\n"
                "call @\"Main Camera\":Counter.buddy Counter.Add\n"
                "expect field Spare Counter.count 1\n"),
            0)
      << m_err.str();
  // The method is known but the argument cannot be converted, which shows only when the line runs.
  EXPECT_EQ(run("call \"Main Camera\" Counter.AddAmount lots\n"), 1);
  EXPECT_NE(m_err.str().find("'lots' is not an int argument"), std::string::npos) << m_err.str();
  // A method that throws fails the line with what the engine logged.
  counter->buddy = nullptr;
  EXPECT_EQ(run("call \"Main Camera\" Counter.PokeBuddy\n"), 1);
  EXPECT_NE(m_err.str().find("the call failed"), std::string::npos) << m_err.str();
}

TEST_F(Runner, FailingExpectationPrintsFileLineExpectationAndActual) {
  EXPECT_EQ(run("# counts\n\ncall \"Main Camera\" Counter.Add\nexpect field \"Main Camera\" Counter.count 2\n"
                "call \"Main Camera\" Counter.Add\n"),
            1);
  // Compared as a whole, newline included, so nothing else may be printed for a failed
  // expectation.
  EXPECT_EQ(m_err.str(), "test.lps:4: expectation failed: expect field \"Main Camera\" Counter.count 2; actual: 1\n");
  EXPECT_EQ(counter->count, 1);  // the line after the failure did not run
  // The ~ asks for nearness with the last word as the tolerance. Car is at the origin, 1 away from
  // the expected z, and only 0.5 is allowed.
  EXPECT_EQ(run("expect position Car ~ \"0 0 1\" 0.5\n"), 1);
  EXPECT_EQ(m_err.str(), "test.lps:1: expectation failed: expect position Car ~ \"0 0 1\" 0.5; actual: \"0 0 0\"\n");
  // The query itself fails, so there is no actual value to compare and the message names the
  // missing field.
  EXPECT_EQ(run("expect text Car > 1\n"), 1);
  EXPECT_NE(m_err.str().find("'Car' has no component with a text field"), std::string::npos) << m_err.str();
}

TEST_F(Runner, SyntaxErrorsRunNothingAndNameTheirLine) {
  // The words a query takes come first and the expected value after them, so "expect field Car"
  // has run out of words while "expect scene One extra" has one too many.
  const char* cases[][2] = {
      {"frame x", "test.lps:2: 'x' is not a frame count"},
      {"expect scene", "test.lps:2: expect scene: the expected value is missing"},
      {"expect field Car", "test.lps:2: expect field: the expected value is missing"},
      {"expect scene One extra", "test.lps:2: usage: expect QUERY VALUE"},
      {"expect sceneindex ~ 1 x", "test.lps:2: 'x' is not a number"},
      {"expect nothing 1", "test.lps:2: unknown query 'nothing'"},
      {"print scene extra", "test.lps:2: query 'scene' takes 0 words"},
      {"key press Space", "test.lps:2: 'press' is not down, up or tap"},
      {"key tap Banana", "test.lps:2: unknown key 'Banana'"},
      {"activate Car maybe", "test.lps:2: 'maybe' is not true or false"},
      {"pref set level double 1", "test.lps:2: 'double' is not a preference type"},
      {"dt 0", "test.lps:2: a frame delta must be above 0"},
      {"set Car count 1", "test.lps:2: 'count' is not CLASS.NAME"},
      {"fly away", "test.lps:2: unknown command 'fly'"},
  };
  expect_syntax_errors_after_a_call(cases);
  // Each script above began with a call that adds to this counter. That it is still 0 shows that
  // none of them ran.
  EXPECT_EQ(counter->count, 0);
}

// Numbers a command's type cannot hold, and frame counts past what one command runs, are refused like NaN
// and negative numbers are: a syntax error naming the line, before anything runs.
TEST_F(Runner, NumbersOutOfRangeAreSyntaxErrorsNamingTheLine) {
  // The longest run is 1000000 frames of 60 s, which makes 60000000 s, so 60000001 is refused
  // whatever the frame delta may be. The int cases include 4294967297, which would become 1 if it
  // were cut to 32 bits. The 1e308 positions fit a double but not a float, so they have to be
  // checked against the type that stores them.
  const char* cases[][2] = {
      {"run 1e300",
       "test.lps:2: 1e300 s is more than one command runs at any frame delta (1000000 frames of at most 60 s)"},
      {"run 1e18", "test.lps:2: 1e18 s is more than one command runs at any frame delta"},
      {"run 60000001", "test.lps:2: 60000001 s is more than one command runs"},
      {"frame 1000001", "test.lps:2: 1000001 frames are more than one command runs (at most 1000000)"},
      {"frame 99999999999999999999", "test.lps:2: 99999999999999999999 frames are more than one command runs"},
      {"frame 1e300", "test.lps:2: 1e300 frames are more than one command runs"},
      {"dt 60.5", "test.lps:2: a frame delta of 60.5 s is longer than the longest, 60 s"},
      {"dt 1e300", "test.lps:2: a frame delta of 1e300 s is longer than the longest, 60 s"},
      {"pref set K int 4294967297", "test.lps:2: '4294967297' is out of the int range -2147483648 to 2147483647"},
      {"pref set K int 2147483648", "test.lps:2: '2147483648' is out of the int range"},
      {"pref set K int -2147483649", "test.lps:2: '-2147483649' is out of the int range"},
      {"pref set K int 99999999999999999999", "test.lps:2: '99999999999999999999' is out of the int range"},
      {"pref set K int 1.5", "test.lps:2: '1.5' is not a whole number"},
      {"pref set K float 1e39", "test.lps:2: '1e39' is out of the float range -3.4028235e+38 to 3.4028235e+38"},
      {"pref set K float -3.5e38", "test.lps:2: '-3.5e38' is out of the float range"},
      {"teleport Car \"1e308 1e308 1e308\"", "test.lps:2: '1e308' is out of the float range"},
      {"teleport Car \"0, 0, -1e39\"", "test.lps:2: '-1e39' is out of the float range"},
      // Not finite, as before.
      {"run inf", "test.lps:2: 'inf' is not a number"},
      {"dt nan", "test.lps:2: 'nan' is not a number"},
      {"pref set K float inf", "test.lps:2: 'inf' is not a number"},
      {"teleport Car \"nan 0 0\"", "test.lps:2: 'nan 0 0' is not a position"},
  };
  expect_syntax_errors_after_a_call(cases);
  EXPECT_EQ(counter->count, 0);
  // The counter covers only the first line of each script. These checks show that the refused
  // commands themselves changed nothing either: no frame, no preference, no move.
  EXPECT_EQ(m_engine.clock().frame_count(), 0u);
  EXPECT_FALSE(m_engine.settings().has_key("K"));
  EXPECT_EQ(car->transform().position(), lp::Vec3(0, 0, 0));
}

TEST_F(Runner, AFrameCountThatTheDeltaMakesTooLargeStopsTheScriptAtThatLine) {
  // A delta too short for `run 1` to count in frames: known only once the earlier lines have run.
  EXPECT_EQ(run("call \"Main Camera\" Counter.Add\ndt 1e-320\nrun 1\ncall \"Main Camera\" Counter.Add\n"), 2);
  EXPECT_NE(m_err.str().find("test.lps:3: run 1: 1 s at a frame delta of 1e-320 s is more than 1000000 frames, the "
                             "most one command runs"),
            std::string::npos)
      << m_err.str();
  // Only the call before the refused line ran. The code is 2 as for other mistakes in a script,
  // yet the lines before it have had their effect.
  EXPECT_EQ(counter->count, 1);
  // The frames are counted before the first one runs, so the refused command does not leave the
  // clock part of the way along.
  EXPECT_EQ(m_engine.clock().frame_count(), 0u);
  // 1 s at 0.0000001 s a frame would be 10000000 frames, ten times the limit.
  EXPECT_EQ(run("dt 0.0000001\nrun 1\n"), 2);
  EXPECT_NE(m_err.str().find("test.lps:2: run 1: 1 s at a frame delta of 1e-07 s is more than 1000000 frames"),
            std::string::npos)
      << m_err.str();
}

TEST_F(Runner, NumbersAtTheEndsOfTheirRangesStillWork) {
  // Too small is not refused as too large is: 1e-50 becomes 0 as a float. "frame 0" runs nothing,
  // "run 60" at a delta of 60 s is exactly one frame, and "frame" without a number runs one more,
  // which makes 2. The tiny delta that "run 1" cannot work with is fine for a single frame.
  EXPECT_EQ(run("pref set Top int 2147483647\n"
                "pref set Bottom int -2147483648\n"
                "pref set Big float 3.4e38\n"
                "pref set Tiny float 1e-50\n"
                "expect pref Top int 2147483647\n"
                "expect pref Bottom int -2147483648\n"
                "expect pref Big float 3.4e38\n"
                "expect pref Tiny float 0\n"
                "teleport Car \"3.4e38 0 -3.4e38\"\n"
                "expect position Car \"3.4e38 0 -3.4e38\"\n"
                "frame 0\n"
                "expect frame 0\n"
                "dt 60\n"
                "run 60\n"
                "expect frame 1\n"
                "dt 1e-320\n"
                "frame\n"
                "expect frame 2\n"),
            0)
      << m_err.str();
}

// `set` and `call` read a value by the field's or argument's kind when the line runs: a number that kind
// cannot hold fails the line as any wrong value does, naming the field, and leaves the field as it was.
TEST_F(Runner, SetAndCallRefuseNumbersTheirKindCannotHold) {
  // The number is checked against the kind of the field or parameter. In a vector or a colour one
  // element out of range refuses the whole value, and the message quotes that element while naming
  // the field.
  const char* cases[][2] = {
      {"set \"Main Camera\" Counter.count 4294967297",
       "'4294967297' is out of the int range -2147483648 to 2147483647 (field Counter.count is a int)"},
      {"set \"Main Camera\" Counter.count -2147483649", "'-2147483649' is out of the int range"},
      {"set \"Main Camera\" Counter.items[0] 99999999999999999999", "(field Counter.items[0] is a int)"},
      {"set static Session.visits 2147483648", "'2147483648' is out of the int range"},
      {"set \"Main Camera\" Counter.speed 1e39",
       "'1e39' is out of the float range -3.4028235e+38 to 3.4028235e+38 (field Counter.speed is a float)"},
      {"set \"Main Camera\" Counter.speed nan", "'nan' is not a number (field Counter.speed is a float)"},
      {"set \"Main Camera\" Counter.offset \"1 2 1e39\"", "'1e39' is out of the float range"},
      {"set \"Main Camera\" Counter.offset \"1e308 0 0\"", "(field Counter.offset is a vector)"},
      {"set \"Main Camera\" Counter.tint \"0 1 0 -1e39\"", "'-1e39' is out of the float range"},
      {"call \"Main Camera\" Counter.AddAmount 4294967297", "'4294967297' is not an int argument"},
      {"call \"Main Camera\" Counter.Scale 1e39", "'1e39' is not a float argument"},
  };
  // A class-wide field outlives the fixture, so it is given a known value here and does not depend
  // on which tests ran before.
  lp_test::Session::visits = 3;
  for (const auto& c : cases) {
    EXPECT_EQ(run(std::string(c[0]) + "\n"), 1) << c[0];
    // The message starts with the file, the line number and the line itself, and the reason
    // follows.
    EXPECT_NE(m_err.str().find(std::string("test.lps:1: ") + c[0] + ": "), std::string::npos) << m_err.str();
    EXPECT_NE(m_err.str().find(c[1]), std::string::npos) << c[0] << ": " << m_err.str();
  }
  EXPECT_EQ(counter->count, 0);
  EXPECT_EQ(counter->speed, 1);
  EXPECT_EQ(counter->offset, lp::Vec3(0, 0, 0));
  // A refused value for items[0] must not append an element on the way, although that index alone
  // would be accepted.
  EXPECT_TRUE(counter->items.empty());
  EXPECT_EQ(lp_test::Session::visits, 3);
}

TEST_F(Runner, LoadWaitsForTheSceneOrReportsWhyNot) {
  // A scene can be loaded by name or by index, and index 1 is the second in the build list. Each
  // load takes one frame here, hence frame 2 after two loads. Car is gone after the first because
  // the new scene replaces the objects of the old one.
  EXPECT_EQ(run("expect scene \"\"\n"
                "expect sceneindex -1\n"
                "load One\n"
                "expect scene One\n"
                "expect exists \"Marker One\" true\n"
                "expect exists Car false\n"
                "load 1\n"
                "expect scene Two\n"
                "expect sceneindex 1\n"
                "expect frame 2\n"),
            0)
      << m_err.str();
  EXPECT_EQ(run("load Bad\n"), 1);
  EXPECT_NE(m_err.str().find("scene 'Bad' did not load (1 error): Bad.json: object 'Gate': unknown class 'Nope'"),
            std::string::npos)
      << m_err.str();
  // A scene that failed to build leaves the one before it current.
  EXPECT_EQ(m_engine.scenes().current_name(), "Two");
  EXPECT_EQ(run("load Three\n"), 1);
  EXPECT_NE(m_err.str().find("scene 'Three' is not in the build list"), std::string::npos);
  // A number is checked against the positions in the build list, so its message gives the valid
  // range where a name is merely reported as not listed.
  EXPECT_EQ(run("load 7\n"), 1);
  EXPECT_NE(m_err.str().find("scene index 7 is not in the build list (0 to 2)"), std::string::npos);
}

TEST_F(Runner, LoadFailsWhenAnotherSceneTakesOver) {
  // Hop and Jump are listed for this test alone, after the other three, whose indexes stay the
  // same.
  m_engine.scenes().set_build_list({"One", "Two", "Bad", "Hop", "Jump"});
  // Hop loads, then asks for One in the frame that should have loaded Two.
  EXPECT_EQ(run("load Hop\nexpect scene Hop\nload Two\n"), 1);
  EXPECT_NE(m_err.str().find("test.lps:3: load Two: scene 'Two' did not become current: another load took its "
                             "place (the current scene is 'One')"),
            std::string::npos)
      << m_err.str();
  // Jump did become the scene, but as its component was switched on it asked for One. The load
  // counts as failed because the script's next lines could not rely on Jump staying.
  EXPECT_EQ(run("load Jump\n"), 1);
  EXPECT_NE(m_err.str().find("test.lps:1: load Jump: scene 'Jump' loaded, but another load was asked for as it did"),
            std::string::npos)
      << m_err.str();
  EXPECT_EQ(run("frame\nexpect scene One\nload Bad\nexpect scene One\n"), 1);
  EXPECT_NE(m_err.str().find("test.lps:3: load Bad: scene 'Bad' did not load (1 error): Bad.json"), std::string::npos)
      << m_err.str();
}

TEST_F(Runner, OtherLayersAddQueries) {
  int asked = 0;
  // The query has a name of two words and takes one argument, and the function returns the actual
  // value as text. The runner does the comparing or printing, so the function knows nothing of the
  // expected value.
  m_automation->add_query("sounds played", 1, [&](Automation&, const std::vector<std::string>& args) {
    ++asked;
    return args[0] == "click" ? std::string("3") : std::string("0");
  });
  EXPECT_EQ(run("expect sounds played click 3\nprint sounds played horn\n"), 0) << m_err.str();
  // Once for the expectation and once for the print: the value is fetched a single time for each
  // line.
  EXPECT_EQ(asked, 2);
  EXPECT_NE(m_out.str().find("sounds played horn = 0"), std::string::npos) << m_out.str();
  EXPECT_EQ(run("expect sounds played 3\n"), 2);  // the argument is missing: read as the expected value
}

TEST_F(Runner, LinksClipboardQuitAndTheKindOfDeviceAreRecordedForScripts) {
  // Before anything was asked, the last link and the clipboard have no value and fail the line.
  EXPECT_EQ(run("expect link count 0\nexpect link refused count 0\nexpect quit false\nexpect platform desktop\n"
                "expect notice \"\"\n"),
            0)
      << m_err.str();
  // A count can be 0 before anything happened, but a last link has no value to give, so asking for
  // one fails the line instead of printing an empty text.
  for (const char* query : {"link last", "link launched last", "clipboard"}) {
    EXPECT_EQ(run(std::string("print ") + query + "\n"), 1) << query;
    EXPECT_NE(m_err.str().find("no"), std::string::npos) << m_err.str();
  }
  // Five links are asked for. The first is launched; the file address, the option-like word and
  // the address with a space are refused; the empty one is neither. So the count is 5 with 3
  // refused, the last link is empty and the last launched is still the first. The log line gives
  // the key and the scheme. A market link is kept as asked for, while its launched form is a web
  // address.
  EXPECT_EQ(run("link open https://example.org/more MoreApps\n"
                "link open file:///etc/passwd PrivacyPolicy\n"
                "link open --help PrivacyPolicy\n"
                "link open \"https://example.org/a b\" MoreApps\n"
                "link open \"\"\n"
                "expect link count 5\n"
                "expect link last \"\"\n"
                "expect link launched last https://example.org/more\n"
                "expect link refused count 3\n"
                "expect log count \"key 'PrivacyPolicy', scheme 'file'\" 1\n"
                "link open market://details?id=org.example.lp BundleIdentifier\n"
                "expect link last market://details?id=org.example.lp\n"
                "expect link launched last https://store.liftpark.example/store/apps/details?id=org.example.lp\n"
                "platform android\n"
                "expect platform android\n"),
            0)
      << m_err.str();
  EXPECT_FALSE(m_engine.platform().launches_links());
  // The second argument is the notice shown with the copy, which the script reads back separately
  // from the clipboard text.
  m_engine.platform().copy_to_clipboard("shared", "Copied");
  m_engine.platform().request_quit();
  // A quit request leaves the script going, so that expectations can follow it.
  EXPECT_EQ(run("expect quit true\nexpect clipboard shared\nexpect notice Copied\nframe 2\nexpect frame 2\n"), 0)
      << m_err.str();
  for (const char* bad : {"platform ios\n", "platform\n", "link close x\n", "link open\n", "expect link 3\n"})
    EXPECT_EQ(run(bad), 2) << bad;
}

TEST_F(Runner, ClassWideFieldsMarksAndLog) {
  // Class-wide fields are named by class alone, with no object in the line. The mark remembers
  // where Car stands now, at the origin, and the next script measures from it.
  EXPECT_EQ(run("set static Session.visits 4\n"
                "set static Session.player \"Ada L\"\n"
                "expect static Session.visits 4\n"
                "expect static Session.player \"Ada L\"\n"
                "mark Car\n"
                "expect moved Car 0\n"),
            0)
      << m_err.str();
  EXPECT_EQ(lp_test::Session::visits, 4);
  // From the origin to (3, 0, 4) is the square root of 9 + 16, which is 5. The camera also stands
  // at the origin, so the distance to it is the same.
  car->transform().set_position({3, 0, 4});
  lp::log::info("parked at bay {}", 7);
  EXPECT_EQ(run("expect moved Car 5\n"
                "expect distance Car \"Main Camera\" 5\n"
                "expect position Car \"3 0 4\"\n"
                "expect log count \"parked at bay 7\" 1\n"
                "expect log last \"parked at bay 7\"\n"
                "expect moved Spare 0\n"),
            1);
  EXPECT_NE(m_err.str().find("test.lps:6: expect moved Spare 0: 'Spare' was not marked"), std::string::npos)
      << m_err.str();
}

TEST_F(Runner, AdvancedCountsAlongTheWayTheObjectFacedWhenMarked) {
  car->transform().set_position_and_rotation({1, 0, 1}, lp::euler_to_quat({0, 90, 0}));  // facing +X
  ASSERT_EQ(run("mark Car\n"), 0) << m_err.str();
  // Turned round since: still counted along +X, 3 m ahead of the mark and 4 m to one side.
  car->transform().set_position_and_rotation({4, 0, 5}, lp::euler_to_quat({0, 180, 0}));
  // The move from (1, 0, 1) to (4, 0, 5) is (3, 0, 4). Advanced keeps only the 3 along +X, while
  // moved gives the whole length, 5.
  EXPECT_EQ(run("expect advanced Car ~ 3 0.001\nexpect moved Car 5\n"), 0) << m_err.str();
  // Now 2 m behind the mark on the same axis, so the sign shows movement against the marked
  // heading.
  car->transform().set_position({-1, 0, 1});
  EXPECT_EQ(run("expect advanced Car ~ -2 0.001\nexpect advanced Spare 0\n"), 1);
  EXPECT_NE(m_err.str().find("test.lps:2: expect advanced Spare 0: 'Spare' was not marked"), std::string::npos)
      << m_err.str();
}

// ---- physics commands ----

TEST_F(Runner, TeleportTakesThreeNumbersOrAQuotedPositionAndAnOptionalHeading) {
  struct Case {
    const char* line;
    lp::Vec3 position;
    float yaw;  // the heading afterwards
  };
  const Case cases[] = {{"teleport Car 1 2 3", {1, 2, 3}, 0},
                        {"teleport Car 4 5 6 90", {4, 5, 6}, 90},
                        {"teleport Car \"-1 0 2\" -45", {-1, 0, 2}, -45},
                        {"teleport Car \"7 0 7\"", {7, 0, 7}, -45}};  // keeps the heading it had
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string(c.line) + "\n"), 0) << c.line << ": " << m_err.str();
    EXPECT_EQ(car->transform().position(), c.position) << c.line;
    // A heading of 0 faces +Z and 90 faces +X, so the expected forward vector is (sin, 0, cos).
    // Comparing directions avoids having to treat angles a full turn apart as equal.
    const float yaw = glm::radians(c.yaw);
    EXPECT_NEAR(glm::length(car->transform().forward() - lp::Vec3(std::sin(yaw), 0, std::cos(yaw))), 0, 1e-5f)
        << c.line;
    // Only the heading may change: the car must stay upright.
    EXPECT_NEAR(car->transform().up().y, 1, 1e-5f) << c.line;
  }
  // With two words after the name there are too few for x, y and z, so the first is taken for a
  // quoted position and the message complains about '1' and not about a missing number.
  const char* errors[][2] = {
      {"teleport Car 1 2", "test.lps:2: '1' is not a position \"x y z\""},
      {"teleport Car 1 2 nan", "test.lps:2: 'nan' is not a number"},
      {"teleport Car 1 2 3 1e39", "test.lps:2: '1e39' is out of the float range"},
      {"teleport Car \"1 2 3\" up", "test.lps:2: 'up' is not a number"},
      {"teleport Car 1 2 3 4 5", "test.lps:2: usage: teleport OBJ X Y Z [YAW]"},
  };
  expect_syntax_errors_after_a_call(errors);
  EXPECT_EQ(counter->count, 0);
}

TEST_F(Runner, AScriptedBeginThePhysicsCouldNotRaiseIsDroppedAndSaysWhy) {
  // One recorder on each side, as a begin has to reach both objects or neither.
  auto* car_hears = add<lp_test::ContactRecorder>(*car, "ContactRecorder");
  auto* spare_hears = add<lp_test::ContactRecorder>(*spare, "ContactRecorder");
  lp::BoxCollider& car_box = *car->add_component<lp::BoxCollider>();
  ASSERT_EQ(run("frame\n"), 0);  // the recorders start
  struct Case {
    // Run just before the row's line. Its effect lasts into the later rows, which is why the third
    // row has to switch the collider back on.
    std::function<void()> set_up;
    const char* line;
    const char* said;  // empty: the begin reaches both
  };
  const Case cases[] = {
      {[] {}, "contact trigger Car Spare", ""},
      {[&] { car_box.set_enabled(false); }, "contact trigger Car Spare",
       "contact trigger Car Spare: no begin, the colliders of 'Car' are switched off"},
      {[&] { car_box.set_enabled(true); }, "contact collision Spare Car", ""},
      {[&] { spare->set_active(false); }, "contact collision Car Spare",
       "contact collision Car Spare: no begin, 'Spare' is switched off"},
  };
  int heard = 0;
  for (const Case& c : cases) {
    c.set_up();
    // A dropped begin does not fail the script: the code stays 0 and the reason goes to the normal
    // output, not to the error stream.
    EXPECT_EQ(run(std::string(c.line) + "\n"), 0) << c.line << ": " << m_err.str();
    if (*c.said == 0) {
      ++heard;
      EXPECT_EQ(m_out.str().find("no begin"), std::string::npos) << c.line << ": " << m_out.str();
    } else {
      EXPECT_NE(m_out.str().find(c.said), std::string::npos) << c.line << ": " << m_out.str();
    }
    // Triggers and collisions are added up, so the total goes up by one in the first and third
    // rows and stays put in the second and fourth, ending at 2 on both sides.
    EXPECT_EQ(car_hears->triggers + car_hears->collisions, heard) << c.line;
    EXPECT_EQ(spare_hears->triggers + spare_hears->collisions, heard) << c.line;
  }
}

}  // namespace
