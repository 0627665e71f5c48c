/*
 * Ad components that work from engine hooks: switching an object on or off drives the banners of
 * the shared `AdsScript::instance`, per-update and GUI hooks drive the close button, slides and
 * rings. A missing ad manager, image or panel is passed over quietly, so a scene may leave these
 * out. The slide show keeps its place in `currentSlide` and `timeSinceLastSlide`, which `on_start`
 * and `on_gui` share through `show_only`. `check_ad_widgets` reports contents that would leave a
 * show empty or a ring full at once, and `register_ad_widgets` makes the types and their fields
 * known by name.
 */
#include "game/ads/widgets.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"
#include "game/ads/ads_script.hpp"

namespace liftpark {

// ---- banners that follow their object ----

void BannerHideCall::on_disable() {
  AdsScript* ads = AdsScript::instance.get();
  if (!ads) return;
  ads->Hide_TopRightB();
  ads->Hide_TopLeftB();
  lp::log::info("Banner Hide");
}

void large_Banner_Right::on_enable() {
  AdsScript* ads = AdsScript::instance.get();
  if (!ads) return;
  // The banner goes first, so it has already been asked for if the interstitial call throws.
  ads->Show_BottomLeftLargeB();
  // Called directly, not through the facade: whatever it throws is the hook's, which the engine logs.
  ads->Show_Interstitial();
}

void large_Banner_Right::on_disable() {
  AdsScript* ads = AdsScript::instance.get();
  if (!ads) return;
  ads->Hide_BottomRightLargeB();
  ads->Hide_BottomLeftLargeB();
}

// ---- the promotion panel ----

void MiniAd_Hide::on_create() { show_close_button_with_picture(); }

void MiniAd_Hide::on_update() { show_close_button_with_picture(); }

// Polled on every update as well as at creation, so a picture assigned or cleared later is
// followed by the button. An object without an image counts as having no picture.
void MiniAd_Hide::show_close_button_with_picture() {
  lp::GameObject* button = closebtn.get();
  if (!button) return;
  const auto* image = game_object().get_component<lp::Image>();
  const bool picture = image && !image->sprite.empty();
  // The button is switched only when its state differs, not on every update.
  if (button->active_self() != picture) button->set_active(picture);
}

void MiniAd_Hide::HideMiniAd() {
  game_object().set_active(false);
  if (lp::GameObject* panel = MiniADPanell.get()) panel->set_active(false);
}

bool SlideShow::has_slide(std::size_t slot) const { return slot < miniAd.size() && miniAd[slot]; }

// The slot must hold a slide: callers ask `has_slide` first, since the last step dereferences it
// unchecked. Switching everything off before switching one on keeps an object that sits in two
// slots visible.
void SlideShow::show_only(std::size_t slot) {
  for (const auto& slide : miniAd)
    if (slide) slide->set_active(false);
  miniAd[slot]->set_active(true);
  currentSlide = static_cast<int>(slot);
}

void SlideShow::on_start() {
  const std::size_t count = miniAd.size();
  // With 5 slots and `currentSlide` 2 the order tried is 2, 3, 4, 0, 1; a negative value starts at
  // 0. Without slots the loop never runs, so there is no remainder by zero.
  for (std::size_t k = 0; k < count; ++k) {
    // The slot of `currentSlide` first, then the others in order: an empty first slot shows the next one.
    const std::size_t slot = (static_cast<std::size_t>(std::max(currentSlide, 0)) + k) % count;
    if (has_slide(slot)) {
      show_only(slot);
      return;
    }
  }
}

void SlideShow::on_gui() {
  const std::size_t count = miniAd.size();
  if (timeSinceLastSlide > changeTime) {
    // Reset even when no slide is found, so an empty show searches again only after another full
    // interval.
    timeSinceLastSlide = 0;
    // The next filled slot after the one on show, round to the first; a slot on show past the end (set by
    // hand) counts as the last.
    const std::size_t from =
        currentSlide >= 0 && static_cast<std::size_t>(currentSlide) < count ? currentSlide : count - 1;
    // With 5 slots, 0 and 3 filled and 3 on show, slot 4 is passed over and 0 comes up. The last
    // try, `k == count`, is the starting slot itself, so a lone slide stays on. With no slots
    // `count - 1` wraps round, but the loop does not run and the value goes unused.
    for (std::size_t k = 1; k <= count; ++k) {
      const std::size_t slot = (from + k) % count;
      if (has_slide(slot)) {
        show_only(slot);
        break;
      }
    }
  }
  // Added after the test, so this pass's time counts from the next pass on.
  timeSinceLastSlide += static_cast<float>(game_object().engine()->clock().delta());
}

void SlideShow::HideMiniAd() {
  if (lp::GameObject* panel = MiniAdPanel.get()) panel->set_active(false);
}

// ---- ring timers ----

void Healthbar_NativeAd::on_start() {
  if (circularSilder) circularSilder->set_fill_amount(0);
}

void Healthbar_NativeAd::on_update() {
  lp::Image* ring = circularSilder.get();
  if (!ring) return;
  // A fill of no length would add infinity, or not-a-number behind a stopped clock: the ring is full at once.
  if (!fill_has_length("the ring is full at once")) {
    ring->set_fill_amount(1);
    return;
  }
  // The image holds the fraction at 1 once it is full.
  const float delta = static_cast<float>(game_object().engine()->clock().delta());
  // With `time` 4 and a delta of 0.02 each update adds 0.005, filling the ring in about 200
  // updates; a delta of 0 leaves it where it is.
  ring->set_fill_amount(ring->fill_amount() + delta / time);
}

// ---- content checks ----

namespace {

void check_widgets_of(const lp::GameObject& o, std::vector<std::string>& faults) {
  for (const auto& c : o.components()) {
    if (const auto* show = dynamic_cast<const SlideShow*>(c.get())) {
      // `none_of` is true for an empty list too, so a show with no slots is reported like one
      // whose slots are all empty.
      if (std::none_of(show->miniAd.begin(), show->miniAd.end(), [](const auto& slide) { return bool(slide); }))
        faults.push_back(
            fmt::format("object '{}': field 'SlideShow.miniAd': no slot holds a slide, so the panel "
                        "shows nothing",
                        o.path()));
    } else if (const auto* ring = dynamic_cast<const Healthbar_NativeAd*>(c.get()); ring && !(ring->time > 0)) {
      // The negated comparison above also catches a not-a-number `time`, which `time <= 0` would
      // let through.
      faults.push_back(
          fmt::format("object '{}': field '{}.time': a fill of the ring lasts more than 0 seconds, "
                      "not {}; the ring is full at once",
                      o.path(), ring->class_name(), ring->time));
    }
  }
  // Depth first, so an object's faults come before those of its children.
  for (const auto& child : o.children()) check_widgets_of(*child, faults);
}

}  // namespace

std::vector<std::string> check_ad_widgets(const std::vector<std::unique_ptr<lp::GameObject>>& roots) {
  std::vector<std::string> faults;
  for (const auto& root : roots) check_widgets_of(*root, faults);
  return faults;
}

namespace {

template <class Ring>
void register_ring(lp::Registry& registry, std::string name) {
  registry.add<Ring>(std::move(name))
      .field("circularSilder", &Ring::circularSilder)
      .required()
      .field("time", &Ring::time);
}

}  // namespace

void register_ad_widgets(lp::Registry& registry) {
  registry.add<BannerHideCall>("BannerHideCall");
  registry.add<large_Banner_Right>("large_Banner_Right");
  registry.add<MiniAd_Hide>("MiniAd_Hide")
      .field("closebtn", &MiniAd_Hide::closebtn)
      .required()
      .field("MiniADPanell", &MiniAd_Hide::MiniADPanell)
      .method("HideMiniAd", &MiniAd_Hide::HideMiniAd);
  registry.add<SlideShow>("SlideShow")
      .field("miniAd", &SlideShow::miniAd)
      .field("changeTime", &SlideShow::changeTime)
      .field("MiniAdPanel", &SlideShow::MiniAdPanel)
      .field("currentSlide", &SlideShow::currentSlide)
      .field("timeSinceLastSlide", &SlideShow::timeSinceLastSlide)
      .method("HideMiniAd", &SlideShow::HideMiniAd);
  register_ring<Healthbar_NativeAd>(registry, "Healthbar_NativeAd");
  register_ring<Healthbar_NativeAd_AG>(registry, "Healthbar_NativeAd_AG");
}

}  // namespace liftpark
