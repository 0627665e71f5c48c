#pragma once
// Shapes and text the app lays over everything the game draws (after the world and the game's UI, under a
// notice or an error screen), and a first look at pointer presses: for things the engine knows nothing of,
// such as placeholders of outside services.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/media/ui.hpp"

namespace lp::render {

struct OverlayColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;  // a = 0: not drawn
};

/** A rectangle in window coordinates (origin top left, the UI's), filled and outlined, with text centred
 *  in it; the text shrinks to fit the rectangle, and a '\n' starts a line. */
struct OverlayItem {
  Vec2 min;
  Vec2 size;
  OverlayColor fill;
  OverlayColor border;
  std::string text;
  /** Pixels per line at most; 0: as the rectangle's height allows. */
  float text_size = 0;
  OverlayColor text_color{255, 255, 255, 255};
};

/** The items of this frame for a window of that size. */
using OverlaySource = std::function<std::vector<OverlayItem>(Vec2 window_size)>;
/** Told a pointer press at a window point; true when the overlay takes it, and the game's UI never sees it. */
using OverlayPointer = std::function<bool(Vec2 point, Vec2 window_size)>;

}  // namespace lp::render
