#pragma once
// The ad networks of this build: stand-ins for the primary network (banners, interstitials, rewarded ads)
// and the video network that fill every placement with a labelled placeholder instead of a creative. Loads
// finish after a latency on the unscaled clock, with fills and failures a script or a test sets, and every
// call is written to the platform's service trace. Both are engine systems and answer in their service
// step, never inside the call that asked; they share one full-window slot, so at most one interstitial,
// rewarded ad or video is up at a time.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "services/ads/primary_ads.hpp"
#include "services/ads/video_ads.hpp"

namespace liftpark::services {

/** Where the primary network's handlers run: in the service step on the main thread, or on a worker thread
 *  of the network's own (a test of the game's flags). Video listeners always run on the main thread. */
enum class AdCallbacks { Main, Worker };

/** How long the stand-ins take, in unscaled seconds. A latency of 0 answers in the next frame. */
struct StandInAdsOptions {
  double banner_latency = 0;
  double interstitial_latency = 0;
  double video_init_latency = 0;
  double video_load_latency = 0;
  /** How long a video plays before it completes; negative: until it is skipped or completed by hand. */
  double video_length = 5;

  /** A window someone watches: loads take a moment, as a network's do. */
  static StandInAdsOptions windowed();
  /** Scripts and tests: every answer in the next frame, a video of 5 s. */
  static StandInAdsOptions scripted();
};

/** One rectangle of the window, in pixels from its top left corner. */
struct AdRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && py >= y && px <= x + w && py <= y + h; }
  friend bool operator==(const AdRect&, const AdRect&) = default;
};

/** A visible, loaded banner stack as the window draws it: the views of one position that share a rectangle. */
struct AdPanel {
  AdRect rect;
  std::string position;  // "TopLeft", ...
  int index = 0;         // the first view of the stack that is up
  std::string id;        // that view's ad unit
  int count = 1;         // how many views of the stack are up in this rectangle
  BannerSize size = BannerSize::Banner;
  AdAnchor anchor = AdAnchor::Top;
  /** "AD TopLeft #0 ca-app-1 x18": what the placeholder says. */
  std::string label() const;
};

/** The ad over the whole window, if any. */
struct FullWindowAd {
  std::string kind;      // "inter", "rewarded" or "video"
  std::string name;      // the ad unit of an interstitial or rewarded ad, the placement of a video
  AdRect close;          // interstitials and rewarded ads: the close button
  AdRect skip;           // videos: the skip button
  AdRect click;          // videos: the area a click on the ad lands on
  double remaining = 0;  // videos: seconds left to play; negative while held
  bool started = false;  // videos: the start has reached the game
};

/** What the window draws over the game for the ads of this frame. */
struct AdScreen {
  std::vector<AdPanel> panels;
  std::optional<FullWindowAd> full;
};

/** A banner's size in pixels on a window of `width` x `height`: the network's size scaled as the game's
 *  canvas is (reference 1280x720, width and height weighed equally); smart banners span the window and are
 *  50 high, 90 on windows at least 720 high, before scaling. */
AdRect banner_rect(BannerSize size, AdAnchor anchor, float width, float height);

/** What both stand-ins share: the options, the full-window slot and the worker thread. */
class StandInAdsShared;

class StandInPrimaryAds final : public PrimaryAds {
 public:
  StandInPrimaryAds(lp::Engine& engine, std::shared_ptr<StandInAdsShared> shared);
  ~StandInPrimaryAds() override;

  void init(std::function<void()> on_complete) override;
  std::shared_ptr<BannerView> make_banner(std::string ad_unit_id, BannerSize size, AdAnchor anchor,
                                          AdPlacement placement) override;
  std::shared_ptr<FullScreenAd> make_interstitial(std::string ad_unit_id, AdPlacement placement) override;
  std::shared_ptr<FullScreenAd> make_rewarded(std::string ad_unit_id, AdPlacement placement) override;
  void service_step(double unscaled_time) override;

  // ---- what scripts and tests set ----
  void set_banner_latency(double seconds);
  void set_interstitial_latency(double seconds);
  /** The fill of loads no rule names (empty identifiers fail whatever this says). */
  void set_default_fill(bool ok);
  /** Every load of this ad unit. */
  void fill_id(std::string ad_unit_id, bool ok);
  /** Every view of `position`, or only view `index` of it (which wins over the whole position). */
  void fill_position(std::string position, std::optional<int> index, bool ok);
  /** Every interstitial of identifier set `set`. */
  void fill_interstitial_set(int set, bool ok);
  /** The next `count` loads of banners (or of interstitials) that no rule above decides. */
  void fill_next(int count, bool banners, bool ok);
  void set_callbacks(AdCallbacks mode);
  /** Closes the interstitial or rewarded ad on screen, as its close button does; false when none is up. */
  bool close_full_screen();

  // ---- what scripts and tests read ----
  struct ViewState {
    bool exists = false, visible = false, loaded = false;
    std::string id;
  };
  /** The newest live view made for `position` and `index`. */
  ViewState view(const std::string& position, int index) const;
  /** How many live views of `position` are shown. */
  int visible_count(const std::string& position) const;
  /** The newest live interstitial of identifier set `set`. */
  std::optional<ViewState> interstitial(int set) const;
  /** Interstitial objects still alive, the one on screen among them. */
  int live_interstitials() const;
  /** Calls of load (`request`) or show by kind: "banner", "inter" or "rewarded". */
  int request_count(const std::string& kind) const;
  int show_count(const std::string& kind) const;
  bool initialised() const;
  /** The visible loaded banner stacks on a window of `width` x `height`. */
  std::vector<AdPanel> panels(float width, float height) const;
  const StandInAdsShared* shared() const { return m_shared.get(); }

  struct State;
  class View;
  class FullScreen;

 private:
  lp::Engine& m_engine;
  std::shared_ptr<StandInAdsShared> m_shared;
  std::shared_ptr<State> m_state;
};

class StandInVideoAds final : public VideoAds {
 public:
  StandInVideoAds(lp::Engine& engine, std::shared_ptr<StandInAdsShared> shared);
  ~StandInVideoAds() override;

  bool is_initialized() const override;
  void initialize(std::string game_id, bool test_mode, VideoInitListener listener) override;
  void load(std::string placement, VideoLoadListener listener) override;
  void show(std::string placement, VideoShowListener listener) override;
  void banner_set_position(VideoBannerPosition position) override;
  void banner_load(std::string placement, std::function<void()> loaded,
                   std::function<void(const std::string& message)> error) override;
  void banner_show(std::string placement) override;
  void banner_hide() override;
  void service_step(double unscaled_time) override;

  /** "inter_1", "inter_2", "inter_3", "rewardedVideo" and "Banner_Android". */
  static bool known_placement(const std::string& placement);

  // ---- what scripts and tests set ----
  /** How the next initialisations end: complete, or failed with `error` and `message`. */
  void set_init_outcome(bool ok, std::string error = {}, std::string message = {});
  void set_init_latency(double seconds);
  void set_load_latency(double seconds);
  /** Queues the outcome of the next load of `placement` that is served. */
  void queue_load(std::string placement, bool ok, std::string error = {}, std::string message = {});
  /** How loads with nothing queued end: loaded, or failed with NO_FILL. */
  void set_default_fill(bool ok);
  /** Negative: a video plays until skipped or completed. */
  void set_length(double seconds);
  /** The next show fails with `error`. */
  void fail_next_show(std::string error);
  /** The player clicks the video on screen; false when none has started. */
  bool click();
  /** Ends the video on screen as `state`; false when none is up. */
  bool complete(ShowCompletion state);

  // ---- what scripts and tests read ----
  int init_count() const;
  const std::string& game_id() const;
  bool test_mode() const;
  int load_count(const std::string& placement) const;
  /** The placement on screen, or empty. */
  std::string showing() const;
  /** Whether the video on screen has started, and how many seconds it has left (negative while held). */
  bool started() const;
  double remaining() const;
  const StandInAdsShared* shared() const { return m_shared.get(); }

  struct State;

 private:
  lp::Engine& m_engine;
  std::shared_ptr<StandInAdsShared> m_shared;
  std::shared_ptr<State> m_state;
};

/** Both stand-ins of a run, as add_stand_in_ads made them. */
struct StandInAds {
  StandInPrimaryAds& primary;
  StandInVideoAds& video;
};

/** Adds both stand-ins to `engine` (or gives the ones it has), sharing one full-window slot. */
StandInAds add_stand_in_ads(lp::Engine& engine, const StandInAdsOptions& options);

/** The engine's stand-ins, or null when the run has none. */
StandInPrimaryAds* stand_in_primary(const lp::Engine& engine);
StandInVideoAds* stand_in_video(const lp::Engine& engine);

/** "none", "inter:ID", "rewarded:ID" or "video:PLACEMENT": what covers the window. */
std::string full_screen_name(const lp::Engine& engine);

/** What the window draws for the engine's stand-ins on a window of `width` x `height` pixels. */
AdScreen ad_screen(const lp::Engine& engine, float width, float height);

/** A pointer press at (x, y) on that window: the close button closes an interstitial, the skip button skips
 *  a video, the rest of a video is its click area. True when an ad took the press (the game does not see it). */
bool press_ad_screen(lp::Engine& engine, float width, float height, float x, float y);

}  // namespace liftpark::services
