#pragma once
// Small ad components that screens put on their own objects: two that show or hide the ad manager's banners
// as their object is switched on or off, the promotion panel's rotating slides and its close button, and
// the ring timers of such panels. Nothing calls them; they live through the objects they sit on.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"
#include "engine/media/ui.hpp"
#include "game/effects/ring_timer.hpp"

namespace lp {
struct Registry;
}

namespace liftpark {

/** Hides the top banners when its object is switched off (a loading panel going away). */
class BannerHideCall : public lp::Behaviour {
 public:
  /** With a published ad manager: the top-right, then the top-left banners go, and "Banner Hide" is logged. */
  void on_disable() override;
};

/** Brings the bottom-left large banners and an interstitial with its object (an outcome dialog), and takes
 *  the large bottom banners away with it. */
class large_Banner_Right : public lp::Behaviour {
 public:
  void on_enable() override;
  void on_disable() override;
};

/** The promotion panel's close button: shown exactly while the picture of the image on this object is
 *  assigned. */
class MiniAd_Hide : public lp::Behaviour {
 public:
  lp::Ref<lp::GameObject> closebtn;
  lp::Ref<lp::GameObject> MiniADPanell;

  void on_create() override;
  void on_update() override;
  /** Bound to the close button: switches this object and the panel off. */
  void HideMiniAd();

 private:
  void show_close_button_with_picture();
};

/** The promotion panel's slides, one on show at a time, changing every `changeTime` seconds of game time.
 *  Empty slots are passed over; a show with no slide at all does nothing. */
class SlideShow : public lp::Behaviour {
 public:
  std::vector<lp::Ref<lp::GameObject>> miniAd = std::vector<lp::Ref<lp::GameObject>>(5);
  float changeTime = 8;
  lp::Ref<lp::GameObject> MiniAdPanel;
  /** The slot on show; 0 while no slot holds a slide. */
  int currentSlide = 0;
  float timeSinceLastSlide = 0;

  /** Every slide off, then the one of `currentSlide` (the first filled slot if that one is empty) on. */
  void on_start() override;
  /** The rotation, once a GUI pass (the engine runs one a frame). */
  void on_gui() override;
  /** Bound to a button: switches the panel off. */
  void HideMiniAd();

 private:
  bool has_slide(std::size_t slot) const;
  void show_only(std::size_t slot);
};

/** A ring that fills once in `time` seconds of game time and then stays full; a fill of no length (0 seconds
 *  or less) is full at once. */
class Healthbar_NativeAd : public RingTimer {
 public:
  void on_start() override;
  void on_update() override;
};

/** The same ring under the other name the scenes use. */
class Healthbar_NativeAd_AG : public Healthbar_NativeAd {};

/**
 * Checks the widgets among the built roots of one scene and returns one line per fault, naming the object and
 * the field ("object 'Canvas/miniadicon': field 'SlideShow.miniAd': ..."); empty when both rules hold:
 *  - every SlideShow has at least one slot that holds a slide;
 *  - every Healthbar_NativeAd and Healthbar_NativeAd_AG fills in more than 0 seconds.
 * Neither stops a scene from loading: the show then does nothing and the ring is full at once.
 */
std::vector<std::string> check_ad_widgets(const std::vector<std::unique_ptr<lp::GameObject>>& roots);

void register_ad_widgets(lp::Registry& registry);

}  // namespace liftpark
