#pragma once
// Reading a JSON file of the content folder: its document, or one error line that names the file and,
// for a syntax error, the line and column where it is.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/json_doc.hpp"

namespace lp {

struct JsonFile {
  std::unique_ptr<JsonDoc> doc;
  std::optional<Json> json;  // the root value; empty when the file could not be read or parsed
  std::string file;          // the path as opened
  std::string error;         // the whole line, file included, when json is empty
  bool missing = false;      // no such file (callers word that error themselves)
  std::size_t size = 0;      // bytes read
};

JsonFile read_json_file(const std::filesystem::path& path);

/** A value as error messages quote it: compact JSON, its first 40 characters at most. */
std::string shown(const Json& j);

/** Text from a file (a name, a key, a path) as error messages quote it: kept whole up to `limit` characters,
 *  else its start and end around "...", so that one long string cannot make a line of megabytes. */
std::string shortened(std::string_view text, std::size_t limit = 80);

}  // namespace lp
