#pragma once
// What the device the game runs on does for the screens: open a link, copy text to the clipboard with a
// short notice that says so, quit, and which kind of device it is. Every request is recorded as asked, so
// tests and scripts see what the game wanted; only the window build installs what really opens a browser
// or writes the system clipboard (headless runs, scripts and tests launch nothing).

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/service_trace.hpp"

namespace lp {

/** The game's builds share one code path; a few screens branch on the device they run on. */
enum class PlatformKind { Desktop, Android };

/** "desktop" or "android". */
std::string_view platform_kind_name(PlatformKind kind);
std::optional<PlatformKind> platform_kind_from_name(std::string_view name);

/** Hands a URL to whatever shows it. */
class LinkLauncher {
 public:
  virtual ~LinkLauncher() = default;
  /** Starts showing `url`, passed on as it stands; false with the reason in `error` when nothing started. */
  virtual bool launch(const std::string& url, std::string& error) = 0;
};

/** Whether a link may be handed to a browser: the scheme as written ("none" when there is none), and why
 *  it may not ("" when it may). */
struct LinkCheck {
  std::string scheme;
  std::string problem;
  bool ok() const { return problem.empty(); }
};

/** Only an absolute http or https address of at most k_max_link_length bytes of plain printable ASCII with
 *  no blanks, and with a host, may be launched. */
LinkCheck check_link(std::string_view url);

/** One request to open a link. */
struct LinkRecord {
  std::string link;      // as the game asked, unchanged
  std::string key;       // the stored key the link came from, for the log; "" for none
  std::string launched;  // what was handed to the launcher; "" when nothing was
  bool refused = false;  // refused by check_link (an empty link is not refused: there was nothing to open)
};

class Platform {
 public:
  static constexpr std::size_t k_max_link_length = 2048;
  /** The store page's host by default; the app may set another. */
  static constexpr const char* k_default_store_host = "store.liftpark.example";
  /** How long the clipboard notice stays up, in unscaled seconds. */
  static constexpr double k_notice_seconds = 2.5;

  PlatformKind kind() const { return m_kind; }
  void set_kind(PlatformKind kind) { m_kind = kind; }
  bool is_android() const { return m_kind == PlatformKind::Android; }

  // ---- links ----
  /**
   * The one way the game opens a link. It is recorded unchanged. A store link "market://details?id=ID" is
   * shown as the store's web page for ID (store_page). The address then goes to the launcher only when
   * check_link passes it; otherwise it is refused with a log line naming `key` and the scheme. An empty
   * link opens nothing.
   */
  void open_link(std::string_view link, std::string_view key);
  /** Installs what launches links (the window build's desktop opener); null records them only. */
  void set_link_launcher(std::unique_ptr<LinkLauncher> launcher) { m_launcher = std::move(launcher); }
  bool launches_links() const { return m_launcher != nullptr; }
  const std::vector<LinkRecord>& links() const { return m_links; }
  std::size_t links_refused() const { return m_refused; }
  /** The latest link handed to the launcher (recorded only, when there is none); null before the first. */
  const LinkRecord* last_launched() const;

  /** "https://HOST/store/apps/details?id=" followed by `id` as it stands. */
  std::string store_page(std::string_view id) const;
  void set_store_host(std::string host) { m_store_host = std::move(host); }
  const std::string& store_host() const { return m_store_host; }

  // ---- clipboard ----
  /** Puts `text` on the clipboard (through the writer the window build installs; recorded either way) and
   *  shows `notice` for k_notice_seconds through the notice listener. */
  void copy_to_clipboard(std::string text, std::string notice);
  /** The latest text copied; none before the first. */
  const std::optional<std::string>& clipboard() const { return m_clipboard; }
  /** The latest notice shown; "" before the first. */
  const std::string& last_notice() const { return m_notice; }
  /** Writes the system clipboard; false with the reason when it cannot. */
  using ClipboardWriter = std::function<bool(const std::string& text, std::string& error)>;
  void set_clipboard_writer(ClipboardWriter writer) { m_clipboard_writer = std::move(writer); }
  using NoticeListener = std::function<void(const std::string& text, double seconds)>;
  void set_notice_listener(NoticeListener listener) { m_notice_listener = std::move(listener); }

  // ---- outside services ----
  /** The ordered record of every request to the outside world this run (service_trace.hpp). */
  ServiceTrace& trace() { return m_trace; }
  const ServiceTrace& trace() const { return m_trace; }
  /** Whether the device has a network; every outside service behaves as offline while it has none. Any
   *  thread may read it. */
  bool online() const { return m_online.load(); }
  void set_online(bool online) { m_online.store(online); }

  // ---- quit ----
  /** Asks the app to end: the window closes at the end of the frame and the process exits 0; a headless run
   *  ends its loop; a script notes it and goes on, so that its expectations can follow. */
  void request_quit();
  bool quit_requested() const { return m_quit; }

 private:
  PlatformKind m_kind = PlatformKind::Desktop;
  std::unique_ptr<LinkLauncher> m_launcher;
  std::vector<LinkRecord> m_links;
  std::size_t m_refused = 0;
  std::optional<std::size_t> m_last_launched;
  std::string m_store_host = k_default_store_host;
  std::optional<std::string> m_clipboard;
  std::string m_notice;
  ClipboardWriter m_clipboard_writer;
  NoticeListener m_notice_listener;
  bool m_quit = false;
  ServiceTrace m_trace;
  std::atomic<bool> m_online{true};
};

}  // namespace lp
