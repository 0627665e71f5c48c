/*
 * Reads a JSON file whole, parses it, and turns a failure into one line an author can act on. A
 * syntax error's byte offset is moved back to the start of the offending token and converted to
 * line and column. Two helpers shorten values and text for such messages.
 */
#include "engine/data/json_file.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace lp {
namespace {

// nlohmann reports a byte offset; authors need a line and a column.
std::string syntax_error(const std::string& file, const std::string& text, std::size_t byte, std::string what) {
  // The offset counts characters read, so 5 means index 4; at the end of the input it is capped to
  // the text size.
  std::size_t end = std::min<std::size_t>(byte == 0 ? 0 : byte - 1, text.size());
  // The offset is the last character read, the end of the offending token: point at its start instead.
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'; };
  if (end < text.size() && text[end] == '"') {
    // Looks back for the opening quote on the same line, passing over quotes that follow a
    // backslash.
    for (std::size_t i = end; i-- > 0 && text[i] != '\n';)
      if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) {
        end = i;
        break;
      }
  } else if (end < text.size() && word(text[end])) {
    while (end > 0 && word(text[end - 1])) --end;
  }
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  const std::size_t column = end - line_start + 1;
  // Drop nlohmann's own "[json.exception...] parse error at ...: " prefix; we give the position ourselves.
  if (const std::size_t at = what.find("parse error"); at != std::string::npos)
    if (const std::size_t colon = what.find(": ", at); colon != std::string::npos) what = what.substr(colon + 2);
  return file + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

}  // namespace

JsonFile read_json_file(const fs::path& path) {
  JsonFile out;
  const std::string file = path.string();
  out.file = file;
  std::error_code ec;
  // A directory, or a path whose status cannot be read, is reported as missing too.
  if (!fs::is_regular_file(path, ec)) {
    out.missing = true;
    out.error = file + ": no such file";
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out.error = file + ": cannot be opened";
    return out;
  }
  std::string text;
  text.resize(static_cast<std::size_t>(fs::file_size(path, ec)));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Keeps only the bytes actually read, if the file gave fewer than its size promised.
  text.resize(static_cast<std::size_t>(in.gcount()));
  out.size = text.size();
  out.doc = std::make_unique<JsonDoc>();
  const JsonParseResult parsed = parse_json(text, *out.doc);
  if (parsed.ok) {
    // The handle points at the heap-allocated document, so it stays valid when the JsonFile is
    // moved, but not once `doc` is gone.
    out.json = Json(out.doc.get(), 0);
  } else {
    out.error = syntax_error(file, text, parsed.error_at, parsed.error);
    out.doc.reset();
  }
  return out;
}

std::string shown(const Json& j) {
  std::string s = j.dump(40);
  // 37 characters and the dots make 40 again.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

std::string shortened(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // Cut between characters, not inside one written in several UTF-8 bytes.
  auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
  // At the default limit of 80, the start gets 51 bytes and the end 26, with 3 for the dots. The
  // adjustments below only shrink both parts, so the limit holds.
  std::size_t head = (limit - 3) * 2 / 3;
  std::size_t tail = text.size() - (limit - 3 - head);
  while (head > 0 && continuation(head)) --head;
  while (tail < text.size() && continuation(tail)) ++tail;
  return std::string(text.substr(0, head)) + "..." + std::string(text.substr(tail));
}

}  // namespace lp
