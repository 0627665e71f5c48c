// The primary network's stand-in: banner views, interstitials and rewarded ads that load after a latency
// with the fill the rules say, and an interstitial or rewarded ad that covers the window until closed.

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "services/ads/stand_in_ads.hpp"
#include "services/ads/stand_in_shared.hpp"

namespace liftpark::services {

namespace {

// Calls on views and ads are traced and counted at once, while their fill is settled later: load
// queues a Pending entry in State, and service_step takes the entries that are due, asks decide
// for the outcome and sets the target's loaded flag. Handlers gathered on the way run at the end
// of that step, on the main thread or the worker. State and the objects it hands out refer to each
// other weakly, so the caller owns a view or ad, except that the shared slot also holds the one on
// screen. Loads asked before the network is up wait in the queue until init has been answered.
enum class LoadKind { Banner, Interstitial, Rewarded };

const char* kind_word(LoadKind kind) {
  switch (kind) {
    case LoadKind::Banner:
      return "banner";
    case LoadKind::Interstitial:
      return "inter";
    case LoadKind::Rewarded:
      return "rewarded";
  }
  return "?";
}

// The detail of the trace lines: position "TopLeft", index 0 and unit "ca-app-1" give "TopLeft 0
// ca-app-1".
std::string detail_of(const AdPlacement& placement, const std::string& id) {
  return fmt::format("{} {} {}", placement.position, placement.index, id);
}

}  // namespace

/** What a view and a full-screen ad have in common: where it sits, its ad unit and its load. */
struct LoadTarget {
  LoadKind kind = LoadKind::Banner;
  std::string id;
  AdPlacement placement;
  // Atomic because a handler on the worker thread may ask for it. A reload leaves the old value in
  // place until its own answer comes.
  std::atomic<bool> loaded{false};
  bool loading = false;
};

// The network object holds the strong reference. A view or ad that outlives it finds its weak
// pointer empty, and its calls then change at most its own flags.
struct StandInPrimaryAds::State {
  lp::Engine* engine = nullptr;
  std::shared_ptr<StandInAdsShared> shared;

  bool initialised = false;
  bool init_pending = false;
  // The frame that asked. service_step answers only in a later one, so the caller has always
  // returned before its handler runs.
  std::uint64_t init_frame = 0;
  double init_due = 0;
  std::vector<std::function<void()>> init_handlers;

  struct Pending {
    // Weak, so that a waiting load does not keep a view alive; the entry is dropped once its
    // target is gone.
    std::weak_ptr<LoadTarget> target;
    std::function<void()> on_loaded;  // banners: the view's handler at the time it loads
    std::uint64_t frame = 0;
    double due = 0;
    bool held = false;  // asked before the network was up: the latency runs from then
  };
  std::vector<Pending> loads;

  std::vector<std::weak_ptr<View>> views;
  std::vector<std::weak_ptr<FullScreen>> ads;

  // Fill rules: an identifier wins over a position's view, which wins over a whole position, then an
  // interstitial set, then the next loads of a kind, then the default.
  std::map<std::string, bool> by_id;
  // Keyed by position and index, so one view can differ from the rest of its position.
  std::map<std::pair<std::string, int>, bool> by_view;
  std::map<std::string, bool> by_position;
  std::map<int, bool> by_set;
  struct Next {
    int count;
    bool banners;
    bool ok;
  };
  std::vector<Next> next;
  bool default_fill = true;

  std::map<std::string, int> requests, shows;

  void trace(std::string kind, std::string detail) {
    engine->platform().trace().add(std::move(kind), std::move(detail));
  }
  // Rewarded ads use the interstitial latency.
  double latency(LoadKind kind) const {
    return kind == LoadKind::Banner ? shared->options.banner_latency : shared->options.interstitial_latency;
  }
  void request(const std::shared_ptr<LoadTarget>& target, std::function<void()> on_loaded);
  bool decide(const LoadTarget& target);
};

class StandInPrimaryAds::View final : public BannerView, public LoadTarget {
 public:
  View(std::weak_ptr<State> state, BannerSize size, AdAnchor anchor)
      : size(size), anchor(anchor), m_state(std::move(state)) {}

  void on_loaded(std::function<void()> handler) override { m_handler = std::move(handler); }
  void load(const AdRequest&) override {
    if (auto state = m_state.lock()) {
      state->trace("banner load", detail_of(placement, id));
      ++state->requests["banner"];
      // The closure holds the view weakly and looks the handler up when it runs: a view released
      // in the meantime is skipped, and a handler set after load is still called.
      state->request(weak_self.lock(), [weak = weak_self] {
        if (auto view = weak.lock(); view && view->m_handler) view->m_handler();
      });
    }
  }
  void show() override { set_visible(true, "banner show"); }
  void hide() override { set_visible(false, "banner hide"); }
  bool visible() const override { return m_visible; }
  bool loaded() const override { return LoadTarget::loaded.load(); }
  const std::string& ad_unit_id() const override { return id; }

  // Filled in by make_banner straight after construction. load locks it to name itself to request,
  // which ignores a null target, so a view without it would never get an answer.
  std::weak_ptr<View> weak_self;
  const BannerSize size;
  const AdAnchor anchor;

 private:
  // Visibility is independent of the fill: a view shown before it has loaded turns up in panels
  // once its load succeeds. Each show counts, even on a view that is already visible.
  void set_visible(bool on, const char* kind) {
    m_visible = on;
    if (auto state = m_state.lock()) {
      state->trace(kind, detail_of(placement, id));
      if (on) ++state->shows["banner"];
    }
  }

  std::weak_ptr<State> m_state;
  std::function<void()> m_handler;
  bool m_visible = false;
};

class StandInPrimaryAds::FullScreen final : public FullScreenAd, public LoadTarget {
 public:
  explicit FullScreen(std::weak_ptr<State> state) : m_state(std::move(state)) {}

  void load(const AdRequest&) override {
    auto state = m_state.lock();
    if (!state) return;
    state->trace(std::string(kind_word(kind)) + " load", detail_of(placement, id));
    ++state->requests[kind_word(kind)];
    // A load after destroy is still traced and counted, but nothing is queued for it.
    if (destroyed) return;
    state->request(weak_self.lock(), {});
  }
  bool is_loaded() const override { return LoadTarget::loaded.load(); }
  void show() override {
    auto state = m_state.lock();
    if (!state) return;
    const std::string word = kind_word(kind);
    const std::string detail = detail_of(placement, id);
    state->trace(word + " show", detail);
    // Counted ahead of the checks below, so show_count includes shows that end up ignored.
    ++state->shows[word];
    // Recorded and ignored: the game has no listener that could hear why.
    if (!is_loaded()) return state->trace(word + " ignored", detail + ": not loaded");
    // Checked before the fill is spent: an ad refused because the slot is taken stays loaded and
    // can be shown later.
    if (state->shared->busy()) return state->trace(word + " ignored", detail + ": another ad is on screen");
    // One fill pays for one show; the ad has to load again before the next.
    LoadTarget::loaded = false;
    on_screen = true;
    state->shared->take_slot(
        kind == LoadKind::Rewarded ? StandInAdsShared::Slot::Rewarded : StandInAdsShared::Slot::Interstitial, id,
        weak_self.lock());
  }
  // Leaves on_screen and the slot alone, so an ad destroyed while it is up goes on covering the
  // window until close_full_screen.
  void destroy() override {
    destroyed = true;
    LoadTarget::loaded = false;
    if (auto state = m_state.lock()) state->trace(std::string(kind_word(kind)) + " destroy", detail_of(placement, id));
  }
  const std::string& ad_unit_id() const override { return id; }

  std::weak_ptr<FullScreen> weak_self;
  bool on_screen = false;
  bool destroyed = false;

 private:
  std::weak_ptr<State> m_state;
};

// Restarting replaces the earlier entry, so two loads of one object in quick succession give one
// answer, timed from the second.
void StandInPrimaryAds::State::request(const std::shared_ptr<LoadTarget>& target, std::function<void()> on_loaded) {
  if (!target) return;
  // A second load of the same object starts it again.
  std::erase_if(loads, [&](const Pending& p) { return p.target.lock() == target; });
  target->loading = true;
  Pending p;
  p.target = target;
  p.on_loaded = std::move(on_loaded);
  p.frame = frame_of(*engine);
  // For a held load the due time set next is provisional; service_step sets it again when the
  // network comes up.
  p.held = !initialised;
  p.due = now_of(*engine) + latency(target->kind);
  loads.push_back(std::move(p));
}

// Call it once per answered load, because a match in `next` uses that rule up.
bool StandInPrimaryAds::State::decide(const LoadTarget& target) {
  // Being offline beats every rule, and returning here leaves the counts in `next` untouched.
  if (!engine->platform().online()) return false;
  if (auto it = by_id.find(target.id); it != by_id.end()) return it->second;
  if (target.kind == LoadKind::Banner) {
    // The narrower rule is tried first: with TopLeft set to fail and view 0 of TopLeft set to
    // fill, view 0 loads and view 1 fails.
    if (auto it = by_view.find({target.placement.position, target.placement.index}); it != by_view.end())
      return it->second;
    if (auto it = by_position.find(target.placement.position); it != by_position.end()) return it->second;
  } else if (auto it = by_set.find(target.placement.index); it != by_set.end()) {
    // For full-screen ads placement.index is the identifier set. Rewarded ads are looked up here
    // as well as interstitials.
    return it->second;
  }
  const bool banner = target.kind == LoadKind::Banner;
  // The oldest rule of the right kind decides. After fill_next(1, true, false) and fill_next(2,
  // true, true), the first banner load fails and the two after it fill.
  for (auto it = next.begin(); it != next.end(); ++it) {
    if (it->banners != banner) continue;
    // Copied first, since the erase below destroys the rule. A count of 2 goes to 1 on the first
    // load, then to 0 on the second, and the rule is removed.
    const bool ok = it->ok;
    if (--it->count <= 0) next.erase(it);
    return ok;
  }
  // A view or ad asked for with no identifier never fills.
  return !target.id.empty() && default_fill;
}

StandInPrimaryAds::StandInPrimaryAds(lp::Engine& engine, std::shared_ptr<StandInAdsShared> shared)
    : m_engine(engine), m_shared(std::move(shared)), m_state(std::make_shared<State>()) {
  m_state->engine = &engine;
  m_state->shared = m_shared;
}

StandInPrimaryAds::~StandInPrimaryAds() {
  // The ad on screen keeps its own object alive; it has nothing to go back to now.
  if (m_shared->slot == StandInAdsShared::Slot::Interstitial || m_shared->slot == StandInAdsShared::Slot::Rewarded)
    m_shared->free_slot();
}

// Handlers collect in a list, so calls made while the answer is pending are all heard together.
// There is no latency here: the due time is now, and only the wait for a later frame remains.
void StandInPrimaryAds::init(std::function<void()> on_complete) {
  m_state->trace("ads init", {});
  if (on_complete) m_state->init_handlers.push_back(std::move(on_complete));
  if (m_state->initialised) {
    // Already up: the handler still hears, in a later frame.
    m_state->init_pending = true;
    m_state->init_frame = frame_of(m_engine);
    m_state->init_due = now_of(m_engine);
    return;
  }
  // The first call's frame stands, so repeated calls cannot push the answer back.
  if (m_state->init_pending) return;
  m_state->init_pending = true;
  m_state->init_frame = frame_of(m_engine);
  m_state->init_due = now_of(m_engine);
}

std::shared_ptr<BannerView> StandInPrimaryAds::make_banner(std::string ad_unit_id, BannerSize size, AdAnchor anchor,
                                                           AdPlacement placement) {
  auto view = std::make_shared<View>(m_state, size, anchor);
  view->weak_self = view;
  view->kind = LoadKind::Banner;
  view->id = std::move(ad_unit_id);
  view->placement = std::move(placement);
  // Dead entries are cleared whenever a view is made, which keeps the list from growing as views
  // are recreated. The order stays oldest to newest, and view() relies on that.
  std::erase_if(m_state->views, [](const std::weak_ptr<View>& v) { return v.expired(); });
  m_state->views.push_back(view);
  return view;
}

namespace {

// The counterpart of make_banner for both full-screen kinds. `kind` is set only after
// construction, and it then selects the trace words, the latency and the slot.
template <class Ad, class State>
std::shared_ptr<Ad> make_full_screen(const std::shared_ptr<State>& state, LoadKind kind, std::string id,
                                     AdPlacement placement) {
  auto ad = std::make_shared<Ad>(state);
  ad->weak_self = ad;
  ad->kind = kind;
  ad->id = std::move(id);
  ad->placement = std::move(placement);
  std::erase_if(state->ads, [](const auto& a) { return a.expired(); });
  state->ads.push_back(ad);
  return ad;
}

}  // namespace

std::shared_ptr<FullScreenAd> StandInPrimaryAds::make_interstitial(std::string ad_unit_id, AdPlacement placement) {
  return make_full_screen<FullScreen>(m_state, LoadKind::Interstitial, std::move(ad_unit_id), std::move(placement));
}

std::shared_ptr<FullScreenAd> StandInPrimaryAds::make_rewarded(std::string ad_unit_id, AdPlacement placement) {
  return make_full_screen<FullScreen>(m_state, LoadKind::Rewarded, std::move(ad_unit_id), std::move(placement));
}

// Initialisation is settled before the loads, so a load held for it can be served in the same
// step: with init and load both asked in frame 10 and a latency of 0, frame 11 answers both.
void StandInPrimaryAds::service_step(double now) {
  State& s = *m_state;
  const std::uint64_t frame = frame_of(m_engine);
  // Handlers are only collected until the flags and traces of this step are settled. They then see
  // every result at once, and a load they ask for cannot disturb the loops over `loads`.
  std::vector<std::function<void()>> handlers;
  if (s.init_pending && frame > s.init_frame && now >= s.init_due) {
    s.init_pending = false;
    if (!s.initialised) {
      s.initialised = true;
      s.trace("ads ready", {});
      // Loads held for the network start their latency now.
      for (State::Pending& p : s.loads)
        if (p.held) {
          p.held = false;
          if (auto t = p.target.lock()) p.due = now + s.latency(t->kind);
        }
    }
    // Moved out and cleared so that each handler runs once, including those added after the
    // network came up.
    for (auto& h : s.init_handlers) handlers.push_back(std::move(h));
    s.init_handlers.clear();
  }
  std::vector<State::Pending> due;
  std::erase_if(s.loads, [&](State::Pending& p) {
    // A held load stays queued unless its target has died.
    if (p.held || p.target.expired()) return p.target.expired();
    // Both conditions count: a frame later than the request, even at latency 0, and the due time.
    // The 1e-9 keeps rounding from costing a load one more frame. Asked at 2.0 with a latency of
    // 0.5, it is served by the first step at 2.5 or after.
    if (frame <= p.frame || now + 1e-9 < p.due) return false;
    due.push_back(std::move(p));
    return true;
  });
  for (State::Pending& p : due) {
    auto target = p.target.lock();
    if (!target) continue;
    target->loading = false;
    const bool ok = s.decide(*target);
    const std::string detail = detail_of(target->placement, target->id);
    const std::string word = kind_word(target->kind);
    if (!ok) {
      // A failed reload takes away an earlier fill: a banner that was up drops out of panels
      // though it still counts as visible. No handler is told; the failure shows only in the trace
      // and the flag.
      target->loaded = false;
      s.trace(word + " failed", detail + (m_engine.platform().online() ? "" : " NO_NETWORK"));
      continue;
    }
    target->loaded = true;
    s.trace(word + " loaded", detail);
    // Full-screen ads queue an empty function, so only banners add a handler here.
    if (p.on_loaded) handlers.push_back(std::move(p.on_loaded));
  }
  if (handlers.empty()) return;
  if (m_shared->callbacks == AdCallbacks::Worker) return m_shared->run_on_worker(std::move(handlers));
  for (const auto& h : handlers) m_engine.guarded(nullptr, "ad handler", h);
}

// Negative values become 0. Queued loads keep the due time they have, except held ones, which read
// the latency again when the network comes up.
void StandInPrimaryAds::set_banner_latency(double seconds) {
  m_shared->options.banner_latency = std::max(0.0, seconds);
}
void StandInPrimaryAds::set_interstitial_latency(double seconds) {
  m_shared->options.interstitial_latency = std::max(0.0, seconds);
}
void StandInPrimaryAds::set_default_fill(bool ok) { m_state->default_fill = ok; }
void StandInPrimaryAds::fill_id(std::string ad_unit_id, bool ok) { m_state->by_id[std::move(ad_unit_id)] = ok; }
void StandInPrimaryAds::fill_position(std::string position, std::optional<int> index, bool ok) {
  if (index)
    m_state->by_view[{std::move(position), *index}] = ok;
  else
    m_state->by_position[std::move(position)] = ok;
}
void StandInPrimaryAds::fill_interstitial_set(int set, bool ok) { m_state->by_set[set] = ok; }
void StandInPrimaryAds::fill_next(int count, bool banners, bool ok) {
  // A count of 0 or less adds no rule; otherwise decide would still spend it on one load.
  if (count > 0) m_state->next.push_back({count, banners, ok});
}
void StandInPrimaryAds::set_callbacks(AdCallbacks mode) { m_shared->callbacks = mode; }

// Returns false for a video, which has to be ended through its own network.
bool StandInPrimaryAds::close_full_screen() {
  const auto slot = m_shared->slot;
  if (slot != StandInAdsShared::Slot::Interstitial && slot != StandInAdsShared::Slot::Rewarded) return false;
  // Marked and traced before the slot is freed: the slot may hold the last strong reference, after
  // which this weak list could no longer reach the ad.
  for (const auto& weak : m_state->ads)
    if (auto ad = weak.lock(); ad && ad->on_screen) {
      ad->on_screen = false;
      m_state->trace(std::string(kind_word(ad->kind)) + " close", detail_of(ad->placement, ad->id));
    }
  m_shared->free_slot();
  return true;
}

// Walks backwards so that a recreated view hides an older one that is still alive. With no match,
// `exists` is false.
StandInPrimaryAds::ViewState StandInPrimaryAds::view(const std::string& position, int index) const {
  for (auto it = m_state->views.rbegin(); it != m_state->views.rend(); ++it)
    if (auto v = it->lock(); v && v->placement.position == position && v->placement.index == index)
      return ViewState{true, v->visible(), v->loaded(), v->id};
  return {};
}

int StandInPrimaryAds::visible_count(const std::string& position) const {
  int n = 0;
  for (const auto& weak : m_state->views)
    if (auto v = weak.lock(); v && v->placement.position == position && v->visible()) ++n;
  return n;
}

// `visible` here means that the ad is on screen. Rewarded ads with the same index are passed over.
std::optional<StandInPrimaryAds::ViewState> StandInPrimaryAds::interstitial(int set) const {
  for (auto it = m_state->ads.rbegin(); it != m_state->ads.rend(); ++it)
    if (auto a = it->lock(); a && a->kind == LoadKind::Interstitial && a->placement.index == set)
      return ViewState{true, a->on_screen, a->is_loaded(), a->id};
  return std::nullopt;
}

int StandInPrimaryAds::live_interstitials() const {
  int n = 0;
  for (const auto& weak : m_state->ads)
    if (auto a = weak.lock(); a && a->kind == LoadKind::Interstitial) ++n;
  return n;
}

int StandInPrimaryAds::request_count(const std::string& kind) const {
  const auto it = m_state->requests.find(kind);
  return it == m_state->requests.end() ? 0 : it->second;
}

int StandInPrimaryAds::show_count(const std::string& kind) const {
  const auto it = m_state->shows.find(kind);
  return it == m_state->shows.end() ? 0 : it->second;
}

bool StandInPrimaryAds::initialised() const { return m_state->initialised; }

// Views of one position with equal rectangles merge into one panel. Three views made in the order
// 2, 0, 1 give a count of 3, index 0 and the ad unit of view 0, while size and anchor come from
// the first view found.
std::vector<AdPanel> StandInPrimaryAds::panels(float width, float height) const {
  std::vector<AdPanel> out;
  for (const auto& weak : m_state->views) {
    auto v = weak.lock();
    if (!v || !v->visible() || !v->loaded()) continue;
    const AdRect rect = banner_rect(v->size, v->anchor, width, height);
    auto same = std::find_if(out.begin(), out.end(),
                             [&](const AdPanel& p) { return p.position == v->placement.position && p.rect == rect; });
    if (same != out.end()) {
      ++same->count;
      if (v->placement.index < same->index) {
        same->index = v->placement.index;
        same->id = v->id;
      }
      continue;
    }
    out.push_back(AdPanel{rect, v->placement.position, v->placement.index, v->id, 1, v->size, v->anchor});
  }
  return out;
}

}  // namespace liftpark::services
