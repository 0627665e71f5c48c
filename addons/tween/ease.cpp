/*
 * Turns a curve's text name into an Ease value, then evaluates that curve by formula, so the name
 * lookup can be done once and the evaluation repeated each step.
 */
#include "addons/tween/ease.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lp {

std::optional<Ease> ease_from_name(std::string_view name) {
  struct Named {
    std::string_view name;
    Ease curve;
  };
  static constexpr Named k_names[] = {
      {"linear", Ease::Linear},       {"easeInQuad", Ease::InQuad},   {"easeOutQuad", Ease::OutQuad},
      {"easeInOutQuad", Ease::InOutQuad}, {"easeInCubic", Ease::InCubic}, {"easeOutCubic", Ease::OutCubic},
      {"easeInOutCubic", Ease::InOutCubic}, {"easeInSine", Ease::InSine}, {"easeOutSine", Ease::OutSine},
      {"easeInOutSine", Ease::InOutSine},
  };
  // The match is exact and case-sensitive.
  for (const Named& n : k_names)
    if (n.name == name) return n.curve;
  return std::nullopt;
}

float ease(Ease curve, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float pi = std::numbers::pi_v<float>;
  switch (curve) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // Both halves give 0.5 at t = 0.5, so the curve has no jump; t = 0.75 gives 1 - 2 * 0.0625 =
    // 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return (1 - std::cos(t * pi)) / 2;
  }
  // Reached only by a value that is none of the enumerators, which is treated as linear.
  return t;
}

}  // namespace lp
