/*
 * Finds the content and data directories, keeps two copies of the game out of one data directory,
 * and provides a temporary directory that is removed with its owner. The data directory has to be
 * made before `DataDirLock` is built on it, because the lock opens a file inside it.
 */
#include "app/paths.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>  // mkdtemp
#include <sys/file.h>
#include <unistd.h>

#include "engine/platform/log.hpp"

namespace fs = std::filesystem;

namespace liftpark_app {

fs::path content_dir(const std::optional<fs::path>& given) {
  if (given) return *given;
  // Taking the error code keeps `is_directory` from throwing, so an unreadable source path simply
  // falls through to the installed one.
  std::error_code ec;
  const fs::path source = LP_SOURCE_CONTENT_DIR;
  if (fs::is_directory(source, ec)) return source;
  return LP_INSTALL_CONTENT_DIR;
}

fs::path default_data_dir() {
  // A variable that is set but empty counts as unset; otherwise the path would become relative to
  // the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "liftpark";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "liftpark";
  return fs::path("liftpark-data");
}

// Returns the error message, empty on success.
std::string make_data_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot create the data directory '" + dir.string() + "': " + ec.message();
  if (!fs::is_directory(dir, ec)) return "the data directory '" + dir.string() + "' is not a directory";
  return "";
}

DataDirLock::DataDirLock(const fs::path& dir) {
  const fs::path file = dir / k_file_name;
  // Opened without O_TRUNC, since the file may hold the process number of the copy that has the
  // lock.
  m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (m_fd < 0) {
    // Saved at once, because later calls may overwrite `errno`.
    const int error = errno;
    if (error == ENOSPC || error == EDQUOT)
      throw std::runtime_error("cannot create " + file.string() + ": no space left in " + dir.string());
    throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(error));
  }
  // Does not wait for the lock. It lasts as long as the descriptor stays open, so `m_fd` is kept
  // until the destructor.
  if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
    // Who holds it, for the message of a copy that is turned away; a full disk leaves it empty.
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool noted = ::ftruncate(m_fd, 0) == 0 && ::pwrite(m_fd, pid.data(), pid.size(), 0) > 0;
    return;
  }
  const int error = errno;
  char holder[32] = {};
  const ssize_t got = ::pread(m_fd, holder, sizeof holder - 1, 0);
  ::close(m_fd);
  // Closed by hand above, as a constructor that throws gets no destructor call.
  m_fd = -1;
  if (error == EWOULDBLOCK) {
    std::string_view pid(holder, got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.remove_suffix(1);
    throw std::runtime_error("the data directory '" + dir.string() + "' is in use by another copy of the game" +
                             (pid.empty() ? std::string() : " (process " + std::string(pid) + ")") +
                             "; close that one first or give this one another --data-dir");
  }
  // Other errors only warn, and the game goes on unlocked.
  lp::log::warn("data directory: cannot lock {} ({}); nothing keeps a second copy of the game off {}", file.string(),
                std::strerror(error), dir.string());
}

DataDirLock::~DataDirLock() {
  if (m_fd >= 0) ::close(m_fd);
}

TemporaryDir::TemporaryDir() {
  // `mkdtemp` replaces the X's in this buffer with the name it made.
  std::string pattern = (fs::temp_directory_path() / "liftpark-script-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory under " +
                                                         fs::temp_directory_path().string());
  m_path = pattern;
}

TemporaryDir::~TemporaryDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

}  // namespace liftpark_app
