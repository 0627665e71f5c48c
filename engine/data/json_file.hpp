#pragma once
// Reading a JSON file of the content folder: its document, or one error line that names the file and,
// for a syntax error, the line and column where it is.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/data/json_doc.hpp"

namespace lp {

struct JsonFile {
  std::unique_ptr<JsonDoc> doc;
  std::optional<Json> json;  // the root value; empty when the file could not be read or parsed
  std::string file;          // the path as opened
  std::string error;         // the whole line, file included, when json is empty
  bool missing = false;      // no such file (callers word that error themselves)
};

JsonFile read_json_file(const std::filesystem::path& path);

/** A value as error messages quote it: compact JSON, cut short. */
std::string shown(const Json& j);

}  // namespace lp
