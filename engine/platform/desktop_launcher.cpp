#include "engine/platform/desktop_launcher.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lp {

std::atomic<long> DesktopLinkLauncher::s_started{0};

namespace fs = std::filesystem;

fs::path find_program(const std::string& program) {
  if (program.empty()) return {};
  const auto runnable = [](const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string::npos) return runnable(program) ? fs::path(program) : fs::path();
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    if (!dir.empty() && runnable(fs::path(dir) / program)) return fs::path(dir) / program;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

DesktopLinkLauncher::DesktopLinkLauncher(std::string program) : m_program(std::move(program)) {}

DesktopLinkLauncher::~DesktopLinkLauncher() { reap_finished(); }

bool DesktopLinkLauncher::launch(const std::string& url, std::string& error) {
  reap_finished();
  const fs::path program = find_program(m_program);
  if (program.empty()) {
    error = "'" + m_program + "' is not there to open it";
    return false;
  }
  // Everything the child needs is made before the fork: after it, in a process with other threads, the
  // child may only call what is safe in a signal handler.
  const std::string file = program.string();
  std::vector<std::string> args = arguments(url);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child reports a failed exec through this pipe; a successful exec closes it unwritten.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  const int quiet = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = std::string("cannot start a process: ") + std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    if (quiet >= 0) ::close(quiet);
    return false;
  }
  if (pid == 0) {
    // Its own session, so that a Ctrl+C meant for the game leaves the browser be; no input from the game's.
    ::setsid();
    if (quiet >= 0) ::dup2(quiet, STDIN_FILENO);
    ::execv(file.c_str(), argv.data());
    const int failure = errno;
    [[maybe_unused]] const ssize_t n = ::write(report[1], &failure, sizeof failure);
    ::_exit(127);
  }
  ++s_started;
  ::close(report[1]);
  if (quiet >= 0) ::close(quiet);
  int failure = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  m_children.push_back(pid);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    error = "cannot run " + file + ": " + std::strerror(failure);
    return false;
  }
  return true;
}

std::vector<int> DesktopLinkLauncher::wait_for_children() {
  std::vector<int> codes;
  for (const pid_t pid : m_children) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  m_children.clear();
  return codes;
}

void DesktopLinkLauncher::reap_finished() {
  std::erase_if(m_children, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

}  // namespace lp
