#pragma once
// One ordered record of what the game asked of the outside world and what came back: banner shows and
// hides, ad loads and shows, listener calls, analytics events, links, share sheets and quit. Each outside
// service appends to the trace of the run, so that a script can check the order of calls across services.
// Any thread may add an entry.

#include <cstddef>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

class ServiceTrace {
 public:
  struct Entry {
    std::size_t seq = 0;  // 1 for the first entry of the run
    double time = 0;      // unscaled seconds of the run when it was added
    std::string kind;     // what happened, e.g. "banner show", "video start", "event", "link", "quit"
    std::string detail;   // to what, e.g. "TopLeft 0 ca-app-1", "inter_1", "MainMenu MainMenu=1"
  };

  /** The unscaled time entries are stamped with from now on; the engine sets it at the start of each frame. */
  void set_time(double now) { m_now.store(now); }
  void add(std::string kind, std::string detail = {});

  /** A copy of every entry, oldest first. */
  std::vector<Entry> entries() const;
  std::size_t size() const;
  /** How many entries are of `kind` (and, when `detail` is given, of that detail exactly). */
  std::size_t count(std::string_view kind, std::optional<std::string_view> detail = std::nullopt) const;
  /** The newest entry of `kind`; none when there is none. */
  std::optional<Entry> last(std::string_view kind) const;
  void clear();

 private:
  mutable std::mutex m_mutex;
  std::atomic<double> m_now{0.0};
  std::vector<Entry> m_entries;
  std::size_t m_next_seq = 1;
};

}  // namespace lp
