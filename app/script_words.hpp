#pragma once
// The words and values of automation scripts: splitting a line into words, reading numbers, flags and
// CLASS.FIELD members, comparing a query's value with the expected one, and writing the engine's values as
// scripts read them. The runner and its command tables share these; docs/automation.md describes the rules.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/value.hpp"

namespace lp {
struct FieldInfo;
}

namespace liftpark_app {

/** A line the parser cannot read: unterminated quote, unknown command or query, wrong arguments. */
class ScriptSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/** A line that ran and failed: an expectation that does not hold, a missing object, an unknown class. */
class ScriptFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- words ----

/**
 * Splits a line into words as a shell would: blanks separate words, double quotes group blanks into a word
 * and may sit inside it (`@"Main Camera":A.b` is one word), `""` is the empty word, `\"` and `\\` stand for
 * themselves inside quotes, and a `#` that starts a word outside quotes comments out the rest of the line.
 * An unterminated quote throws ScriptSyntaxError.
 */
std::vector<std::string> split_words(std::string_view line);

/** How many field references one word may nest (`@@A:B.c:B.d` nests two): far more than a script needs,
 *  few enough that following them never runs the runner out of stack. */
inline constexpr std::size_t k_max_reference_depth = 32;

/** Throws ScriptSyntaxError when `word` starts with more than k_max_reference_depth '@'. */
void check_reference_depth(std::string_view word);

/** A word as it would be written in a script: quoted when it is empty or holds blanks, quotes or a '#'. */
std::string script_word(std::string_view word);

/** Words `from` up to `to` as a script writes them, separated by blanks (for messages). */
std::string joined(const std::vector<std::string>& words, std::size_t from = 0, std::size_t to = std::string::npos);

// ---- numbers and comparisons ----

/** A number as a script writes or a query prints it ("3", "-0.5", "1e-05"); nullopt for anything else. */
std::optional<double> parse_number(std::string_view text);

/** A whole number ("3", "-1"); nullopt for anything else. */
std::optional<long> parse_whole(std::string_view text);

/** A number that a float holds: parse_number's, nullopt also when it is too large for a float. */
std::optional<float> parse_float(std::string_view text);

/** A whole number that an int holds; nullopt for anything else. */
std::optional<int> parse_int(std::string_view text);

/** The most frames one `frame` or `run` command runs: over four and a half hours of play at 1/60 s. */
inline constexpr long k_max_frames = 1'000'000;

/** The longest frame delta `dt` takes, in seconds: longer than a level's whole countdown. */
inline constexpr double k_max_dt = 60;

/**
 * The frames `run SECONDS` takes at frame delta `delta`: SECONDS / delta rounded up, so that "run 1" at
 * 1/60 is exactly 60 frames. More than k_max_frames (a time so long, or a delta so short, that the count
 * would not even fit a number) throws ScriptSyntaxError.
 */
long frames_for(double seconds, double delta);

/** `true` or `false`; nullopt for anything else. */
std::optional<bool> parse_bool(std::string_view text);

/** The numbers of a value that is nothing but numbers ("3", "1 2 3", "1, 2, 3"); nullopt otherwise. */
std::optional<std::vector<double>> numbers_of(std::string_view text);

/**
 * Whether a query's value equals the expected one: when both are numbers (or lists of as many numbers, like
 * a position "x y z") they compare as numbers, within one part in a billion; otherwise as text.
 */
bool values_equal(std::string_view actual, std::string_view expected);

/** Whether every number of `actual` is within `tolerance` of the same one of `expected` (same count). */
bool values_near(std::string_view actual, std::string_view expected, double tolerance);

// ---- members and values ----

/** "Class.field" or "Class.field[3]" as a script writes it. */
struct Member {
  std::string cls;
  std::string name;
  std::optional<std::size_t> index;
};

/** Reads CLASS.NAME or CLASS.NAME[i]; throws ScriptSyntaxError when the text is neither. */
Member parse_member(std::string_view text);
std::string member_text(const Member& m);

/** The scalar a member names inside a field's value: the element for "[i]", the value itself otherwise.
 *  An index into a field that is not an array, or past its end, throws ScriptFailure. */
const lp::Scalar& pick(const lp::Value& v, const lp::FieldInfo& f, const Member& m);

/** A float as scripts print it: the shortest text that reads back the same ("0.5", "40", "1e-05"). */
std::string format_number(float value);
std::string format_vec(const lp::Vec3& v);
/** A scalar as a query prints it: objects by path, references by their object's path, "null" for none. */
std::string scalar_text(const lp::Scalar& s);
/** The member's value in `v`: one element, the scalar, or every element of an array separated by ", ". */
std::string value_text(const lp::Value& v, const lp::FieldInfo& f, const Member& m);

// ---- checks at parse time (each throws ScriptSyntaxError) ----

/** Between `least` and `most` words, else "usage: " and `usage`. */
void check_args(const std::vector<std::string>& args, std::size_t least, std::size_t most, const char* usage);
void check_bool(std::string_view word);
/** The word's number. */
double check_number(std::string_view word);
/** The word's number, which a float must hold. */
float check_float(std::string_view word);
/** The word's whole number, which an int must hold. */
int check_int(std::string_view word);
/** Each number of a value such as "x y z" must be one that a float holds. */
void check_floats(std::string_view value);
/** int, float or string. */
void check_pref_type(std::string_view type);

}  // namespace liftpark_app
