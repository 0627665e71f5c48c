#pragma once
// Buttons and the pointer: press, release and click on a button, whichever finger or mouse does it, and
// which button lies under a point of a canvas. The window build feeds pointer and touch events here; the
// automation runner presses buttons by object.
//
// A button has two flags: `interactable` (the button's own field) and the component's `enabled`. It takes
// a press only while it is interactable and switched on (enabled, its object active in the hierarchy), and
// it is drawn greyed out while either flag is off. Once pressed it stays pressed until released, wherever
// the pointer goes: the release always reaches it and raises onRelease; onClick follows only when the
// release is over the button and the button is still interactable. A pressed button that is switched off
// is released at that moment (onRelease, no click), so nothing holds on to a press that can no longer end:
// a hidden steering button never steers on.
// (A button destroyed with its scene lets go without onRelease.)

#include <map>

#include "engine/core/behaviour.hpp"
#include "engine/core/value.hpp"
#include "engine/media/ui.hpp"

namespace lp {

class Button : public Behaviour {
 public:
  bool interactable = true;
  Event on_click;
  Event on_press;
  Event on_release;

  bool pressed() const { return m_pressed; }
  /** Whether a press would be taken now. */
  bool accepts_press() const { return interactable && is_active_and_enabled(); }
  /** Whether it is drawn greyed out: not interactable, or the component switched off. */
  bool looks_disabled() const { return !interactable || !enabled(); }

  /** Raises onPress; false (logged) when the button ignores it or is already pressed. */
  bool press();
  /** Ends a press: onRelease, then onClick when `over_button` and still interactable. False (logged) when
   *  the button was not pressed. */
  bool release(bool over_button = true);
  /** A press then a release over the button. */
  bool click();

  void on_disable() override;

 private:
  bool m_pressed = false;
};

/** The automation runner's button actions on the Button of `object`; false, with a log line naming the
 *  object, when there is none or it ignores the action. */
bool ui_press(GameObject& object);
bool ui_release(GameObject& object);
bool ui_click(GameObject& object);

/** The topmost button under `point` (canvas space) in the tree of `canvas` that takes a press now; the
 *  later an element comes in hierarchy order, the higher it is drawn. Null when there is none. */
GameObject* ui_hit(const GameObject& canvas, Vec2 point, Vec2 canvas_size);
/** The same, for a canvas of its reference resolution. */
GameObject* ui_hit(const GameObject& canvas, Vec2 point);

/**
 * The pointers over one canvas, by id (a finger, or the mouse): each down presses the button under it,
 * each up releases the button that its down pressed, over it or not. Several pointers hold several buttons.
 */
class UiPointers {
 public:
  /** The button pressed, or null when the point hits none. A second down of the same id releases the
   *  first one's button outside. */
  GameObject* down(const GameObject& canvas, int pointer, Vec2 point, Vec2 canvas_size);
  /** Releases the button that `pointer` pressed; false when it pressed none. */
  bool up(const GameObject& canvas, int pointer, Vec2 point, Vec2 canvas_size);
  /** Releases every held button outside (focus lost, scene change). */
  void cancel_all();
  std::size_t held() const { return m_held.size(); }

 private:
  std::map<int, Ref<Button>> m_held;
};

}  // namespace lp
