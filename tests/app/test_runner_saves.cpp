// A script run whose stored settings do not reach the disk fails at the line that made the change.

#include <sstream>

#include <gtest/gtest.h>

#include "app/automation.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/settings.hpp"
#include "engine/setup/engine_setup.hpp"

namespace {

using lp::Settings;

// A disk that is full for keys starting with "level": their changes, and deleting every key, fail.
class FullForLevels final : public Settings::Backing {
 public:
  Settings::WriteError save(std::string_view key, const Settings::Value&) override { return refuse(key); }
  Settings::WriteError erase(std::string_view key) override { return refuse(key); }
  // No key is passed here, so there is no prefix to test and the call fails whatever is stored.
  Settings::WriteError erase_all() override { return std::string("disk full"); }
  std::filesystem::path file() const override { return "/data/settings.db"; }

 private:
  // An empty optional means the change was written. "level_number" and "level.2" are refused,
  // while "coins" goes through.
  static Settings::WriteError refuse(std::string_view key) {
    if (key.starts_with("level")) return std::string("disk full");
    return std::nullopt;
  }
};

TEST(RunnerSaves, ALineWhoseChangeDoesNotReachTheDiskFailsNamingTheKey) {
  struct Case {
    const char* script;
    const char* error;  // "" for a run that passes
  };
  const Case cases[] = {
      {"pref set coins int 3\nexpect pref coins int 3\n", ""},
      {"pref set coins int 3\npref set level_number int 4\nprint pref coins int\n",
       "test.lps:2: pref set level_number int 4: could not save key 'level_number' in /data/settings.db: disk full\n"},
      {"pref delete level_number\n",
       "test.lps:1: pref delete level_number: could not delete key 'level_number' in /data/settings.db: disk full\n"},
      {"pref clear\n", "test.lps:1: pref clear: could not delete all keys in /data/settings.db: disk full\n"},
      {"store levels\n",
       "test.lps:1: store levels: could not save key 'level.2' in /data/settings.db: disk full (2 changes failed)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case gets a new engine and an empty store, so neither values nor failed saves carry
    // over from the case before.
    const std::unique_ptr<lp::Engine> engine = lp::make_engine({.physics = false});
    engine->set_settings(
        std::make_unique<Settings>(std::make_unique<FullForLevels>(), Settings::KeyMap<Settings::Value>{}));
    std::ostringstream out, err;
    liftpark_app::Automation automation(*engine, out, err);
    // As the game would in one frame: more than one change in a line.
    automation.add_command("store", nullptr, [](liftpark_app::Automation& a, const std::vector<std::string>&) {
      // Of the three changes, "level.1" and "level.2" fail and "coins" is saved. The line still
      // runs to its end, and its single error names the last failed key, "level.2", with a count
      // of 2.
      a.engine().settings().set_int("level.1", 1);
      a.engine().settings().set_int("coins", 9);
      a.engine().settings().set_int("level.2", 2);
    });
    // The expected exit code follows from the error text: an empty one stands for 0, any other for
    // 1.
    const bool passes = *c.error == '\0';
    EXPECT_EQ(automation.run_text("test.lps", c.script), passes ? 0 : 1);
    EXPECT_EQ(err.str(), c.error);
    // This can only catch something in the second case, the one script with a print line, whose
    // output would contain "coins =".
    EXPECT_EQ(out.str().find("coins ="), std::string::npos) << "the line after the failed one ran";
  }
}

TEST(RunnerSaves, TheValueStaysInMemoryForTheRun) {
  const std::unique_ptr<lp::Engine> engine = lp::make_engine({.physics = false});
  // The settings own their backing, and the empty map means nothing is stored at the start.
  engine->set_settings(
      std::make_unique<Settings>(std::make_unique<FullForLevels>(), Settings::KeyMap<Settings::Value>{}));
  std::ostringstream out, err;
  liftpark_app::Automation automation(*engine, out, err);
  EXPECT_EQ(automation.run_text("test.lps", "pref set level_number int 4\n"), 1);
  // The refused save makes the script fail but does not roll the value back, so later reads in the
  // same run still see 4.
  EXPECT_EQ(engine->settings().get_int("level_number"), 4);
  // The failure is still on record after the script has ended, so a caller can ask for it later.
  EXPECT_FALSE(engine->settings().all_saved());
}

}  // namespace
