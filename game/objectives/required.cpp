#include "game/objectives/required.hpp"

#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace liftpark {

void report_missing(const lp::Behaviour& self, std::string_view class_name, std::string_view field) {
  lp::log::warn("{} on '{}': {} is not set; the handling stops at this step", class_name, self.game_object().path(),
                field);
}

}  // namespace liftpark
