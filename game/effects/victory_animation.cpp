#include "game/effects/victory_animation.hpp"

#include <array>

#include <fmt/format.h>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "game/objectives/required.hpp"

namespace liftpark {

namespace {

// The pause after each piece but the last: a beat of 0.25 s, held longer after the third, fifth and ninth.
constexpr std::array<double, k_victory_pieces - 1> k_beats{0.25, 0.25, 0.35, 0.25, 0.35, 0.25, 0.25, 0.25, 0.35};

}  // namespace

bool switch_on_entry(const lp::Behaviour& self, std::string_view class_name,
                     const std::vector<lp::Ref<lp::GameObject>>& active_objs, std::size_t index) {
  if (index < active_objs.size() && active_objs[index]) {
    active_objs[index]->set_active(true);
    return true;
  }
  report_missing(self, class_name, fmt::format("active_objs[{}]", index));
  return false;
}

void VictoryAnimationScript::on_start() { start_routine("victorystart"); }

lp::Routine VictoryAnimationScript::victorystart() {
  // The panel has just come up: its pieces start from the next frame.
  co_await wait(0);
  for (std::size_t i = 0; i < k_victory_pieces; ++i) {
    if (!switch_on_entry(*this, "VictoryAnimationScript", active_objs, i)) co_return;
    if (i < k_beats.size()) co_await wait(k_beats[i]);
  }
}

void register_victory_animation(lp::Registry& registry) {
  registry.add<VictoryAnimationScript>("VictoryAnimationScript")
      .field("active_objs", &VictoryAnimationScript::active_objs)
      .required(k_victory_pieces)
      .routine("victorystart", &VictoryAnimationScript::victorystart);
}

}  // namespace liftpark
