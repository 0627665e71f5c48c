/*
 * Tracks presses on buttons and finds the button under a point. A pointer going down runs the hit
 * test, presses the button found and remembers it under the pointer's id; going up looks up that
 * id and hit tests again just to decide whether a click follows. Listeners run in the middle of
 * these steps and may hide, switch off or destroy the button, so state is updated before each
 * event is raised and buttons are held by references that turn null.
 */
#include "engine/media/button.hpp"

#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace lp {

namespace {
const char* ignore_reason(const Button& b) {
  // Asked first, since a hidden button also fails the next test and would be reported as switched
  // off.
  if (!b.game_object().active_in_hierarchy()) return "the button is hidden";
  if (!b.is_active_and_enabled()) return "the button is switched off";
  if (!b.interactable) return "the button is not interactable";
  return "";
}
}  // namespace

bool Button::press() {
  if (m_pressed) {
    log::warn("{}: Button: press ignored: already pressed", game_object().path());
    return false;
  }
  if (!accepts_press()) {
    log::warn("{}: Button: press ignored: {}", game_object().path(), ignore_reason(*this));
    return false;
  }
  // Set before the event, so a listener that presses again is refused and one that switches the
  // button off gets its release.
  m_pressed = true;
  on_press.invoke();
  return true;
}

bool Button::release(bool over_button) {
  if (!m_pressed) {
    log::warn("{}: Button: release ignored: not pressed", game_object().path());
    return false;
  }
  // Cleared before the event: if a listener hides the button, on_disable finds nothing pressed and
  // onRelease is not raised twice.
  m_pressed = false;
  Ref<Button> self(this);
  on_release.invoke();
  // onRelease may have hidden the button or switched it off; then no click follows.
  if (self && over_button && accepts_press()) on_click.invoke();
  return true;
}

// If an onPress listener switches the button off, the press has already ended, so release fails
// and there is no click.
bool Button::click() { return press() && release(true); }

void Button::on_disable() {
  if (!m_pressed) return;
  m_pressed = false;
  // A button going with its scene just lets go; one that is hidden or switched off tells its listeners.
  if (!game_object().destroy_pending()) on_release.invoke();
}

// ---- the automation runner's actions ----

namespace {
Button* button_of(GameObject& object, const char* action) {
  Button* b = object.get_component<Button>();
  if (!b) log::warn("{}: {} ignored: no Button on the object", object.path(), action);
  return b;
}
}  // namespace

bool ui_press(GameObject& object) {
  Button* b = button_of(object, "press");
  return b && b->press();
}

bool ui_release(GameObject& object) {
  Button* b = button_of(object, "release");
  return b && b->release(true);
}

bool ui_click(GameObject& object) {
  Button* b = button_of(object, "click");
  return b && b->click();
}

// ---- hit testing ----

namespace {
void hit_walk(const GameObject& o, const Rect& parent, Vec2 point, GameObject*& hit) {
  if (!o.active_in_hierarchy() || o.destroy_pending()) return;
  const auto* rt = o.get_component<RectTransform>();
  // Children are laid out in this rectangle; an object without a RectTransform passes its parent's
  // on. Points outside a parent still reach its children, as nothing clips the walk.
  const Rect r = rt ? layout_rect(*rt, parent) : parent;
  if (const Button* b = o.get_component<Button>(); b && b->accepts_press() && r.contains(point))
    hit = const_cast<GameObject*>(&o);
  // Visiting children after their parent lets a later hit overwrite an earlier one, which leaves
  // the topmost button.
  for (const auto& child : o.children()) hit_walk(*child, r, point, hit);
}
}  // namespace

GameObject* ui_hit(const GameObject& canvas, Vec2 point, Vec2 canvas_size) {
  GameObject* hit = nullptr;
  if (!canvas.active_in_hierarchy()) return nullptr;
  const Rect whole{{0, 0}, canvas_size};
  if (const Button* b = canvas.get_component<Button>(); b && b->accepts_press() && whole.contains(point))
    hit = const_cast<GameObject*>(&canvas);
  for (const auto& child : canvas.children()) hit_walk(*child, whole, point, hit);
  return hit;
}

GameObject* ui_hit(const GameObject& canvas, Vec2 point) {
  const Canvas* c = canvas.get_component<Canvas>();
  const Vec2 size = c ? Vec2(c->reference_resolution) : Vec2(1280, 720);
  return ui_hit(canvas, point, size);
}

// ---- pointers ----

GameObject* UiPointers::down(const GameObject& canvas, int pointer, Vec2 point, Vec2 canvas_size) {
  if (auto it = m_held.find(pointer); it != m_held.end()) {
    Ref<Button> held = it->second;
    // Erased before the release, whose listeners may call back into this object and change the
    // map.
    m_held.erase(it);
    if (held && held->pressed()) held->release(false);
  }
  GameObject* hit = ui_hit(canvas, point, canvas_size);
  if (!hit) return nullptr;
  Button* b = hit->get_component<Button>();
  // Another pointer may hold this button already: the press is refused and this pointer holds nothing.
  if (!b->press()) return nullptr;
  m_held[pointer] = Ref<Button>(b);
  return hit;
}

bool UiPointers::up(const GameObject& canvas, int pointer, Vec2 point, Vec2 canvas_size) {
  auto it = m_held.find(pointer);
  if (it == m_held.end()) return false;
  Ref<Button> held = it->second;
  m_held.erase(it);
  // Switched off meanwhile: the button released itself then.
  if (!held || !held->pressed()) return false;
  // Measured before the release, while the layout is as the user saw it. Another button on top
  // counts as not over, and so does a held button that no longer takes presses.
  const bool over = ui_hit(canvas, point, canvas_size) == &held->game_object();
  return held->release(over);
}

void UiPointers::cancel_all() {
  // The loop walks a moved-out map, so listeners can change m_held without breaking the iteration.
  auto held = std::move(m_held);
  m_held.clear();
  for (auto& [id, b] : held)
    if (b && b->pressed()) b->release(false);
}

}  // namespace lp
