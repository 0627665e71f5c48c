// The video network's stand-in: an initialisation, loads per placement that join a load already running,
// and shows that start in the next frame, play for the video's length on the unscaled clock and complete,
// or are skipped. Every listener call is made in the service step on the main thread.

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "services/ads/stand_in_ads.hpp"
#include "services/ads/stand_in_shared.hpp"

namespace liftpark::services {

namespace {

// Calls record what was asked and leave the answer to service_step, which runs the short answers
// in State::later first, then ends a pending initialisation, then serves the loads that are due,
// and last ends the video on screen. A placement must have loaded before show accepts it, and an
// accepted show spends that load. The video holds the window slot shared with the primary network
// from show until finish, or until the destructor frees it. Latencies and the playing time are
// measured on the engine's unscaled clock.
constexpr std::array<const char*, 5> k_placements{"inter_1", "inter_2", "inter_3", "rewardedVideo", "Banner_Android"};

struct Outcome {
  bool ok = true;
  std::string error, message;
};

}  // namespace

struct StandInVideoAds::State {
  lp::Engine* engine = nullptr;
  std::shared_ptr<StandInAdsShared> shared;
  // The closures queued here keep a plain pointer or reference to this State. That holds because
  // State owns the queue, so they cannot outlive it.
  LaterQueue later;

  bool initialised = false;
  bool init_pending = false;
  std::uint64_t init_frame = 0;
  double init_due = 0;
  VideoInitListener init_listener;
  Outcome init_outcome;
  int inits = 0;
  std::string game_id;
  bool test_mode = false;

  // At most one runs per placement; requests that join it add a listener and share its answer.
  struct Load {
    std::string placement;
    std::vector<VideoLoadListener> listeners;
    std::uint64_t frame = 0;
    double due = 0;
    bool held = false;
  };
  std::vector<Load> loads;
  // Scripted outcomes per placement, used when a load is served rather than when it is asked for.
  // Requests that joined one load use up one outcome between them.
  std::map<std::string, std::deque<Outcome>> queued;
  std::map<std::string, int> load_counts;
  // Placements ready to show, each listed once. show takes its entry out.
  std::vector<std::string> loaded;
  bool default_fill = true;
  std::string next_show_error;

  // The video on screen.
  std::string placement;
  VideoShowListener show_listener;
  std::uint64_t show_frame = 0;
  bool started = false;
  std::uint64_t start_frame = 0;
  double start_time = 0;
  double length = 0;
  // An end asked for by click or script, kept until service_step may finish the video; it can be
  // set before the start.
  std::optional<ShowCompletion> end_asked;

  void trace(std::string kind, std::string detail) {
    engine->platform().trace().add(std::move(kind), std::move(detail));
  }
  bool is_loaded(const std::string& p) const { return std::find(loaded.begin(), loaded.end(), p) != loaded.end(); }
  void run(const std::function<void()>& fn) { engine->guarded(nullptr, "video listener", fn); }
  /** A load's answer to every request that joined it, in a later frame. */
  void answer_load(const std::string& p, std::vector<VideoLoadListener> listeners, const Outcome& outcome);
  void fail_show(const std::string& p, VideoShowListener listener, std::string error, std::string message);
  void finish(ShowCompletion state);
};

// The loaded list is updated before any listener runs, so a listener may call show from its loaded
// callback. A failure also removes the fill of an earlier load.
void StandInVideoAds::State::answer_load(const std::string& p, std::vector<VideoLoadListener> listeners,
                                         const Outcome& outcome) {
  if (outcome.ok) {
    if (!is_loaded(p)) loaded.push_back(p);
    trace("video loaded", p);
  } else {
    std::erase(loaded, p);
    trace("video load failed", p + " " + outcome.error);
  }
  for (const VideoLoadListener& l : listeners) {
    if (outcome.ok && l.loaded) run([&] { l.loaded(p); });
    if (!outcome.ok && l.failed_to_load) run([&] { l.failed_to_load(p, outcome.error, outcome.message); });
  }
}

// Only queues the refusal: the slot and the video on screen are not touched.
void StandInVideoAds::State::fail_show(const std::string& p, VideoShowListener listener, std::string error,
                                       std::string message) {
  // Traced when the game hears it, in line with the other answers.
  later.add(frame_of(*engine),
            [this, p, listener = std::move(listener), error = std::move(error), message = std::move(message)] {
              trace("video failure", p + " " + error);
              if (listener.failure) run([&] { listener.failure(p, error, message); });
            });
}

// Everything about the video is cleared and the slot is freed before the listener hears, so that
// its complete callback can show the next ad at once.
void StandInVideoAds::State::finish(ShowCompletion state) {
  const std::string p = placement;
  // Moved out first, because a show made from the callback stores its own listener in
  // show_listener.
  VideoShowListener listener = std::move(show_listener);
  show_listener = {};
  placement.clear();
  started = false;
  end_asked.reset();
  shared->free_slot();
  trace("video complete", p + " " + show_completion_name(state));
  if (listener.complete) run([&] { listener.complete(p, state); });
}

StandInVideoAds::StandInVideoAds(lp::Engine& engine, std::shared_ptr<StandInAdsShared> shared)
    : m_engine(engine), m_shared(std::move(shared)), m_state(std::make_shared<State>()) {
  m_state->engine = &engine;
  m_state->shared = m_shared;
}

// Frees the slot only if a video has it, and without telling that video's listener.
StandInVideoAds::~StandInVideoAds() {
  if (m_shared->slot == StandInAdsShared::Slot::Video) m_shared->free_slot();
}

bool StandInVideoAds::known_placement(const std::string& placement) {
  return std::find(k_placements.begin(), k_placements.end(), placement) != k_placements.end();
}

bool StandInVideoAds::is_initialized() const { return m_state->initialised; }

// The game id and test mode follow the latest call, even one that starts nothing.
void StandInVideoAds::initialize(std::string game_id, bool test_mode, VideoInitListener listener) {
  State& s = *m_state;
  ++s.inits;
  s.trace("video init", game_id);
  s.game_id = std::move(game_id);
  s.test_mode = test_mode;
  // Already up: recorded, nobody hears. Pending: this call joins the first one.
  if (s.initialised || s.init_pending) return;
  s.init_pending = true;
  s.init_listener = std::move(listener);
  s.init_frame = frame_of(m_engine);
  s.init_due = now_of(m_engine) + m_shared->options.video_init_latency;
}

void StandInVideoAds::load(std::string placement, VideoLoadListener listener) {
  State& s = *m_state;
  // Counted ahead of the checks, so load_count includes refused requests and those that join a
  // running load.
  ++s.load_counts[placement];
  s.trace("video load", placement);
  const std::uint64_t frame = frame_of(m_engine);
  if (!known_placement(placement)) {
    s.later.add(frame, [&s, placement, listener = std::move(listener)] {
      s.answer_load(placement, {listener}, Outcome{false, "BAD_PLACEMENT", "no placement named " + placement});
    });
    return;
  }
  // While initialisation is pending a load is accepted and held; it is refused only when none has
  // been asked for or the last one failed.
  if (!s.initialised && !s.init_pending) {
    s.later.add(frame, [&s, placement, listener = std::move(listener)] {
      s.answer_load(placement, {listener}, Outcome{false, "NOT_INITIALISED", "the network has not been initialised"});
    });
    return;
  }
  // A joining request takes over the running load's timing. With a latency of 1 s, requests at
  // 10.0 and 10.7 are both answered at 11.0.
  for (State::Load& running : s.loads)
    if (running.placement == placement) {
      running.listeners.push_back(std::move(listener));
      return;
    }
  State::Load l;
  l.placement = std::move(placement);
  l.listeners.push_back(std::move(listener));
  l.frame = frame;
  // A held load gets its real due time when initialisation completes.
  l.held = !s.initialised;
  l.due = now_of(m_engine) + m_shared->options.video_load_latency;
  s.loads.push_back(std::move(l));
}

void StandInVideoAds::show(std::string placement, VideoShowListener listener) {
  State& s = *m_state;
  s.trace("video show", placement);
  // Tested first, so a show refused for a taken slot uses up neither the error set by
  // fail_next_show nor the placement's load.
  if (m_shared->busy())
    return s.fail_show(placement, std::move(listener), "ALREADY_SHOWING", "another ad is on screen");
  if (!s.next_show_error.empty()) {
    std::string error = std::exchange(s.next_show_error, {});
    return s.fail_show(placement, std::move(listener), std::move(error), "the show failed");
  }
  if (!s.is_loaded(placement))
    return s.fail_show(placement, std::move(listener), "NOT_READY", placement + " has not loaded");
  // A shown placement has to load again before its next show.
  std::erase(s.loaded, placement);
  // Taken now rather than at the start, so a second show in the same frame is already refused.
  m_shared->take_slot(StandInAdsShared::Slot::Video, placement);
  s.placement = std::move(placement);
  s.show_listener = std::move(listener);
  s.show_frame = frame_of(m_engine);
  s.started = false;
  // Copied for this video; a later set_length applies from the next show on.
  s.length = m_shared->options.video_length;
  s.end_asked.reset();
  // In line with the other answers of this frame, so they reach the game in the order they were asked.
  s.later.add(s.show_frame, [&s] {
    if (s.placement.empty() || s.started) return;
    s.started = true;
    // The clock starts here, so the wait between show and start does not shorten the video.
    s.start_frame = frame_of(*s.engine);
    s.start_time = now_of(*s.engine);
    s.trace("video start", s.placement);
    const std::string p = s.placement;
    if (s.show_listener.start) s.run([&] { s.show_listener.start(p); });
  });
}

void StandInVideoAds::banner_set_position(VideoBannerPosition position) {
  m_state->trace("video banner position", position == VideoBannerPosition::BottomCenter ? "bottom" : "top");
}

// Banners have no latency and no check of the placement or of initialisation: the answer comes in
// a later frame and depends only on whether the platform is online at that point.
void StandInVideoAds::banner_load(std::string placement, std::function<void()> loaded,
                                  std::function<void(const std::string& message)> error) {
  State& s = *m_state;
  s.trace("video banner load", placement);
  s.later.add(frame_of(m_engine), [&s, loaded = std::move(loaded), error = std::move(error)] {
    if (!s.engine->platform().online()) {
      if (error) s.run([&] { error("NO_NETWORK"); });
    } else if (loaded) {
      s.run(loaded);
    }
  });
}

// Showing and hiding a banner leaves only a trace entry; no state is kept.
void StandInVideoAds::banner_show(std::string placement) { m_state->trace("video banner show", placement); }
void StandInVideoAds::banner_hide() { m_state->trace("video banner hide", {}); }

void StandInVideoAds::service_step(double now) {
  State& s = *m_state;
  const std::uint64_t frame = frame_of(m_engine);
  // These run before the rest, so a video that starts in this step already has its start frame
  // when its end is checked below.
  s.later.run_due(frame, [&](const std::function<void()>& fn) { fn(); });

  if (s.init_pending && frame > s.init_frame && now + 1e-9 >= s.init_due) {
    // Cleared before any listener runs, so that a failed callback can call initialize again.
    s.init_pending = false;
    Outcome outcome = s.init_outcome;
    // Being offline overrides whatever set_init_outcome asked for.
    if (!m_engine.platform().online()) outcome = Outcome{false, "NO_NETWORK", "no network"};
    s.initialised = outcome.ok;
    VideoInitListener listener = std::move(s.init_listener);
    s.init_listener = {};
    if (outcome.ok) {
      s.trace("video init complete", s.game_id);
      for (State::Load& l : s.loads)
        if (l.held) l.held = false, l.due = now + m_shared->options.video_load_latency;
      if (listener.complete) s.run(listener.complete);
    } else {
      s.trace("video init failed", outcome.error);
      // The loads that waited for it cannot be served.
      std::vector<State::Load> held;
      // Taken out before the failed listener runs: if that listener calls initialize and load
      // again, its new loads wait for the new attempt instead of failing with these.
      std::erase_if(s.loads, [&](State::Load& l) { return l.held ? (held.push_back(std::move(l)), true) : false; });
      if (listener.failed) s.run([&] { listener.failed(outcome.error, outcome.message); });
      for (State::Load& l : held)
        s.answer_load(l.placement, std::move(l.listeners),
                      Outcome{false, "NOT_INITIALISED", "the network failed to initialise"});
    }
  }

  std::vector<State::Load> due;
  // Due loads leave the list before they are answered, so a listener that asks for the same
  // placement again starts a new load instead of joining the finished one.
  std::erase_if(s.loads, [&](State::Load& l) {
    if (l.held || frame <= l.frame || now + 1e-9 < l.due) return false;
    due.push_back(std::move(l));
    return true;
  });
  for (State::Load& l : due) {
    Outcome outcome{s.default_fill, s.default_fill ? "" : "NO_FILL", s.default_fill ? "" : "no ad to show"};
    // A queued outcome replaces the default fill, oldest first.
    if (auto q = s.queued.find(l.placement); q != s.queued.end() && !q->second.empty()) {
      outcome = q->second.front();
      q->second.pop_front();
    }
    // Offline wins over a queued outcome, which has been used up by then all the same.
    if (!m_engine.platform().online()) outcome = Outcome{false, "NO_NETWORK", "no network"};
    s.answer_load(l.placement, std::move(l.listeners), outcome);
  }

  if (s.placement.empty() || !s.started) return;
  // The end comes at least one frame after the start, even for a length of 0 or an end asked for
  // early, so the game hears start and complete in separate frames.
  if (frame <= s.start_frame) return;
  if (s.end_asked) return s.finish(*s.end_asked);
  // A video of 5 s started at 20.0 completes in the first step at 25.0 or after. A negative length
  // never ends by itself.
  if (s.length >= 0 && now + 1e-9 >= s.start_time + s.length) s.finish(ShowCompletion::Completed);
}

// Stays in force for every later initialisation until set again.
void StandInVideoAds::set_init_outcome(bool ok, std::string error, std::string message) {
  m_state->init_outcome = Outcome{ok, std::move(error), std::move(message)};
}
void StandInVideoAds::set_init_latency(double seconds) {
  m_shared->options.video_init_latency = std::max(0.0, seconds);
}
void StandInVideoAds::set_load_latency(double seconds) {
  m_shared->options.video_load_latency = std::max(0.0, seconds);
}
void StandInVideoAds::queue_load(std::string placement, bool ok, std::string error, std::string message) {
  m_state->queued[std::move(placement)].push_back(Outcome{ok, std::move(error), std::move(message)});
}
void StandInVideoAds::set_default_fill(bool ok) { m_state->default_fill = ok; }
// Not raised to 0 like the latencies, because a negative length has a meaning of its own.
void StandInVideoAds::set_length(double seconds) { m_shared->options.video_length = seconds; }
void StandInVideoAds::fail_next_show(std::string error) { m_state->next_show_error = std::move(error); }

bool StandInVideoAds::click() {
  State& s = *m_state;
  if (s.placement.empty() || !s.started) return false;
  s.trace("video click", s.placement);
  // Placement and listener are copied, since finish may clear both before this answer runs.
  s.later.add(frame_of(m_engine), [&s, p = s.placement, listener = s.show_listener] {
    if (listener.click) s.run([&] { listener.click(p); });
  });
  return true;
}

// Only records the wish; service_step ends the video once it has started and a frame has passed. A
// second call before then replaces the state.
bool StandInVideoAds::complete(ShowCompletion state) {
  if (m_state->placement.empty()) return false;
  m_state->end_asked = state;
  return true;
}

int StandInVideoAds::init_count() const { return m_state->inits; }
const std::string& StandInVideoAds::game_id() const { return m_state->game_id; }
bool StandInVideoAds::test_mode() const { return m_state->test_mode; }
int StandInVideoAds::load_count(const std::string& placement) const {
  const auto it = m_state->load_counts.find(placement);
  return it == m_state->load_counts.end() ? 0 : it->second;
}
std::string StandInVideoAds::showing() const { return m_state->placement; }
bool StandInVideoAds::started() const { return m_state->started; }
// A held video gives -1 and one that has not started gives its full length. Started at 20.0 with 5
// s to play, it gives 3 at 22.0, and 0 once the time is past.
double StandInVideoAds::remaining() const {
  const State& s = *m_state;
  if (s.length < 0) return -1;
  if (!s.started) return s.length;
  return std::max(0.0, s.start_time + s.length - now_of(m_engine));
}

}  // namespace liftpark::services
