#include "app/paths.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>  // mkdtemp

namespace fs = std::filesystem;

namespace liftpark_app {

fs::path content_dir(const std::optional<fs::path>& given) {
  if (given) return *given;
  std::error_code ec;
  const fs::path source = LP_SOURCE_CONTENT_DIR;
  if (fs::is_directory(source, ec)) return source;
  return LP_INSTALL_CONTENT_DIR;
}

fs::path default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "liftpark";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "liftpark";
  return fs::path("liftpark-data");
}

std::string make_data_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot create the data directory '" + dir.string() + "': " + ec.message();
  if (!fs::is_directory(dir, ec)) return "the data directory '" + dir.string() + "' is not a directory";
  return "";
}

TemporaryDir::TemporaryDir() {
  std::string pattern = (fs::temp_directory_path() / "liftpark-script-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory under " +
                                                         fs::temp_directory_path().string());
  m_path = pattern;
}

TemporaryDir::~TemporaryDir() {
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

}  // namespace liftpark_app
