#pragma once
// The primary ad network as the ad manager uses it: banner views at fixed screen anchors, interstitials and
// rewarded ads, each loaded with a plain request. The game talks to this interface only and finds the
// network of the run among the engine's systems (`engine.system<PrimaryAds>()`); stand_in_ads.hpp has the
// stand-in that runs here.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.hpp"

namespace liftpark::services {

/** The network's standard sizes: 320x50, 468x60, 300x250, and the full window width (height chosen by the
 *  network). */
enum class BannerSize { Banner, FullBanner, MediumRectangle, Smart };
/** Where on the window a view sits. */
enum class AdAnchor { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

/** "320x50", "468x60", "300x250", "smart". */
const char* banner_size_name(BannerSize size);
/** "top", "bottom", "top left", "top right", "bottom left", "bottom right". */
const char* ad_anchor_name(AdAnchor anchor);

/** A request with no keywords and no targeting. */
struct AdRequest {};

/** Which placement of the game a view or an ad fills, for the drawing and for scripts: the position name the
 *  ad manager uses ("TopLeft", "BottomRightLarge", ...) and the view's index in it; for an interstitial or
 *  a rewarded ad, its identifier set (0, 1 or 2) as the index. */
struct AdPlacement {
  std::string position;
  int index = 0;
};

/** One banner view: created, then loading, then loaded or failed; shown or hidden whatever that state. */
class BannerView {
 public:
  virtual ~BannerView() = default;
  /** `handler` hears once that the view has loaded. It may run on a thread of the network's own, so it does
   *  no more than set an atomic flag. A view that fails to load calls nothing. */
  virtual void on_loaded(std::function<void()> handler) = 0;
  virtual void load(const AdRequest& request) = 0;
  /** Visibility only: a shown view that has not loaded draws nothing. */
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool visible() const = 0;
  virtual bool loaded() const = 0;
  virtual const std::string& ad_unit_id() const = 0;
};

/** An interstitial or a rewarded ad: created, loading, loaded or failed, on screen, closed. No listener is
 *  ever told anything. */
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  virtual void load(const AdRequest& request) = 0;
  virtual bool is_loaded() const = 0;
  /** Covers the window until the player closes it. Showing one that has not loaded, or while another
   *  full-window ad is up, is recorded and does nothing. An ad on screen stays alive until it is closed,
   *  even when the game lets go of it. */
  virtual void show() = 0;
  /** Releases what the network holds for it; it cannot be shown afterwards. */
  virtual void destroy() = 0;
  virtual const std::string& ad_unit_id() const = 0;
};

class PrimaryAds : public lp::EngineSystem {
 public:
  /** Starts the network; the game does not wait. Loads asked for before it completes are held and served. */
  virtual void init(std::function<void()> on_complete) = 0;
  /** A new view, hidden, not loading yet. The game holds it; once the game lets go, it is gone. */
  virtual std::shared_ptr<BannerView> make_banner(std::string ad_unit_id, BannerSize size, AdAnchor anchor,
                                                  AdPlacement placement) = 0;
  virtual std::shared_ptr<FullScreenAd> make_interstitial(std::string ad_unit_id, AdPlacement placement) = 0;
  virtual std::shared_ptr<FullScreenAd> make_rewarded(std::string ad_unit_id, AdPlacement placement) = 0;
};

}  // namespace liftpark::services
