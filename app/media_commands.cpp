/*
 * Gives scripts words for pressing buttons and for asking about sounds, the camera, animations and
 * copies. The three button commands share one argument check and one action, and differ only in
 * the engine function they pass along. Queries read the state of the moment and change nothing.
 * What cannot be answered or done throws `ScriptFailure`, which fails the script line.
 */
#include "app/media_commands.hpp"

#include <string>
#include <vector>

#include "addons/tween/position_tween.hpp"
#include "app/automation.hpp"
#include "engine/core/game_object.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/audio.hpp"
#include "engine/media/button.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/templates.hpp"

namespace liftpark_app {

namespace {
// Guards the `args[0]` that `button_action` reads without a test of its own.
void one_object(const std::vector<std::string>& args, const char* usage) {
  if (args.size() != 1) throw ScriptSyntaxError(std::string("usage: ") + usage);
}

// A button that ignores the action fails the line: a script that presses a hidden button is wrong.
void button_action(const char* name, bool (*action)(lp::GameObject&), Automation& automation,
                   const std::vector<std::string>& args) {
  lp::GameObject& object = automation.object(args[0]);
  // The action's false covers several causes that cannot be told apart here, so the message lists
  // them all.
  if (!action(object))
    throw ScriptFailure(std::string(name) + " " + args[0] +
                        ": the button ignored it (hidden, not interactable, "
                        "not pressed, or no Button)");
}

// "true" while the object's first T plays; an object without one fails the line.
template <class T>
std::string playing(Automation& automation, const std::string& ref, const char* cls) {
  // Null when the object has no such component. That is a failure and not "false", so a script
  // cannot take a missing component for one that has stopped.
  const T* component = automation.object(ref).get_component<T>();
  if (!component) throw ScriptFailure("'" + ref + "' has no " + cls);
  return component->playing() ? "true" : "false";
}
}  // namespace

void add_media_commands(Automation& automation) {
  automation.add_command(
      "press", [](const auto& a) { one_object(a, "press OBJ"); },
      [](Automation& s, const auto& a) { button_action("press", lp::ui_press, s, a); });
  automation.add_command(
      "release", [](const auto& a) { one_object(a, "release OBJ"); },
      [](Automation& s, const auto& a) { button_action("release", lp::ui_release, s, a); });
  automation.add_command(
      "click", [](const auto& a) { one_object(a, "click OBJ"); },
      [](Automation& s, const auto& a) { button_action("click", lp::ui_click, s, a); });
  automation.add_query("sound count", 1,
                       [](Automation& s, const auto& a) { return std::to_string(lp::sound_count(s.object(a[0]))); });
  automation.add_query("sound last", 1, [](Automation& s, const auto& a) { return lp::sound_last(s.object(a[0])); });
  automation.add_query("camera", 0, [](Automation& s, const auto&) {
    const lp::Camera* camera = lp::Camera::drawing(s.engine());
    // With no camera drawing, the answer is the word null, so a script can expect that case too.
    return camera ? camera->game_object().path() : std::string("null");
  });
  automation.add_query("animator playing", 1,
                       [](Automation& s, const auto& a) { return playing<lp::Animator>(s, a[0], "Animator"); });
  automation.add_query("tween playing", 1, [](Automation& s, const auto& a) {
    return playing<lp::PositionTween>(s, a[0], "PositionTween");
  });
  // The argument goes to `live_copies` as text and is not looked up as an object, so the query
  // does not need an object of that name to exist.
  automation.add_query("copies", 1,
                       [](Automation& s, const auto& a) { return std::to_string(lp::live_copies(s.engine(), a[0])); });
}

}  // namespace liftpark_app
