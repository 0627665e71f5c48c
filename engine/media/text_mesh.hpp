#pragma once
// Text standing in the 3D world: a checkpoint's number over the road, a speed read-out on a board. The
// window build draws it at its object's position, turned to face the camera (a billboard) and over the
// world; headless runs keep the text and its look only, for the game and the scripts to read.

#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"
#include "engine/media/ui.hpp"

namespace lp {

class TextMesh : public Behaviour {
 public:
  /** Lines are broken at '\n' only. */
  std::string text;
  Color color{1, 1, 1, 1};
  /** The height of one line of text in metres, times the object's own vertical scale. */
  float character_size = 1;
  /** Which point of the text block sits on the object's position. */
  TextAlignment anchor = TextAlignment::Center;

  std::string anchor_name() const { return std::string(text_alignment_name(anchor)); }
  /** Throws a RegistryError naming the value when it is not an alignment name (as Text's). */
  void set_anchor_name(std::string name);
};

}  // namespace lp
