#pragma once
// The player's stored settings on disk: an SQLite file in the data directory, one table of typed keys,
// every change written through at once so that nothing is lost when the game is killed.

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/core/settings.hpp"

namespace lp {

/** The store cannot be used at all: its directory cannot be created or written, its disk has no room left to
 *  open it, the game has no right to read or write its file, or the file is locked. The file is untouched. */
class SettingsError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

/**
 * Opens DIR/settings.db, creating the directory and the file when needed. A file that is not a usable store
 * (corrupt, truncated, or of another program) is moved aside as settings.db.corrupt-YYYYMMDD-HHMMSS with its
 * -wal and -shm, a warn line names it, and a fresh store starts. Throws SettingsError naming the path when
 * the directory cannot be created or written, when there is no space left to open the store, and when the
 * game may not read or write the file (nothing is moved then). A change that fails later is reported by
 * the store (Settings::last_write_failure) and the value is still kept for this run.
 */
std::unique_ptr<Settings> open_settings(const std::filesystem::path& dir);

}  // namespace lp
