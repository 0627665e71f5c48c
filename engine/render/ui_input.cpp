/*
 * Routes mouse and finger presses to UI canvases. A press is offered to the active canvases from
 * last to first, and the one it hits is remembered in m_held under the pointer's id; the release
 * then goes to that same canvas, wherever the pointer is by then. Losing window focus cancels all
 * held presses.
 */
#include "engine/render/ui_input.hpp"

#include <SDL.h>

#include "engine/core/engine.hpp"
#include "engine/render/ui_renderer.hpp"

namespace lp::render {

bool UiInput::pointer_down(const Engine& engine, int pointer, Vec2 window_point, Vec2 window_size) {
  // A pointer that goes down again without an up (a lost event) lets go of what it held first.
  if (m_held.count(pointer)) pointer_up(pointer, {-1e9f, -1e9f}, window_size);
  const std::vector<GameObject*> canvases = active_canvases(engine);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    const Canvas* c = (*it)->get_component<Canvas>();
    const Vec2 point = window_to_canvas(*c, window_point, window_size);
    const Vec2 size = c->size_for_screen(window_size);
    // A miss lets the canvas before it in the list have a try; a hit ends the search, even when
    // the press is then refused.
    if (!ui_hit(**it, point, size)) continue;
    Held held{Ref<GameObject>(*it), {}};
    if (!held.pointers.down(**it, pointer, point, size)) return false;  // another finger holds that button
    m_held.emplace(pointer, std::move(held));
    return true;
  }
  return false;
}

bool UiInput::pointer_up(int pointer, Vec2 window_point, Vec2 window_size) {
  auto it = m_held.find(pointer);
  if (it == m_held.end()) return false;
  // The entry leaves m_held before any handler runs, so code that comes back into this object
  // during the release finds the pointer already free.
  Held held = std::move(it->second);
  m_held.erase(it);
  GameObject* canvas = held.canvas.get();
  // The canvas, or its Canvas component, may have gone since the press; the press is then
  // cancelled rather than completed.
  if (!canvas) {
    held.pointers.cancel_all();
    return false;
  }
  const Canvas* c = canvas->get_component<Canvas>();
  if (!c) {
    held.pointers.cancel_all();
    return false;
  }
  return held.pointers.up(*canvas, pointer, window_to_canvas(*c, window_point, window_size),
                          c->size_for_screen(window_size));
}

void UiInput::cancel_all() {
  // Empties the map first, so cancelling can't disturb the loop over it.
  auto held = std::move(m_held);
  m_held.clear();
  for (auto& [id, h] : held) h.pointers.cancel_all();
}

bool UiInput::handle_sdl_event(const Engine& engine, const SDL_Event& event, Vec2 window_size) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL can report a touch as a mouse event too, and a mouse click as a touch; skipping both
      // copies keeps one press from counting twice.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      const Vec2 p(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      return event.type == SDL_MOUSEBUTTONDOWN ? pointer_down(engine, k_mouse, p, window_size)
                                               : pointer_up(k_mouse, p, window_size);
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      // Finger positions come normalised to the window.
      const Vec2 p(event.tfinger.x * window_size.x, event.tfinger.y * window_size.y);
      // Keeps the low 30 bits of SDL's 64-bit finger id, so the result fits an int and isn't
      // negative.
      const int id = static_cast<int>(event.tfinger.fingerId & 0x3fffffff);
      return event.type == SDL_FINGERDOWN ? pointer_down(engine, id, p, window_size)
                                          : pointer_up(id, p, window_size);
    }
    case SDL_WINDOWEVENT:
      // The release may never arrive once focus is gone. Returning false leaves the event for
      // others to handle.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancel_all();
      return false;
    default: return false;
  }
}

}  // namespace lp::render
