#pragma once
// Easing curves for tweens: each maps progress 0..1 to eased progress, 0 at 0 and 1 at 1.

#include <optional>
#include <string_view>

namespace lp {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
};

/** "linear", "easeInQuad", "easeOutQuad", "easeInOutQuad", the same for Cubic and Sine; nullopt when unknown. */
std::optional<Ease> ease_from_name(std::string_view name);
/** The eased value of progress `t`, which is clamped to 0..1 first. */
float ease(Ease curve, float t);

}  // namespace lp
