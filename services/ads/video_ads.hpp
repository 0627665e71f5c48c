#pragma once
// The video ad network as the video ad client uses it: an initialisation with the network's game id, loads
// and shows of named placements, each answered through listener calls, and the network's own banner. The
// game talks to this interface only and finds the network of the run among the engine's systems
// (`engine.system<VideoAds>()`); stand_in_ads.hpp has the stand-in that runs here.
//
// Every listener call reaches the game on the main thread, in the service step of a later frame than the
// call that caused it. Error names are the network's own words ("NO_FILL", "NOT_READY", "ALREADY_SHOWING",
// "NOT_INITIALISED", "BAD_PLACEMENT", "NO_NETWORK").

#include <functional>
#include <string>

#include "engine/core/engine.hpp"

namespace liftpark::services {

/** How a show ended: "COMPLETED" or "SKIPPED". */
enum class ShowCompletion { Completed, Skipped };
const char* show_completion_name(ShowCompletion state);

struct VideoInitListener {
  std::function<void()> complete;
  std::function<void(const std::string& error, const std::string& message)> failed;
};

struct VideoLoadListener {
  std::function<void(const std::string& placement)> loaded;
  std::function<void(const std::string& placement, const std::string& error, const std::string& message)>
      failed_to_load;
};

/** A show calls `start`, perhaps `click`, then `complete`; or `failure` in place of `start`, never after it. */
struct VideoShowListener {
  std::function<void(const std::string& placement)> start;
  std::function<void(const std::string& placement)> click;
  std::function<void(const std::string& placement, const std::string& error, const std::string& message)> failure;
  std::function<void(const std::string& placement, ShowCompletion state)> complete;
};

enum class VideoBannerPosition { BottomCenter, TopCenter };

class VideoAds : public lp::EngineSystem {
 public:
  virtual bool is_initialized() const = 0;
  /** Starts the network with `game_id`. A call while it is initialised is recorded and calls no listener;
   *  one while the first is pending joins it without a listener call of its own. */
  virtual void initialize(std::string game_id, bool test_mode, VideoInitListener listener) = 0;
  /** Loads `placement`; a load asked for before initialisation ends waits for it. Each request hears its own
   *  listener call, also when it joins a load already running. */
  virtual void load(std::string placement, VideoLoadListener listener) = 0;
  /** Shows a loaded placement over the whole window. */
  virtual void show(std::string placement, VideoShowListener listener) = 0;

  // The network's own banner.
  virtual void banner_set_position(VideoBannerPosition position) = 0;
  virtual void banner_load(std::string placement, std::function<void()> loaded,
                           std::function<void(const std::string& message)> error) = 0;
  virtual void banner_show(std::string placement) = 0;
  virtual void banner_hide() = 0;
};

}  // namespace liftpark::services
