/*
 * Turns script lines into words, words into typed values, and engine values back into text that
 * scripts can compare. The parse functions return an empty optional on bad input, while the check
 * functions build on them and throw ScriptSyntaxError with a message for the script's writer.
 * Reading a field goes through parse_member, then pick or value_text, where an index that does not
 * fit the actual field throws ScriptFailure instead. The number formats written here are ones that
 * numbers_of reads back, which the comparisons at the end rely on.
 */
#include "app/script_words.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"

namespace liftpark_app {

// Walks the line once with two flags. in_word is separate from the text collected so far because a
// quoted empty word, "", is a word too. Quotes may sit inside a word: a"b c"d gives the single
// word ab cd.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool in_quote = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_quote) {
      if (c == '"') {
        // A closing quote ends only the quoting; the word goes on until a blank or the end of the
        // line.
        in_quote = false;
      } else if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        word += line[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has no promised content, so it is emptied before the next word.
      word.clear();
      in_word = false;
    } else if (c == '#' && !in_word) {
      // A # starts a comment only where a word could begin: a#b stays one word.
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
  // from_chars takes a minus sign but no plus, so one plus is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up, which refuses "5x". from_chars also reads "inf" and "nan",
  // hence the test for a finite value.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

namespace {
// Calls `fn` with each word of a value whose words blanks or commas separate ("1 2 3", "1, 2, 3"), until
// it returns false; returns whether every call returned true.
template <class Fn>
bool each_listed_word(std::string_view text, Fn fn) {
  constexpr std::string_view separators = " \t,";
  std::size_t i = 0;
  while (true) {
    const std::size_t start = text.find_first_not_of(separators, i);
    if (start == std::string_view::npos) return true;
    // The last word has no separator after it, so npos becomes the text's length. In "1, 2" the
    // words are cut at 0 to 1 and 3 to 4, and the next search finds nothing.
    i = std::min(text.find_first_of(separators, start), text.size());
    if (!fn(text.substr(start, i - start))) return false;
  }
}
}  // namespace

std::optional<std::vector<double>> numbers_of(std::string_view text) {
  std::vector<double> out;
  const bool all = each_listed_word(text, [&](std::string_view word) {
    const auto n = parse_number(word);
    if (n) out.push_back(*n);
    return n.has_value();
  });
  // A text without any words passes every call, so the empty list is refused separately. One bad
  // word refuses the whole list.
  if (!all || out.empty()) return std::nullopt;
  return out;
}

namespace {
bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

std::string object_text(const lp::GameObject* o) { return o ? o->path() : "null"; }

const char* k_pref_types = "int|float|string";
}  // namespace

void check_reference_depth(std::string_view word) {
  // A word made only of @ has no other character to find; its depth is then its length.
  const std::size_t depth = std::min(word.find_first_not_of('@'), word.size());
  if (depth <= k_max_reference_depth) return;
  // The word itself may be many thousands of characters: its start says enough.
  throw ScriptSyntaxError(fmt::format("'{}...' nests field references {} deep; at most {} are allowed",
                                      word.substr(0, 24), depth, k_max_reference_depth));
}

// Writes a word so that split_words reads it back: blanks, quotes, # and backslashes call for
// quoting, and so does an empty word, which would otherwise vanish from the line.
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

std::string joined(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < std::min(to, words.size()); ++i) {
    // An empty word is written as two quotes, so the result is empty only before the first word.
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

// Takes a minus sign but no plus, and no fraction: "-5" passes, "+5" and "1.0" do not.
std::optional<long> parse_whole(std::string_view text) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> parse_float(std::string_view text) {
  const auto n = parse_number(text);
  if (!n) return std::nullopt;
  // Rounded to a float, a number past the float range becomes infinite.
  const auto f = static_cast<float>(*n);
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

std::optional<int> parse_int(std::string_view text) {
  const auto n = parse_whole(text);
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*n);
}

// Rounds up, so the frames cover at least the time asked for: 1 s at 0.3 s a frame is 4 frames.
// The small subtraction keeps a quotient that rounding left a hair above 3 from becoming 4.
long frames_for(double seconds, double delta) {
  const double frames = std::ceil(seconds / delta - 1e-6);
  // Compared before any cast: a count past a long's range has no whole number to become.
  if (!(frames <= static_cast<double>(k_max_frames)))
    throw ScriptSyntaxError(
        fmt::format("{} s at a frame delta of {} s is more than {} frames, the most one command runs", seconds, delta,
                    k_max_frames));
  return frames > 0 ? static_cast<long>(frames) : 0;
}

std::string format_vec(const lp::Vec3& v) {
  return format_number(v.x) + " " + format_number(v.y) + " " + format_number(v.z);
}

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
    // A behaviour is shown as the path of its object, without its class.
    std::string operator()(const lp::Ref<lp::Behaviour>& r) const {
      return r.get() ? r.get()->game_object().path() : "null";
    }
    std::string operator()(const lp::Template& t) const { return t.is_set() ? t.prefab : "null"; }
    // Bindings are joined with commas, each as object:class.method and its argument in brackets
    // when it has one, such as Door:Lock.open(3). A class or method that is not set shows as a
    // question mark.
    std::string operator()(const lp::Event& e) const {
      std::string out;
      for (const auto& b : e.bindings) {
        if (!out.empty()) out += ", ";
        out +=
            object_text(b.target.get()) + ":" + (b.cls ? b.cls->name : "?") + "." + (b.method ? b.method->name : "?");
        if (!b.argument.empty()) out += "(" + b.argument + ")";
      }
      return out;
    }
  };
  return std::visit(Visit{}, s);
}

// Splits at the first dot, then takes an index off the name: Wallet.coins[2] gives the class
// Wallet, the name coins and the index 2.
Member parse_member(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
    throw ScriptSyntaxError("'" + std::string(text) + "' is not CLASS.NAME");
  Member m{std::string(text.substr(0, dot)), std::string(text.substr(dot + 1)), std::nullopt};
  if (const std::size_t open = m.name.find('['); open != std::string::npos) {
    // The name is not empty here, so back() is valid. A closing bracket at the end lies after the
    // opening one, so the length cannot wrap below 0; for a[] it is 0, and parse_whole refuses the
    // empty text.
    const auto index = m.name.back() == ']'
                           ? parse_whole(std::string_view(m.name).substr(open + 1, m.name.size() - open - 2))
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

// Returns a reference into "v", which has to outlive its use. Without an index it gives the single
// value, so value_text deals with whole arrays before calling it.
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

float check_float(std::string_view word) {
  // Throws for a word that is no number at all, so what reaches the last line is a number that no
  // float holds, such as 1e39.
  check_number(word);
  if (auto f = parse_float(word)) return *f;
  constexpr float most = std::numeric_limits<float>::max();
  throw ScriptSyntaxError(fmt::format("'{}' is out of the float range {} to {}", word, -most, most));
}

int check_int(std::string_view word) {
  if (auto n = parse_int(word)) return *n;
  // Digits, with a sign or without, that no int holds (nor, past 19 digits, a long).
  const std::string_view digits = word.substr(!word.empty() && word.front() == '-' ? 1 : 0);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    throw ScriptSyntaxError("'" + std::string(word) + "' is not a whole number");
  throw ScriptSyntaxError(fmt::format("'{}' is out of the int range {} to {}", word, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
}

void check_floats(std::string_view value) {
  // The result is not needed, because check_float throws at the first bad word; a value without
  // words passes.
  each_listed_word(value, [](std::string_view word) {
    check_float(word);
    return true;
  });
}

void check_pref_type(std::string_view type) {
  if (type != "int" && type != "float" && type != "string")
    throw ScriptSyntaxError("'" + std::string(type) + "' is not a preference type (" + k_pref_types + ")");
}

std::string format_number(float value) {
  if (value == 0) value = 0;  // no "-0"
  // Without a precision, fmt writes the shortest text that reads back as the same float, so 0.1f
  // gives 0.1.
  return fmt::format("{}", value);
}

// Compares as numbers when both sides are number lists of the same length, so "1, 2" equals "1
// 2.0"; anything else has to match as text.
bool values_equal(std::string_view actual, std::string_view expected) {
  auto a = numbers_of(actual);
  auto e = numbers_of(expected);
  if (a && e && a->size() == e->size()) {
    for (std::size_t i = 0; i < a->size(); ++i) {
      const double x = (*a)[i], y = (*e)[i];
      // The tolerance grows with the larger value but never falls below 1e-9: for values near 2000
      // it is about 2e-6.
      if (!near(x, y, 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}))) return false;
    }
    return true;
  }
  return actual == expected;
}

// Unlike values_equal it never falls back to text, so two identical words that are not numbers are
// not near. The tolerance is absolute, and a difference of exactly that much passes.
bool values_near(std::string_view actual, std::string_view expected, double tolerance) {
  auto a = numbers_of(actual);
  auto e = numbers_of(expected);
  if (!a || !e || a->size() != e->size()) return false;
  for (std::size_t i = 0; i < a->size(); ++i)
    if (!near((*a)[i], (*e)[i], tolerance)) return false;
  return true;
}

}  // namespace liftpark_app
