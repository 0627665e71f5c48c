#pragma once
// The desktop's own opener for links (xdg-open), started as a child process with the address as its one
// argument: fork and exec, never a shell, so nothing in the address is read as a command or an option.

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include "engine/platform/platform.hpp"

namespace lp {

class DesktopLinkLauncher final : public LinkLauncher {
 public:
  /** `program` is found on PATH when it holds no '/'. */
  explicit DesktopLinkLauncher(std::string program = "xdg-open");
  /** Reaps the children that have ended; those still running are left to the system. */
  ~DesktopLinkLauncher() override;

  /** Starts `program url` and returns once it runs; false when the program is not there or cannot run. */
  bool launch(const std::string& url, std::string& error) override;

  /** The argument list a launch of `url` hands to exec. */
  std::vector<std::string> arguments(const std::string& url) const { return {m_program, url}; }
  /** Waits for every child started so far and returns their exit codes, oldest first (for tests). */
  std::vector<int> wait_for_children();

  /** How many children any launcher of this process has started: the window build's alone, never a
   *  headless run's. */
  static long started() { return s_started.load(); }

 private:
  void reap_finished();

  std::string m_program;
  std::vector<pid_t> m_children;
  static std::atomic<long> s_started;
};

/** The full path of `program` found on PATH (or as given when it holds a '/'); empty when there is none. */
std::filesystem::path find_program(const std::string& program);

}  // namespace lp
