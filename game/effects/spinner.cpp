#include "game/effects/spinner.hpp"

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/log.hpp"

namespace liftpark {

void SpinnerScript::on_start() {
  lp::engine().clock().set_time_scale(1);
  if (circularSilder) circularSilder->set_fill_amount(0);
}

void SpinnerScript::on_update() {
  if (!circularSilder) return;
  // A turn of no length (or a negative one) would fill by infinity, or by not-a-number behind a stopped
  // clock: the ring stays empty instead, and says why once.
  if (!fill_has_length("the ring stays empty")) {
    circularSilder->set_fill_amount(0);
    return;
  }
  const float delta = static_cast<float>(lp::engine().clock().delta());
  circularSilder->set_fill_amount(circularSilder->fill_amount() + delta / time);
  if (circularSilder->fill_amount() >= 1) circularSilder->set_fill_amount(0);
}

void register_spinner(lp::Registry& registry) {
  registry.add<SpinnerScript>("SpinnerScript")
      .field("circularSilder", &SpinnerScript::circularSilder)
      .required()
      .field("time", &SpinnerScript::time)
      .checked([](const lp::Value& v) -> std::string {
        const auto* t = std::get_if<float>(&v.one);
        return t && !(*t > 0) ? fmt::format("a turn of the ring lasts more than 0 seconds, not {}", *t) : std::string();
      });
}

}  // namespace liftpark
