/*
 * Carries out the game's requests to open a link, copy text or quit, and records each one whether
 * or not anything outside acts on it. A link is traced, rewritten if it is a store link, checked,
 * and only then given to the launcher if one is installed. The check works on the rewritten
 * address, while the record keeps the link as asked.
 */
#include "engine/platform/platform.hpp"

#include "engine/platform/log.hpp"

namespace lp {

namespace {

// Matched as an exact, case-sensitive prefix; what follows it is taken as the id.
constexpr std::string_view k_store_link = "market://details?id=";
constexpr std::string_view k_store_path = "/store/apps/details?id=";

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The scheme as URLs write it: a letter, then letters, digits, '+', '-' or '.', up to the first ':'.
std::optional<std::string_view> scheme_of(std::string_view url) {
  const std::size_t colon = url.find(':');
  // Testing for colon 0 also covers ":x", and a missing colon covers the empty string, so url[0]
  // is read only when it exists.
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = url[i];
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return url.substr(0, colon);
}

// The link as a log line may show it: control bytes and bytes past ASCII as \xNN, at most 160 bytes.
std::string shown(std::string_view link) {
  // Counts bytes of the link, not of the output, where an escaped byte takes four characters. A
  // 200-byte link shows its first 160 bytes, then "... (200 bytes)".
  constexpr std::size_t k_shown = 160;
  std::string out;
  for (std::size_t i = 0; i < link.size() && i < k_shown; ++i) {
    const auto c = static_cast<unsigned char>(link[i]);
    if (c < 0x20 || c >= 0x7f)
      out += fmt::format("\\x{:02x}", c);
    else
      out += static_cast<char>(c);
  }
  if (link.size() > k_shown) out += fmt::format("... ({} bytes)", link.size());
  return out;
}

}  // namespace

std::string_view platform_kind_name(PlatformKind kind) { return kind == PlatformKind::Android ? "android" : "desktop"; }

// Exact, lower-case names only; anything else gives nullopt, leaving the choice of a default to
// the caller.
std::optional<PlatformKind> platform_kind_from_name(std::string_view name) {
  if (name == "desktop") return PlatformKind::Desktop;
  if (name == "android") return PlatformKind::Android;
  return std::nullopt;
}

// Stops at the first problem found, so the order of the tests decides which reason is logged.
LinkCheck check_link(std::string_view url) {
  LinkCheck check;
  const std::optional<std::string_view> scheme = scheme_of(url);
  // Filled in before any test can return, because the refusal line names the scheme whatever the
  // problem is.
  check.scheme = scheme ? std::string(*scheme) : "none";
  if (url.size() > Platform::k_max_link_length) {
    check.problem = fmt::format("longer than {} bytes", Platform::k_max_link_length);
    return check;
  }
  // Blanks and control characters would split the address or hide part of it; bytes past ASCII may be
  // blanks or direction marks of their own, and a stored address is written with %-escapes anyway.
  for (const char ch : url) {
    // Where char is signed, a byte past ASCII would be negative and be reported as a control
    // character without this cast.
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      check.problem = "holds a blank";
      return check;
    }
    if (c < 0x20 || c == 0x7f) {
      check.problem = "holds a control character";
      return check;
    }
    if (c > 0x7f) {
      check.problem = "holds a byte that is not plain ASCII";
      return check;
    }
  }
  if (!scheme) {
    check.problem = url.starts_with('-') ? "starts with '-'" : "is not an absolute address";
    return check;
  }
  // "localhost:8080" ends here: its text before the colon reads as a valid scheme, "localhost".
  if (!equals_ignoring_case(*scheme, "http") && !equals_ignoring_case(*scheme, "https")) {
    check.problem = "is not an http or https address";
    return check;
  }
  const std::string_view rest = url.substr(scheme->size() + 1);
  if (!rest.starts_with("//")) {
    check.problem = "has no '//' and host after its scheme";
    return check;
  }
  // The authority runs from after "//" to the first '/', '?' or '#'. With none of these, npos - 2
  // is still a huge count, so substr takes the rest.
  std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  // Drops user information before looking for the host: "user@host:80" leaves "host:80", while
  // "user@" leaves nothing and ":80" starts with the port, so both have no host.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty() || authority.front() == ':') check.problem = "has no host";
  return check;
}

void Platform::open_link(std::string_view link, std::string_view key) {
  LinkRecord record{std::string(link), std::string(key), "", false};
  m_trace.add("link", std::string(link));
  const std::string target =
      link.starts_with(k_store_link) ? store_page(link.substr(k_store_link.size())) : std::string(link);
  const std::string key_text = key.empty() ? "no stored key" : fmt::format("key '{}'", key);
  if (link.empty()) {
    log::info("link: {} is empty; nothing to open", key_text);
  } else if (const LinkCheck check = check_link(target); !check.ok()) {
    record.refused = true;
    ++m_refused;
    log::warn("link refused: {}, scheme '{}': '{}' {}", key_text, check.scheme, shown(target), check.problem);
  } else {
    // Set before the launch and kept if it fails or no launcher is installed, so the record tells
    // what passed the check, not what opened.
    record.launched = target;
    std::string error;
    if (m_launcher && !m_launcher->launch(target, error))
      log::error("link: {}: '{}' could not be opened: {}", key_text, shown(target), error);
    // The record is pushed below, so the current size is the index it will get: with two links
    // stored, this one becomes links()[2].
    m_last_launched = m_links.size();
  }
  m_links.push_back(std::move(record));
}

// An index is stored because growing the vector can move its records; for the same reason the
// returned pointer holds only until the next open_link.
const LinkRecord* Platform::last_launched() const { return m_last_launched ? &m_links[*m_last_launched] : nullptr; }

std::string Platform::store_page(std::string_view id) const {
  return "https://" + m_store_host + std::string(k_store_path) + std::string(id);
}

void Platform::copy_to_clipboard(std::string text, std::string notice) {
  std::string error;
  // The writer runs before text is moved from. A failure is only logged: the text is still
  // recorded and the notice still shown.
  if (m_clipboard_writer && !m_clipboard_writer(text, error)) log::error("clipboard: cannot copy the text: {}", error);
  m_clipboard = std::move(text);
  m_notice = std::move(notice);
  if (m_notice_listener) m_notice_listener(m_notice, k_notice_seconds);
}

void Platform::request_quit() {
  // Repeated requests log one line but add a trace entry each time.
  if (!m_quit) log::info("quit requested");
  m_trace.add("quit");
  m_quit = true;
}

}  // namespace lp
