#pragma once
// The game's log: lines to standard error, to an optional log file, and to an in-memory record of this
// run that the tests and the automation runner read back.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace lp::log {

/** How many lines the in-memory record keeps; past it the oldest are dropped. */
inline constexpr std::size_t memory_cap = 1'000'000;

/**
 * Sets up the sinks: standard error (unless to_stderr is false) and, when file is given, the log file,
 * appended to and flushed on every line. Calling it again replaces the sinks. A log file that cannot be
 * opened is reported with an error line and the other sinks go on. Before the first call, lines go to
 * the in-memory record and standard error.
 */
void init(const std::filesystem::path* file, bool to_stderr = true);

/** Logs one line as given, braces and all. Debug lines (what other libraries say about themselves) go to the
 *  log file and the in-memory record, not to standard error. */
void debug(std::string_view line);
void info(std::string_view line);
void warn(std::string_view line);
void error(std::string_view line);

template <class... A>
void debug(fmt::format_string<A...> f, A&&... a) {
  debug(std::string_view(fmt::format(f, std::forward<A>(a)...)));
}

template <class... A>
void info(fmt::format_string<A...> f, A&&... a) {
  info(std::string_view(fmt::format(f, std::forward<A>(a)...)));
}

template <class... A>
void warn(fmt::format_string<A...> f, A&&... a) {
  warn(std::string_view(fmt::format(f, std::forward<A>(a)...)));
}

template <class... A>
void error(fmt::format_string<A...> f, A&&... a) {
  error(std::string_view(fmt::format(f, std::forward<A>(a)...)));
}

/** The text of each line of this run, oldest first, without timestamp or level. */
std::vector<std::string> lines();

/** How many lines of this run contain needle. */
std::size_t count_containing(std::string_view needle);

/** The latest line, or "" when there is none. */
std::string last();

/** Forgets the in-memory record (the other sinks are untouched). */
void clear_memory();

}  // namespace lp::log
