/*
 * Words the warning a behaviour logs when a step cannot go on; report_missing only builds the text
 * for an unset field and passes it to report_absent, which alone holds the line's format.
 */
#include "game/objectives/required.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace liftpark {

void report_absent(const lp::Behaviour& self, std::string_view class_name, std::string_view what) {
  lp::log::warn("{} on '{}': {}; the handling stops at this step", class_name, self.game_object().path(), what);
}

void report_missing(const lp::Behaviour& self, std::string_view class_name, std::string_view field) {
  report_absent(self, class_name, std::string(field) + " is not set");
}

}  // namespace liftpark
