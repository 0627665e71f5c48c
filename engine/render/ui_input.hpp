#pragma once
// Mouse and touch on the UI layer: each pointer (the mouse, or one finger) that goes down on a button
// presses it and holds it until that pointer goes up, wherever it is then; several fingers hold several
// buttons. Pointers reach only the UI: the game's keys and driving axes never see them.

#include <map>

#include "engine/core/object.hpp"
#include "engine/media/button.hpp"

union SDL_Event;

namespace lp {
class Engine;
}

namespace lp::render {

class UiInput {
 public:
  /** The pointer id of the mouse; fingers use their SDL finger ids, which are never negative. */
  static constexpr int k_mouse = -1;

  /** A pointer went down at a window pixel (origin top-left); true when it pressed a button. The topmost
   *  canvas with a button under the point takes it. */
  bool pointer_down(const Engine& engine, int pointer, Vec2 window_point, Vec2 window_size);
  /** That pointer went up; true when it released a button it held (onClick follows only over the button). */
  bool pointer_up(int pointer, Vec2 window_point, Vec2 window_size);
  /** Every held button lets go outside (the window lost focus, a new scene). */
  void cancel_all();
  std::size_t held() const { return m_held.size(); }

  /** Takes a mouse button or finger event; other events are ignored. Returns whether it pressed or released a
   *  button. Mouse events that SDL makes up from touches (and the reverse) are ignored: the finger itself
   *  counts. */
  bool handle_sdl_event(const Engine& engine, const SDL_Event& event, Vec2 window_size);

 private:
  struct Held {
    Ref<GameObject> canvas;
    UiPointers pointers;
  };
  std::map<int, Held> m_held;
};

}  // namespace lp::render
