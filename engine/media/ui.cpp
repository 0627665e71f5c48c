/*
 * Works out canvas scaling and the rectangles of nested UI elements, converts enumerations to and
 * from names, and splits UTF-8 text into characters. For layout, ui_rect collects the parents of
 * an element and applies layout_rect from the outermost inwards, each result being the parent of
 * the next. It expects a size in canvas units, which is what size_for_screen gives. Name setters
 * throw a RegistryError on an unknown name and leave the old value in place.
 */
#include "engine/media/ui.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"

namespace lp {

float Canvas::scale_for_screen(Vec2 screen) const {
  const float rw = reference_resolution.x, rh = reference_resolution.y;
  // The logarithms below need positive ratios, so a size of zero or less on either side falls back
  // to no scaling.
  if (rw <= 0 || rh <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  const float match = std::clamp(match_width_or_height, 0.0f, 1.0f);
  // Blends the two ratios as logarithms, so that twice as wide and half as high cancel out to 1 at
  // match 0.5. A reference of 800x600 on a 1600x600 screen has ratios 2 and 1: match 0 gives 2,
  // match 1 gives 1, and 0.5 gives about 1.41.
  return std::exp((1 - match) * std::log(screen.x / rw) + match * std::log(screen.y / rh));
}

Vec2 Canvas::size_for_screen(Vec2 screen) const { return screen / scale_for_screen(screen); }

Rect layout_rect(const RectTransform& rt, const Rect& parent) {
  const Vec2 anchor_min = parent.min + parent.size * Vec2(rt.anchor_min);
  const Vec2 anchor_max = parent.min + parent.size * Vec2(rt.anchor_max);
  const Vec2 pivot(rt.pivot);
  // The size delta is added to the span between the anchors. In a parent 100 wide, anchors 0 and 1
  // with a delta of -20 give a width of 80; equal anchors span nothing, so the delta is the whole
  // width.
  const Vec2 size = anchor_max - anchor_min + Vec2(rt.size_delta);
  // The pivot is both a point between the anchors and a point within the element. In that example,
  // pivot 0.5 and no offset put it at 50, so the left edge is 50 - 80 * 0.5 = 10.
  const Vec2 pivot_at = anchor_min + (anchor_max - anchor_min) * pivot + Vec2(rt.anchored_position);
  return Rect{pivot_at - size * pivot, size};
}

Rect ui_rect(const GameObject& element, Vec2 canvas_size) {
  // The chain from the canvas down to the element, then laid out top-down.
  std::vector<const GameObject*> chain;
  // Stops at the nearest canvas, or at the root when there is none.
  for (const GameObject* o = &element; o; o = o->parent()) {
    chain.push_back(o);
    if (o->get_component<Canvas>()) break;
  }
  Rect r{{0, 0}, canvas_size};
  // Skips the outermost entry, which takes the whole canvas size whatever its own RectTransform
  // says. The chain holds at least the element, so the step past rbegin stays in range. An object
  // without a RectTransform passes its parent's rectangle on unchanged.
  for (auto it = chain.rbegin() + 1; it < chain.rend(); ++it)
    if (const auto* rt = (*it)->get_component<RectTransform>()) r = layout_rect(*rt, r);
  return r;
}

// ---- names of the enumerations ----

namespace {
struct AlignmentName {
  TextAlignment alignment;
  std::string_view name;
};
constexpr AlignmentName k_alignments[] = {
    {TextAlignment::TopLeft, "top-left"},
    {TextAlignment::Top, "top"},
    {TextAlignment::TopRight, "top-right"},
    {TextAlignment::Left, "left"},
    {TextAlignment::Center, "center"},
    {TextAlignment::Right, "right"},
    {TextAlignment::BottomLeft, "bottom-left"},
    {TextAlignment::Bottom, "bottom"},
    {TextAlignment::BottomRight, "bottom-right"},
};
}  // namespace

std::optional<TextAlignment> text_alignment_from_name(std::string_view name) {
  for (const auto& a : k_alignments)
    if (a.name == name) return a.alignment;
  return std::nullopt;
}

// A value outside the table reads as "top-left", so the result is never empty.
std::string_view text_alignment_name(TextAlignment alignment) {
  for (const auto& a : k_alignments)
    if (a.alignment == alignment) return a.name;
  return "top-left";
}

// `what` completes the error message, so pass it with its article, as in "an anchor".
TextAlignment text_alignment_or_throw(std::string_view name, std::string_view what) {
  const auto a = text_alignment_from_name(name);
  if (!a)
    throw RegistryError("'" + std::string(name) + "' is not " + std::string(what) +
                        " (top-left, top, top-right, left, center, right, bottom-left, bottom, bottom-right)");
  return *a;
}

void Text::set_alignment_name(std::string name) { alignment = text_alignment_or_throw(name, "a text alignment"); }

// `at` must be below the text's size, since the lead byte is read without a check. Malformed input
// yields 1, never 0, so a caller stepping by the result always moves on. The bytes C3 A9 give 2,
// and a lone C3 gives 1.
std::size_t utf8_code_point_size(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t size = 1;
  // C0 and C1 are left out because they could only begin overlong forms, and leads above F4
  // because they lie past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF)
    size = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    size = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    size = 4;
  if (size == 1 || at + size > text.size()) return 1;
  // Each following byte must have the bit pattern 10xxxxxx.
  for (std::size_t i = 1; i < size; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 1;
  // Overlong forms, surrogates and points past U+10FFFF are not characters: their bytes stand alone.
  const unsigned char second = byte(at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 1;
  return size;
}

// Joining the pieces gives back the input byte for byte, as malformed bytes are kept as pieces of
// their own.
std::vector<std::string> utf8_code_points(std::string_view text) {
  std::vector<std::string> points;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t size = utf8_code_point_size(text, at);
    points.emplace_back(text.substr(at, size));
    at += size;
  }
  return points;
}

void Image::set_fill_amount(float amount) {
  // NaN is handled first because clamp would return it unchanged.
  m_fill_amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

std::string Image::type_name() const { return type == ImageType::Filled ? "filled" : "simple"; }

void Image::set_type_name(std::string name) {
  if (name == "simple")
    type = ImageType::Simple;
  else if (name == "filled")
    type = ImageType::Filled;
  else
    throw RegistryError("'" + name + "' is not an image type (simple, filled)");
}

std::string Image::fill_method_name() const { return fill_method == FillMethod::Horizontal ? "horizontal" : "radial"; }

void Image::set_fill_method_name(std::string name) {
  if (name == "horizontal")
    fill_method = FillMethod::Horizontal;
  else if (name == "radial")
    fill_method = FillMethod::Radial;
  else
    throw RegistryError("'" + name + "' is not a fill method (horizontal, radial)");
}

}  // namespace lp
