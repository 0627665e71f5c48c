/*
 * Simulates the ad networks inside the game window. Two engine systems, one for the primary
 * network and one for video, share a single StandInAdsShared, which holds the one full-window slot
 * and the thread that loaded handlers run on. ad_screen turns their state into rectangles to draw,
 * and press_ad_screen rebuilds the same rectangles to decide what a press means, so both need the
 * same window size.
 */
#include "services/ads/stand_in_ads.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <fmt/format.h>

#include "engine/platform/log.hpp"
#include "services/ads/stand_in_shared.hpp"

namespace liftpark::services {

const char* banner_size_name(BannerSize size) {
  switch (size) {
    case BannerSize::Banner:
      return "320x50";
    case BannerSize::FullBanner:
      return "468x60";
    case BannerSize::MediumRectangle:
      return "300x250";
    case BannerSize::Smart:
      return "smart";
  }
  return "?";
}

const char* ad_anchor_name(AdAnchor anchor) {
  switch (anchor) {
    case AdAnchor::Top:
      return "top";
    case AdAnchor::Bottom:
      return "bottom";
    case AdAnchor::TopLeft:
      return "top left";
    case AdAnchor::TopRight:
      return "top right";
    case AdAnchor::BottomLeft:
      return "bottom left";
    case AdAnchor::BottomRight:
      return "bottom right";
  }
  return "?";
}

const char* show_completion_name(ShowCompletion state) {
  return state == ShowCompletion::Completed ? "COMPLETED" : "SKIPPED";
}

// Fields not set here keep their defaults, the values scripted() returns unchanged.
StandInAdsOptions StandInAdsOptions::windowed() {
  StandInAdsOptions o;
  o.banner_latency = 0.5;
  o.interstitial_latency = 1;
  o.video_init_latency = 0.5;
  o.video_load_latency = 1;
  o.video_length = 5;
  return o;
}

StandInAdsOptions StandInAdsOptions::scripted() { return StandInAdsOptions{}; }

namespace {

// The game's canvas is laid out for 1280x720 and scales with the geometric mean of the two ratios.
constexpr float k_reference_width = 1280, k_reference_height = 720;

// 1920x1080 gives 1.5, and 1280x1440 gives the square root of 2, about 1.41. A window without area
// gives 1, so no size collapses to zero.
float window_scale(float width, float height) {
  if (width <= 0 || height <= 0) return 1;
  return std::sqrt((width / k_reference_width) * (height / k_reference_height));
}

}  // namespace

AdRect banner_rect(BannerSize size, AdAnchor anchor, float width, float height) {
  const float s = window_scale(width, height);
  float w = 0, h = 0;
  switch (size) {
    case BannerSize::Banner:
      w = 320 * s, h = 50 * s;
      break;
    case BannerSize::FullBanner:
      w = 468 * s, h = 60 * s;
      break;
    case BannerSize::MediumRectangle:
      w = 300 * s, h = 250 * s;
      break;
    case BannerSize::Smart:
      // The 720 limit is tested on the raw window height and the result is then scaled: 1920x1080
      // gives 90 * 1.5 = 135, 960x540 gives 50 * 0.75 = 37.5.
      w = width, h = (height >= 720 ? 90 : 50) * s;
      break;
  }
  const bool left = anchor == AdAnchor::TopLeft || anchor == AdAnchor::BottomLeft;
  const bool right = anchor == AdAnchor::TopRight || anchor == AdAnchor::BottomRight;
  const bool top = anchor == AdAnchor::Top || anchor == AdAnchor::TopLeft || anchor == AdAnchor::TopRight;
  // Anchors that are neither left nor right are centred: at 1280x720 a 320x50 view at the bottom
  // sits at x 480, y 670, with y counted from the top.
  const float x = left ? 0 : right ? width - w : (width - w) / 2;
  return AdRect{x, top ? 0 : height - h, w, h};
}

std::string AdPanel::label() const {
  std::string text = fmt::format("AD {} #{} {}", position, index, id.empty() ? "(no id)" : id);
  // The count appears only from two up, so a single view has no suffix and three end in " x3".
  if (count > 1) text += fmt::format(" x{}", count);
  return text;
}

// ---- shared ----

StandInAdsShared::~StandInAdsShared() {
  {
    // Setting the flag under the mutex keeps the worker from missing it between testing its
    // condition and going to sleep.
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  // The thread exists only if a batch was ever run; destroying it unjoined would end the program.
  if (m_worker.joinable()) m_worker.join();
}

// Overwrites the slot without a test, so the caller makes sure it is free. hold keeps the ad alive
// while it is on screen, even if the game drops its own pointer.
void StandInAdsShared::take_slot(Slot kind, std::string name, std::shared_ptr<void> hold) {
  slot = kind;
  slot_name = std::move(name);
  slot_hold = std::move(hold);
}

void StandInAdsShared::free_slot() {
  slot = Slot::None;
  slot_name.clear();
  // Moved out first: the ad held here may be the last owner of itself, and goes with the local.
  std::shared_ptr<void> gone = std::move(slot_hold);
  slot_hold.reset();
}

// Runs the handlers on a second thread but blocks until they have finished, so the caller sees
// their effects on return. A handler must not call this function itself: it would wait for the
// very thread it is running on.
void StandInAdsShared::run_on_worker(std::vector<std::function<void()>> batch) {
  if (batch.empty()) return;
  std::unique_lock lock(m_mutex);
  // The thread is started by the first batch that is not empty and reused afterwards. It cannot
  // take the mutex until the wait at the end releases it.
  if (!m_worker.joinable()) {
    m_worker = std::thread([this] {
      std::unique_lock worker_lock(m_mutex);
      for (;;) {
        // The condition is tested before sleeping, so a batch handed over before the thread gets
        // here is not lost.
        m_wake.wait(worker_lock, [this] { return m_stop || !m_batch.empty(); });
        if (m_stop) return;
        std::vector<std::function<void()>> work = std::move(m_batch);
        m_batch.clear();
        // Handlers run without the mutex held.
        worker_lock.unlock();
        for (const auto& fn : work) {
          // An exception leaving the thread would end the program; caught here, it costs one
          // handler, and the rest of the batch still runs.
          try {
            fn();
          } catch (const std::exception& e) {
            lp::log::error("ad handler on the network's thread: {}", e.what());
          } catch (...) {
            lp::log::error("ad handler on the network's thread: unknown exception");
          }
        }
        worker_lock.lock();
        m_busy = false;
        m_done.notify_all();
      }
    });
  }
  m_batch = std::move(batch);
  // Set before the wait below, which would otherwise return at once.
  m_busy = true;
  m_wake.notify_all();
  m_done.wait(lock, [this] { return !m_busy; });
}

void LaterQueue::add(std::uint64_t asked_in_frame, std::function<void()> answer) {
  m_items.emplace_back(asked_in_frame, std::move(answer));
}

// An answer asked for in frame 10 is held back in frame 10 and runs from frame 11 on, in the order
// it was added. Due answers are moved out before any runs, because an answer that calls add would
// invalidate the iterator.
void LaterQueue::run_due(std::uint64_t frame, const std::function<void(const std::function<void()>&)>& run) {
  std::vector<std::function<void()>> due;
  for (auto it = m_items.begin(); it != m_items.end();) {
    if (it->first < frame) {
      due.push_back(std::move(it->second));
      it = m_items.erase(it);
    } else {
      ++it;
    }
  }
  // Answers may ask for more; those wait for the next frame.
  for (const auto& fn : due) run(fn);
}

// ---- the pair ----

StandInAds add_stand_in_ads(lp::Engine& engine, const StandInAdsOptions& options) {
  StandInPrimaryAds* primary = engine.system<StandInPrimaryAds>();
  StandInVideoAds* video = engine.system<StandInVideoAds>();
  // With both systems present, a repeated call returns them and ignores the options.
  if (primary && video) return StandInAds{*primary, *video};
  // Sharing one state makes interstitials, rewarded ads and videos compete for the same slot.
  auto shared = std::make_shared<StandInAdsShared>(options);
  if (!primary) primary = &engine.add_system<StandInPrimaryAds>(shared);
  if (!video) video = &engine.add_system<StandInVideoAds>(shared);
  return StandInAds{*primary, *video};
}

StandInPrimaryAds* stand_in_primary(const lp::Engine& engine) { return engine.system<StandInPrimaryAds>(); }
StandInVideoAds* stand_in_video(const lp::Engine& engine) { return engine.system<StandInVideoAds>(); }

std::string full_screen_name(const lp::Engine& engine) {
  // Only kind and name are read, so any window size would do. The result looks like "inter:"
  // followed by the slot's name.
  const AdScreen screen = ad_screen(engine, k_reference_width, k_reference_height);
  if (!screen.full) return "none";
  return screen.full->kind + ":" + screen.full->name;
}

AdScreen ad_screen(const lp::Engine& engine, float width, float height) {
  AdScreen screen;
  StandInPrimaryAds* primary = stand_in_primary(engine);
  StandInVideoAds* video = stand_in_video(engine);
  if (primary) screen.panels = primary->panels(width, height);
  // Either system can supply the shared state, so the full-window ad is found even when only one
  // is installed.
  const StandInAdsShared* shared = primary ? primary->shared() : video ? video->shared() : nullptr;
  if (!shared || !shared->busy()) return screen;
  const float s = window_scale(width, height);
  FullWindowAd full;
  full.name = shared->slot_name;
  const float margin = 16 * s;
  switch (shared->slot) {
    case StandInAdsShared::Slot::Interstitial:
      full.kind = "inter";
      break;
    case StandInAdsShared::Slot::Rewarded:
      full.kind = "rewarded";
      break;
    case StandInAdsShared::Slot::Video:
      full.kind = "video";
      break;
    case StandInAdsShared::Slot::None:
      return screen;
  }
  if (full.kind == "video") {
    // At 1280x720 the skip button starts at x 1084, y 648; the close button of the other kinds
    // starts at x 1208, y 16.
    full.skip = AdRect{width - margin - 180 * s, height - margin - 56 * s, 180 * s, 56 * s};
    full.click = AdRect{0, 0, width, height};
    if (video) {
      full.remaining = video->remaining();
      full.started = video->started();
    }
  } else {
    full.close = AdRect{width - margin - 56 * s, margin, 56 * s, 56 * s};
  }
  screen.full = std::move(full);
  return screen;
}

// False means no ad is up and the press belongs to the game.
bool press_ad_screen(lp::Engine& engine, float width, float height, float x, float y) {
  const AdScreen screen = ad_screen(engine, width, height);
  if (!screen.full) return false;
  if (screen.full->kind == "video") {
    if (StandInVideoAds* video = stand_in_video(engine)) {
      // The click area covers the whole window, skip button included, so skip has to be tested
      // first.
      if (screen.full->skip.contains(x, y))
        video->complete(ShowCompletion::Skipped);
      else
        video->click();
    }
  } else if (screen.full->close.contains(x, y)) {
    if (StandInPrimaryAds* primary = stand_in_primary(engine)) primary->close_full_screen();
  }
  // The ad covers the window: a press anywhere on it is the ad's.
  return true;
}

}  // namespace liftpark::services
