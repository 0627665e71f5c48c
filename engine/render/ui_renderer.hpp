#pragma once
// The UI layer on screen: every active canvas drawn with Dear ImGui draw lists, scaled to the window, and
// the mapping between window pixels (origin top-left, y down) and canvas space (origin bottom-left, y up).

#include <optional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/media/ui.hpp"

struct ImDrawList;
struct ImFont;

namespace lp {
class Engine;
class TextMesh;
}  // namespace lp

namespace lp::render {

/** Where a window pixel lies in the space of `canvas` on a window of `window_size` pixels. */
Vec2 window_to_canvas(const Canvas& canvas, Vec2 window_point, Vec2 window_size);
/** The window pixel of a canvas point (the inverse of window_to_canvas). */
Vec2 canvas_to_window(const Canvas& canvas, Vec2 canvas_point, Vec2 window_size);

/** The objects with a switched-on Canvas, in scene order: later ones are drawn over earlier ones. */
std::vector<GameObject*> active_canvases(const Engine& engine);

/** How a button's image is tinted: hover brightens, a press darkens, not interactable greys out. */
enum class ButtonLook { None, Normal, Hover, Pressed, Disabled };
Color button_tint(const Color& color, ButtonLook look);

/**
 * Draws every active canvas of `engine` into `list`, for a window of `window_size` pixels. Elements are drawn
 * while active in the hierarchy, in hierarchy order (a later sibling over an earlier one). `font` is baked at
 * `font_pixels`; `mouse` (window pixels), when given, lights the button under it.
 */
void draw_canvases(const Engine& engine, ImDrawList& list, ImFont* font, float font_pixels, Vec2 window_size,
                   std::optional<Vec2> mouse);

/** Where a TextMesh shows on a window of `window_size` pixels seen through `view_proj` (a camera whose up
 *  axis is `camera_up`): the window pixel of its anchor and the height of one of its lines in pixels. */
struct ScreenText {
  Vec2 anchor{0, 0};
  float line_pixels = 0;
};
/** Nothing when the text's position is behind the camera or the text is empty. */
std::optional<ScreenText> text_mesh_on_screen(const TextMesh& text, const glm::mat4& view_proj, const Vec3& camera_up,
                                              Vec2 window_size);

/** Draws every switched-on TextMesh of `engine` into `list` as text facing the camera, far ones first. */
void draw_text_meshes(const Engine& engine, ImDrawList& list, ImFont* font, const glm::mat4& view_proj,
                      const Vec3& camera_up, Vec2 window_size);

}  // namespace lp::render
