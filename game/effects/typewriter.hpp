#pragma once
// A text that types itself out, one character every 0.08 s of game time from the moment its object is
// created, and a row of decorations that come on one by one while it does.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"
#include "engine/media/ui.hpp"

namespace lp {
class GameObject;
struct Registry;
}  // namespace lp

namespace liftpark {

/** The decorations a typewriter switches on. */
inline constexpr std::size_t k_typewriter_decorations = 6;

class UITextTypeWriter : public lp::Behaviour {
 public:
  /** The text on the same object, which shows the typing. */
  lp::Ref<lp::Text> txt;
  /** The whole text to type; taken from the text when the object is created. */
  std::string story;
  /** Switched on from 1.5 s after the start, one every 0.25 s. */
  std::vector<lp::Ref<lp::GameObject>> active_objs;

  /** Takes the text's content into `story`, empties the text and starts `PlayText`. */
  void on_create() override;
  /** Starts `victorystart`. */
  void on_start() override;
  /** Appends `story` to the text one UTF-8 character at a time, 0.08 s apart. */
  lp::Routine PlayText();
  /** Switches the decorations on. */
  lp::Routine victorystart();
};

void register_typewriter(lp::Registry& registry);

}  // namespace liftpark
