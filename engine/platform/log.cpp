#include "engine/platform/log.hpp"

#include <deque>
#include <memory>
#include <mutex>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace lp::log {
namespace {

// Keeps the bare text of each line so that tests and the automation runner can match the game's own
// lines exactly, whatever the other sinks put around them.
class MemorySink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> snapshot() {
    std::lock_guard lock(mutex_);
    return {m_lines.begin(), m_lines.end()};
  }

  std::size_t count_containing(std::string_view needle) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& line : m_lines) n += line.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }

  std::string last() {
    std::lock_guard lock(mutex_);
    return m_lines.empty() ? std::string() : m_lines.back();
  }

  void clear() {
    std::lock_guard lock(mutex_);
    m_lines.clear();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (m_lines.size() >= memory_cap) m_lines.pop_front();
    m_lines.emplace_back(msg.payload.data(), msg.payload.size());
  }

  void flush_() override {}

 private:
  std::deque<std::string> m_lines;
};

constexpr const char* line_pattern = "[%Y-%m-%d %H:%M:%S.%e] [%l] %v";

struct State {
  std::shared_ptr<MemorySink> memory = std::make_shared<MemorySink>();
  std::mutex mutex;  // guards the logger pointer, not the logging itself
  std::shared_ptr<spdlog::logger> logger;
};

// Standard error is what a player reads: the game's own lines, without the debug ones.
spdlog::sink_ptr make_stderr_sink() {
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  sink->set_level(spdlog::level::info);
  return sink;
}

std::shared_ptr<spdlog::logger> make_logger(std::vector<spdlog::sink_ptr> sinks) {
  auto logger = std::make_shared<spdlog::logger>("lp", sinks.begin(), sinks.end());
  logger->set_pattern(line_pattern);
  logger->set_level(spdlog::level::trace);
  // A crash must not eat the lines that led up to it.
  logger->flush_on(spdlog::level::trace);
  return logger;
}

// Never destroyed, so that code running during static destruction can still log.
State& state() {
  static State* s = [] {
    auto* fresh = new State;
    fresh->logger = make_logger({fresh->memory, make_stderr_sink()});
    return fresh;
  }();
  return *s;
}

std::shared_ptr<spdlog::logger> current() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.logger;
}

void write(spdlog::level::level_enum level, std::string_view line) {
  current()->log(level, spdlog::string_view_t(line.data(), line.size()));
}

}  // namespace

void init(const std::filesystem::path* file, bool to_stderr) {
  State& s = state();
  std::vector<spdlog::sink_ptr> sinks{s.memory};
  if (to_stderr) sinks.push_back(make_stderr_sink());
  std::string file_problem;
  if (file) {
    try {
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file->string(), false));
    } catch (const spdlog::spdlog_ex& e) {
      file_problem = e.what();
    }
  }
  {
    std::lock_guard lock(s.mutex);
    s.logger = make_logger(std::move(sinks));
  }
  if (!file_problem.empty()) error("log: cannot open log file {}: {}", file->string(), file_problem);
}

void debug(std::string_view line) { write(spdlog::level::debug, line); }

void info(std::string_view line) { write(spdlog::level::info, line); }

void warn(std::string_view line) { write(spdlog::level::warn, line); }

void error(std::string_view line) { write(spdlog::level::err, line); }

std::vector<std::string> lines() { return state().memory->snapshot(); }

std::size_t count_containing(std::string_view needle) { return state().memory->count_containing(needle); }

std::string last() { return state().memory->last(); }

void clear_memory() { state().memory->clear(); }

}  // namespace lp::log
