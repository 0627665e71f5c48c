/*
 * Registers the script words that drive and read the engine's platform layer. Each command is a
 * pair of lambdas: one refuses bad arguments with ScriptSyntaxError, the other acts on the engine
 * and relies on what the first accepted. The queries only read platform state and turn it into
 * text; three of them throw ScriptFailure while there is no value to give.
 */
#include "app/platform_commands.hpp"

#include <string>
#include <vector>

#include "app/automation.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"

namespace liftpark_app {

void add_platform_commands(Automation& automation) {
  automation.add_command(
      "platform",
      [](const auto& a) {
        check_args(a, 1, 1, "platform android|desktop");
        // A name that platform_kind_from_name does not know stops here, which is why the action
        // below dereferences its result without a test.
        if (!lp::platform_kind_from_name(a[0])) throw ScriptSyntaxError("'" + a[0] + "' is not android or desktop");
      },
      [](Automation& s, const auto& a) { s.engine().platform().set_kind(*lp::platform_kind_from_name(a[0])); });
  automation.add_command(
      "link",
      [](const auto& a) {
        check_args(a, 2, 3, "link open LINK [KEY]");
        if (a[0] != "open") throw ScriptSyntaxError("'" + a[0] + "' is not open");
      },
      [](Automation& s, const auto& a) { s.engine().platform().open_link(a[1], a.size() > 2 ? a[2] : ""); });

  // Copied into each query by [=]; it holds no state, so the copies can outlive this function.
  const auto platform = [](Automation& s) -> const lp::Platform& { return s.engine().platform(); };
  automation.add_query("platform", 0, [=](Automation& s, const auto&) {
    return std::string(lp::platform_kind_name(platform(s).kind()));
  });
  automation.add_query("link count", 0,
                       [=](Automation& s, const auto&) { return std::to_string(platform(s).links().size()); });
  automation.add_query("link last", 0, [=](Automation& s, const auto&) {
    // back() on an empty list is undefined, so the empty case has to end here.
    if (platform(s).links().empty()) throw ScriptFailure("no link has been opened");
    return platform(s).links().back().link;
  });
  automation.add_query("link launched last", 0, [=](Automation& s, const auto&) {
    const lp::LinkRecord* r = platform(s).last_launched();
    if (!r) throw ScriptFailure("no link has been launched");
    return r->launched;
  });
  automation.add_query("link refused count", 0,
                       [=](Automation& s, const auto&) { return std::to_string(platform(s).links_refused()); });
  automation.add_query("quit", 0, [=](Automation& s, const auto&) {
    return std::string(platform(s).quit_requested() ? "true" : "false");
  });
  automation.add_query("clipboard", 0, [=](Automation& s, const auto&) {
    if (!platform(s).clipboard()) throw ScriptFailure("nothing has been copied to the clipboard");
    return *platform(s).clipboard();
  });
  automation.add_query("notice", 0, [=](Automation& s, const auto&) { return platform(s).last_notice(); });
}

}  // namespace liftpark_app
