#pragma once
// A reference a behaviour needs at one step of its handling: when it is not set, the step says so once in the
// log, naming the object, the class and the field, and the handling ends there. Nothing crashes and nothing
// else changes.

#include <string_view>

#include "engine/core/behaviour.hpp"

namespace liftpark {

/** Logs "CLASS on 'PATH': WHAT; the handling stops at this step": the one line every behaviour writes when a
 *  step finds something it needs missing (a field, a tagged object, a component). */
void report_absent(const lp::Behaviour& self, std::string_view class_name, std::string_view what);

/** Logs "CLASS on 'PATH': FIELD is not set; the handling stops at this step". */
void report_missing(const lp::Behaviour& self, std::string_view class_name, std::string_view field);

/** True when `ref` leads somewhere; otherwise reports it missing and returns false. */
template <class R>
bool present(const lp::Behaviour& self, std::string_view class_name, std::string_view field, const R& ref) {
  if (ref) return true;
  report_missing(self, class_name, field);
  return false;
}

}  // namespace liftpark
