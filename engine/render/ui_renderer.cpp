/*
 * Turns the UI canvases and the texts placed in the world into Dear ImGui draw commands; nothing
 * reaches the screen here, the caller's draw list just fills up. For canvases, one pass from the
 * topmost down finds the hovered button, then a second from the bottom up paints each object tree,
 * handing every parent's rectangle down to its children. World texts are projected to window
 * pixels first, then sorted by depth and drawn. Layout is done in canvas units with y up and is
 * flipped and scaled to window pixels only when a shape is placed.
 */
#include "engine/render/ui_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>

#include <imgui.h>

#include "engine/core/engine.hpp"
#include "engine/media/button.hpp"
#include "engine/media/text_mesh.hpp"
#include "engine/render/ui_gl.hpp"

namespace lp::render {

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// Clamps before scaling, so an overbright channel saturates instead of spilling into its
// neighbour; adding a half rounds to nearest, so 0.5 becomes 128.
ImU32 to_imgui(const Color& c) {
  const auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// Holds what stays fixed while one canvas is painted. The scale belongs to that canvas, so each
// canvas needs its own Painter.
struct Painter {
  ImDrawList& list;
  ImFont* font;
  float font_pixels;
  float scale;
  Vec2 window;
  const GameObject* hovered;

  // With scale 2 and a window 600 high, canvas point (10, 20) lands on pixel (20, 560).
  ImVec2 screen(Vec2 canvas_point) const { return {canvas_point.x * scale, window.y - canvas_point.y * scale}; }

  // Paints the object before its children, so children cover it. An inactive object returns at
  // once and takes its whole subtree with it.
  void element(const GameObject& o, const Rect& parent) const {
    if (!o.active_in_hierarchy() || o.destroy_pending()) return;
    const auto* rt = o.get_component<RectTransform>();
    // An object without a RectTransform fills its parent's rectangle, so children below it still
    // have something to be laid out in.
    const Rect r = rt ? layout_rect(*rt, parent) : parent;
    paint(o, r);
    for (const auto& child : o.children())
      if (!child->get_component<Canvas>()) element(*child, r);  // a nested canvas is drawn in its own turn
  }

  void paint(const GameObject& o, const Rect& r) const {
    // Canvas y points up, so the top edge on screen comes from the rectangle's largest y.
    const ImVec2 top_left = screen({r.min.x, r.max().y});
    const ImVec2 bottom_right = screen({r.max().x, r.min.y});
    // The button is looked up on this object alone: a label on a child object is neither tinted
    // nor faded with it.
    const Button* button = o.get_component<Button>();
    // Components are drawn in their stored order, so a Text listed after an Image on the same
    // object lies over it.
    for (const auto& c : o.components()) {
      if (!c->is_active_and_enabled()) continue;
      if (const auto* image = dynamic_cast<const Image*>(c.get())) {
        ButtonLook look = ButtonLook::None;
        if (button) {
          // The order of the tests is the priority: a disabled look wins over a press, and a press
          // over hover.
          if (button->looks_disabled())
            look = ButtonLook::Disabled;
          else if (button->pressed())
            look = ButtonLook::Pressed;
          else if (hovered == &o)
            look = ButtonLook::Hover;
          else
            look = ButtonLook::Normal;
        }
        draw_image(*image, button_tint(image->color, look), top_left, bottom_right);
      } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
        Color color = text->color;
        if (button && button->looks_disabled()) color.a *= 0.5f;
        draw_text(*text, color, top_left, bottom_right);
      }
    }
  }

  void draw_image(const Image& image, const Color& color, ImVec2 a, ImVec2 b) const {
    if (color.a <= 0 || b.x <= a.x || b.y <= a.y) return;
    // Shapes are drawn in their colours alone, without reading the font atlas.
    list.PushTextureID(k_plain_shapes);
    // The shape code returns from several places; pushing and popping the texture around this one
    // call keeps the list's texture stack balanced.
    shape(image, color, a, b);
    list.PopTextureID();
  }

  void shape(const Image& image, const Color& color, ImVec2 a, ImVec2 b) const {
    const ImU32 col = to_imgui(color);
    const ImVec2 centre{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    // Until the game's art is drawn, "circle" is a disc and any other named sprite a rounded panel.
    const bool circle = image.sprite == "circle";
    if (circle) {
      const float r = std::min(b.x - a.x, b.y - a.y) * 0.5f;
      // The fill amount counts only for types other than Simple; a Simple image is drawn whole
      // whatever its fill amount.
      const float fill = image.type == ImageType::Simple ? 1.0f : image.fill_amount();
      if (fill >= 1) {
        list.AddCircleFilled(centre, r, col, 48);
      } else if (fill > 0) {
        pie(centre, r, fill, col);
      }
      return;
    }
    // Corners scale with the shorter side: a named sprite of 200 by 50 pixels gets a radius of 9.
    const float rounding = image.sprite.empty() ? 0.0f : std::min(b.x - a.x, b.y - a.y) * 0.18f;
    if (image.type == ImageType::Simple || image.fill_amount() >= 1) {
      list.AddRectFilled(a, b, col, rounding);
      return;
    }
    const float fill = image.fill_amount();
    if (fill <= 0) return;
    if (image.fill_method == FillMethod::Horizontal) {
      list.AddRectFilled(a, {a.x + (b.x - a.x) * fill, b.y}, col, rounding);
      return;
    }
    // Radial on a rectangle: the pie cut to the rectangle.
    list.PushClipRect(a, b, true);
    // Half the diagonal reaches the corners and the extra pixel covers the rounded edge of the
    // arc: an 80 by 60 rectangle gets radius 51. The clip rectangle cuts off the rest.
    pie(centre, std::hypot(b.x - a.x, b.y - a.y) * 0.5f + 1, fill, col);
    list.PopClipRect();
  }

  // A pie from twelve o'clock, clockwise on screen, drawn in convex slices of at most a quarter turn.
  void pie(ImVec2 centre, float radius, float fill, ImU32 col) const {
    // Screen y points down, so minus a quarter turn is straight up and growing angles run
    // clockwise.
    const float start = -k_pi / 2, end = start + fill * 2 * k_pi;
    // A fill of 0.6 is 216 degrees, drawn as slices of 90, 90 and 36. Slices are needed because a
    // pie of more than half a turn is not convex; the small tolerance stops rounding from adding
    // an empty last slice.
    for (float from = start; from < end - 1e-4f; from += k_pi / 2) {
      const float to = std::min(from + k_pi / 2, end);
      list.PathLineTo(centre);
      list.PathArcTo(centre, radius, from, to, 12);
      list.PathFillConvex(col);
    }
  }

  void draw_text(const Text& text, const Color& color, ImVec2 a, ImVec2 b) const {
    if (text.text.empty() || color.a <= 0 || !font) return;
    const float size = std::max(1.0f, static_cast<float>(text.font_size) * scale);
    const float width = std::max(b.x - a.x, 1.0f);
    std::vector<std::string> lines;
    std::string_view rest = text.text;
    while (true) {
      const std::size_t nl = rest.find('\n');
      // Without a newline the count is npos and the substring takes all that is left. Each
      // paragraph yields at least one line, so blank lines keep their height.
      wrap(rest.substr(0, nl), size, width, lines);
      if (nl == std::string_view::npos) break;
      rest = rest.substr(nl + 1);
    }
    const float line_height = size * 1.15f;
    const float block = line_height * static_cast<float>(lines.size());
    // The alignment's value counts row by row, three to a row: 5 gives column 2 and row 1, which
    // is right and middle.
    const int column = static_cast<int>(text.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(text.alignment) / 3;     // top, middle, bottom
    // Text taller than its rectangle is not cut: it runs out below when aligned to the top, on
    // both sides in the middle, and above at the bottom.
    float y = row == 0 ? a.y : row == 1 ? (a.y + b.y - block) * 0.5f : b.y - block;
    const ImU32 col = to_imgui(color);
    for (const std::string& line : lines) {
      const float w = font->CalcTextSizeA(size, FLT_MAX, 0, line.c_str()).x;
      const float x = column == 0 ? a.x : column == 1 ? (a.x + b.x - w) * 0.5f : b.x - w;
      // Whole pixel positions keep the glyphs sharp; the extra line spacing is split evenly above
      // and below the text.
      list.AddText(font, size, {std::round(x), std::round(y + (line_height - size) * 0.5f)}, col, line.c_str());
      y += line_height;
    }
  }

  // Breaks a paragraph at blanks into lines no wider than `width` (a single long word stays whole).
  void wrap(std::string_view paragraph, float size, float width, std::vector<std::string>& lines) const {
    std::string line;
    std::size_t i = 0;
    // Running while i equals the size lets an empty paragraph pass once and leave an empty line.
    // Doubled blanks inside a line survive as empty words, while leading ones vanish.
    while (i <= paragraph.size()) {
      std::size_t j = paragraph.find(' ', i);
      if (j == std::string_view::npos) j = paragraph.size();
      const std::string word(paragraph.substr(i, j - i));
      const std::string candidate = line.empty() ? word : line + " " + word;
      // A line is broken only when it already holds something, so an overlong word gets a line of
      // its own instead of an empty one before it.
      if (!line.empty() && font->CalcTextSizeA(size, FLT_MAX, 0, candidate.c_str()).x > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      i = j + 1;
    }
    lines.push_back(line);
  }
};

}  // namespace

Vec2 window_to_canvas(const Canvas& canvas, Vec2 window_point, Vec2 window_size) {
  const float scale = canvas.scale_for_screen(window_size);
  return Vec2(window_point.x, window_size.y - window_point.y) / scale;
}

Vec2 canvas_to_window(const Canvas& canvas, Vec2 canvas_point, Vec2 window_size) {
  const float scale = canvas.scale_for_screen(window_size);
  return {canvas_point.x * scale, window_size.y - canvas_point.y * scale};
}

// A nested canvas gets its own entry here, which is why the painting code skips it among its
// parent's children. The pointers are borrowed from the engine.
std::vector<GameObject*> active_canvases(const Engine& engine) {
  std::vector<GameObject*> out;
  engine.for_each_object([&](GameObject& o) {
    if (!o.active_in_hierarchy()) return true;
    if (const Canvas* c = o.get_component<Canvas>(); c && c->is_active_and_enabled()) out.push_back(&o);
    return true;
  });
  return out;
}

Color button_tint(const Color& color, ButtonLook look) {
  const auto scaled = [&](float k) {
    return Color{std::min(color.r * k, 1.0f), std::min(color.g * k, 1.0f), std::min(color.b * k, 1.0f), color.a};
  };
  switch (look) {
    case ButtonLook::Hover:
      // The added 0.06 lets even black brighten, which a factor alone could not do; a channel of
      // 0.5 becomes 0.61.
      return Color{std::min(color.r * 1.1f + 0.06f, 1.0f), std::min(color.g * 1.1f + 0.06f, 1.0f),
                   std::min(color.b * 1.1f + 0.06f, 1.0f), color.a};
    case ButtonLook::Pressed:
      return scaled(0.7f);
    case ButtonLook::Disabled: {
      // The weights add up to 1, so white stays white and only the hue is lost; the halved alpha
      // does the fading.
      const float grey = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
      return Color{grey, grey, grey, color.a * 0.5f};
    }
    case ButtonLook::None:
    case ButtonLook::Normal:
      return color;
  }
  return color;
}

void draw_canvases(const Engine& engine, ImDrawList& list, ImFont* font, float font_pixels, Vec2 window_size,
                   std::optional<Vec2> mouse) {
  if (window_size.x <= 0 || window_size.y <= 0) return;
  const std::vector<GameObject*> canvases = active_canvases(engine);
  // Only the topmost canvas's button under the mouse lights up, as only it would take the press.
  const GameObject* hovered = nullptr;
  if (mouse) {
    for (auto it = canvases.rbegin(); it != canvases.rend() && !hovered; ++it) {
      // Not null, since only objects with a Canvas are listed.
      const Canvas* c = (*it)->get_component<Canvas>();
      hovered = ui_hit(**it, window_to_canvas(*c, *mouse, window_size), c->size_for_screen(window_size));
    }
  }
  for (GameObject* o : canvases) {
    const Canvas* c = o->get_component<Canvas>();
    const Painter painter{list, font, font_pixels, c->scale_for_screen(window_size), window_size, hovered};
    const Rect whole{{0, 0}, c->size_for_screen(window_size)};
    // The canvas object itself covers the whole canvas, so it is painted directly rather than laid
    // out through its own RectTransform.
    painter.paint(*o, whole);
    for (const auto& child : o->children())
      if (!child->get_component<Canvas>()) painter.element(*child, whole);
  }
}

namespace {
// A window pixel (origin top-left, y down) of a world point, and its distance along the view; nothing
// behind the camera.
std::optional<std::pair<Vec2, float>> window_point(const glm::mat4& view_proj, const Vec3& p, Vec2 window_size) {
  const glm::vec4 clip = view_proj * glm::vec4(p, 1);
  // Must come before the division: w near zero would blow the result up, and a negative w would
  // mirror points from behind the camera into view.
  if (clip.w <= 1e-4f) return std::nullopt;
  const Vec3 ndc = Vec3(clip) / clip.w;
  // On an 800 by 600 window, (0, 0.5) in normalised coordinates becomes pixel (400, 150).
  return std::pair{Vec2((ndc.x * 0.5f + 0.5f) * window_size.x, (0.5f - ndc.y * 0.5f) * window_size.y), clip.w};
}
}  // namespace

std::optional<ScreenText> text_mesh_on_screen(const TextMesh& text, const glm::mat4& view_proj, const Vec3& camera_up,
                                              Vec2 window_size) {
  if (text.text.empty()) return std::nullopt;
  const Transform& t = text.transform();
  const Vec3 at = t.position();
  // The second matrix column is the object's up axis, and its length is the vertical scale:
  // character size 0.5 under scale 2 gives a line one world unit high.
  const float height = text.character_size * glm::length(Vec3(t.world_matrix()[1]));
  const auto base = window_point(view_proj, at, window_size);
  // A second point one line height up the camera's axis is projected too; the pixel distance
  // between both is the line height, so the text shrinks with distance but ignores the object's
  // rotation.
  const auto top = window_point(view_proj, at + camera_up * height, window_size);
  if (!base || !top) return std::nullopt;
  return ScreenText{base->first, glm::distance(base->first, top->first)};
}

void draw_text_meshes(const Engine& engine, ImDrawList& list, ImFont* font, const glm::mat4& view_proj,
                      const Vec3& camera_up, Vec2 window_size) {
  if (!font || window_size.x <= 0 || window_size.y <= 0) return;
  struct Placed {
    const TextMesh* text;
    ScreenText at;
    float depth;
  };
  std::vector<Placed> placed;
  engine.for_each_object([&](GameObject& o) {
    if (!o.active_in_hierarchy()) return true;
    for (const TextMesh* t : o.get_components<TextMesh>()) {
      if (!t->is_active_and_enabled() || t->color.a <= 0) continue;
      const auto on_screen = text_mesh_on_screen(*t, view_proj, camera_up, window_size);
      // Projected once more for the depth, which ScreenText does not carry.
      const auto depth = window_point(view_proj, t->transform().position(), window_size);
      // Too small to read or larger than the window: left out rather than drawn as a smear.
      if (on_screen && depth && on_screen->line_pixels >= 2 && on_screen->line_pixels <= 2 * window_size.y)
        placed.push_back({t, *on_screen, depth->second});
    }
    return true;
  });
  // Nearer texts cover farther ones, as they would in the world.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth > b.depth; });
  for (const Placed& p : placed) {
    std::vector<std::string> lines;
    for (std::string_view rest = p.text->text;;) {
      const std::size_t nl = rest.find('\n');
      lines.emplace_back(rest.substr(0, nl));
      if (nl == std::string_view::npos) break;
      rest = rest.substr(nl + 1);
    }
    const float size = p.at.line_pixels;
    float width = 0;
    for (const std::string& line : lines)
      width = std::max(width, font->CalcTextSizeA(size, FLT_MAX, 0, line.c_str()).x);
    const int column = static_cast<int>(p.text->anchor) % 3;  // left, centre, right
    const int row = static_cast<int>(p.text->anchor) / 3;     // top, middle, bottom
    const float block = size * static_cast<float>(lines.size());
    // Shifts the block so that its anchor falls on the projected point: a centred block 100 wide
    // and 40 high starts 50 pixels left of it and 20 above.
    const float left = p.at.anchor.x - (column == 0 ? 0 : column == 1 ? width * 0.5f : width);
    float y = p.at.anchor.y - (row == 0 ? 0 : row == 1 ? block * 0.5f : block);
    const ImU32 col = to_imgui(p.text->color);
    for (const std::string& line : lines) {
      const float w = font->CalcTextSizeA(size, FLT_MAX, 0, line.c_str()).x;
      // The anchor's column also aligns shorter lines within the widest one.
      const float x = left + (column == 0 ? 0 : column == 1 ? (width - w) * 0.5f : width - w);
      list.AddText(font, size, {std::round(x), std::round(y)}, col, line.c_str());
      y += size;
    }
  }
}

}  // namespace lp::render
