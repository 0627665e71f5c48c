#pragma once
// Where the game reads its content and keeps the player's data.

#include <filesystem>
#include <optional>
#include <string>

namespace liftpark_app {

/**
 * The content directory: `given` when set; otherwise content/ of the source tree this binary was built from
 * when it still exists (developer runs), else the installed share/liftpark/content.
 */
std::filesystem::path content_dir(const std::optional<std::filesystem::path>& given);

/** `$XDG_DATA_HOME/liftpark`, else `~/.local/share/liftpark`, else ./liftpark-data when there is no home. */
std::filesystem::path default_data_dir();

/** Creates `dir` (and its parents); on failure returns a message naming it, else "". */
std::string make_data_dir(const std::filesystem::path& dir);

/**
 * Keeps other copies of the game off a data directory for as long as it lives: an exclusive lock on
 * DIR/liftpark.lock, which the system lets go of when the process ends however it ends, so that the lock
 * of a killed copy never stands in the way of the next start. The file stays; it holds the holder's pid.
 */
class DataDirLock {
 public:
  static constexpr const char* k_file_name = "liftpark.lock";

  /** Takes the lock; throws std::runtime_error naming `dir` when another process holds it. Where the file
   *  system cannot lock at all, a warn line says so and the game goes on without the lock. */
  explicit DataDirLock(const std::filesystem::path& dir);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  int m_fd = -1;
};

/** A fresh directory under the system's temporary directory, removed with everything in it at destruction. */
class TemporaryDir {
 public:
  TemporaryDir();
  ~TemporaryDir();
  TemporaryDir(const TemporaryDir&) = delete;
  TemporaryDir& operator=(const TemporaryDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace liftpark_app
