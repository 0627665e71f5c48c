/*
 * Waits the configured time after the scene starts, then loads the configured scene; the wait is
 * checked when the field is registered with a rule of its own.
 */
#include "game/menus/startup.hpp"

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/platform/log.hpp"

namespace liftpark {

void StartUpHandOver::on_start() { invoke("LoadScene", wait); }

void StartUpHandOver::LoadScene() {
  lp::log::info("start-up: going on to build index {}", buildIndex);
  lp::engine().scenes().load(buildIndex);
}

void register_startup(lp::Registry& registry) {
  registry.add<StartUpHandOver>("StartUpHandOver")
      .field("wait", &StartUpHandOver::wait)
      .checked([](const lp::Value& v) -> std::string {
        const auto* w = std::get_if<float>(&v.one);
        // Written as a negated comparison so that NaN fails along with negative numbers. A wait of
        // 0 passes, and a value not held as a float is not judged here.
        return w && !(*w >= 0) ? fmt::format("the wait is 0 seconds or more, not {}", *w) : std::string();
      })
      .field("buildIndex", &StartUpHandOver::buildIndex)
      .method("LoadScene", &StartUpHandOver::LoadScene);
}

}  // namespace liftpark
