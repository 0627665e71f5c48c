#pragma once
// What the two ad stand-ins share: their options, the one full-window slot, the worker thread that runs the
// primary network's handlers in the worker test mode, and the answers that wait for a later frame.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/ads/stand_in_ads.hpp"

namespace liftpark::services {

class StandInAdsShared {
 public:
  explicit StandInAdsShared(StandInAdsOptions options) : options(options) {}
  ~StandInAdsShared();
  StandInAdsShared(const StandInAdsShared&) = delete;
  StandInAdsShared& operator=(const StandInAdsShared&) = delete;

  StandInAdsOptions options;
  AdCallbacks callbacks = AdCallbacks::Main;

  // ---- the full-window slot ----
  enum class Slot { None, Interstitial, Rewarded, Video };
  Slot slot = Slot::None;
  std::string slot_name;
  /** The ad on screen, kept alive until it is closed whoever else lets go of it. */
  std::shared_ptr<void> slot_hold;
  bool busy() const { return slot != Slot::None; }
  void take_slot(Slot kind, std::string name, std::shared_ptr<void> hold = nullptr);
  void free_slot();

  /** Runs every handler of `batch` on the worker thread and returns once they have all run, so the frame that
   *  delivered them sees their effects. What a handler throws is logged. */
  void run_on_worker(std::vector<std::function<void()>> batch);

 private:
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  std::vector<std::function<void()>> m_batch;
  bool m_busy = false;
  bool m_stop = false;
  std::thread m_worker;
};

/** Answers that wait for the service step of a later frame than the one that asked. */
class LaterQueue {
 public:
  void add(std::uint64_t asked_in_frame, std::function<void()> answer);
  /** Runs (through `run`) the answers asked for before `frame`, in the order asked. */
  void run_due(std::uint64_t frame, const std::function<void(const std::function<void()>&)>& run);

 private:
  std::vector<std::pair<std::uint64_t, std::function<void()>>> m_items;
};

/** The current unscaled time and frame of `engine`. */
inline double now_of(const lp::Engine& engine) { return engine.clock().unscaled_time(); }
inline std::uint64_t frame_of(const lp::Engine& engine) { return engine.clock().frame_count(); }

}  // namespace liftpark::services
