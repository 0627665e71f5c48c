#pragma once
// UI elements: a canvas at the root of each UI tree, the rectangle of each element inside its parent's,
// texts and images. They hold what a scene or the game sets; the window build draws them.
//
// Canvas space: origin at the bottom-left corner of the canvas, x to the right, y up, in canvas units
// (the canvas's size is given by whoever lays it out: the window build from the screen, tests directly).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

namespace lp {

class GameObject;

using Vec2 = glm::vec2;

/** An axis-aligned rectangle in canvas space. */
struct Rect {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 max() const { return min + size; }
  /** Edges included, so neighbouring buttons share their border and a point on it hits the later one. */
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

/** The root of a UI tree. */
class Canvas : public Behaviour {
 public:
  /** The size the layout was made for (x, y; z unused). */
  Vec3 reference_resolution{1280, 720, 0};
  /** 0 scales with the screen's width, 1 with its height, between them a blend of both. */
  float match_width_or_height = 0.5f;

  /** Screen pixels per canvas unit on a screen of `screen` pixels: the ratio of screen to reference
   *  resolution, in width, in height or a geometric blend of both as match_width_or_height says. */
  float scale_for_screen(Vec2 screen) const;
  /** The canvas's size in canvas units on that screen (screen / scale): the reference resolution
   *  stretched along one axis to the screen's aspect. */
  Vec2 size_for_screen(Vec2 screen) const;
};

/** Where a UI element sits in its parent's rectangle. Vectors are Vec3 for the scene files; z is unused. */
class RectTransform : public Behaviour {
 public:
  Vec3 anchor_min{0.5f, 0.5f, 0};
  Vec3 anchor_max{0.5f, 0.5f, 0};
  Vec3 pivot{0.5f, 0.5f, 0};
  Vec3 size_delta{100, 100, 0};
  Vec3 anchored_position{0, 0, 0};
};

/** The rectangle of an element with `rt`'s fields inside a parent rectangle: the anchors pick a box of the
 *  parent, size_delta grows it, and the pivot lands at anchored_position from the anchors' pivot point. */
Rect layout_rect(const RectTransform& rt, const Rect& parent);
/** The rectangle of `element` in the canvas space of the nearest canvas at or above it, for a canvas of
 *  `canvas_size`; an object without a RectTransform fills its parent's rectangle. */
Rect ui_rect(const GameObject& element, Vec2 canvas_size);

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
/** "top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom", "bottom-right". */
std::optional<TextAlignment> text_alignment_from_name(std::string_view name);
std::string_view text_alignment_name(TextAlignment alignment);
/** The alignment of that name; else a RegistryError: "'NAME' is not WHAT (the names)". */
TextAlignment text_alignment_or_throw(std::string_view name, std::string_view what);

class Text : public Behaviour {
 public:
  std::string text;
  int font_size = 14;
  Color color{0, 0, 0, 1};
  TextAlignment alignment = TextAlignment::TopLeft;

  std::string alignment_name() const { return std::string(text_alignment_name(alignment)); }
  /** Throws a RegistryError naming the value when it is not an alignment. */
  void set_alignment_name(std::string name);
};

/** The byte length of the UTF-8 code point that starts at `at` in `text` (1 to 4); a byte that starts no
 *  complete, well-formed sequence counts as one of its own, so that stepping through any text ends. */
std::size_t utf8_code_point_size(std::string_view text, std::size_t at);
/** `text` cut into its UTF-8 code points, first to last, each 1 to 4 bytes (see utf8_code_point_size). */
std::vector<std::string> utf8_code_points(std::string_view text);

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Radial };

class Image : public Behaviour {
 public:
  /** The sprite's name; "" draws a plain rectangle of `color`. */
  std::string sprite;
  Color color{1, 1, 1, 1};
  ImageType type = ImageType::Simple;
  FillMethod fill_method = FillMethod::Radial;

  /** The shown fraction of a filled image, 0..1. */
  float fill_amount() const { return m_fill_amount; }
  /** Clamped to 0..1 (not-a-number counts as 0). */
  void set_fill_amount(float amount);

  // Names as scene files write them: "simple" / "filled", "horizontal" / "radial"; a bad name throws a
  // RegistryError naming it.
  std::string type_name() const;
  void set_type_name(std::string name);
  std::string fill_method_name() const;
  void set_fill_method_name(std::string name);

 private:
  float m_fill_amount = 1;
};

}  // namespace lp
