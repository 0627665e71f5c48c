#pragma once
// The victory panel's flourish: ten pieces switched on one after another in a fixed rhythm, from the frame
// after the panel is shown.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/object.hpp"

namespace lp {
class GameObject;
struct Registry;
}  // namespace lp

namespace liftpark {

/** The pieces the victory animation lights, first to last. */
inline constexpr std::size_t k_victory_pieces = 10;

class VictoryAnimationScript : public lp::Behaviour {
 public:
  /** The pieces, in the order they come on. */
  std::vector<lp::Ref<lp::GameObject>> active_objs;

  /** Starts `victorystart`. */
  void on_start() override;
  /** Waits a frame, then switches the pieces on with 0.25 s or 0.35 s between them. */
  lp::Routine victorystart();
};

/** Switches `active_objs[index]` on. A list too short or an empty entry stops the flourish: one log line
 *  names the object, the class and the entry, and the result is false. */
bool switch_on_entry(const lp::Behaviour& self, std::string_view class_name,
                     const std::vector<lp::Ref<lp::GameObject>>& active_objs, std::size_t index);

void register_victory_animation(lp::Registry& registry);

}  // namespace liftpark
