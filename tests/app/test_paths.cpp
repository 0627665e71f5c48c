#include "app/paths.hpp"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (m_old) setenv(m_name, m_old->c_str(), 1);
    else unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(AppPaths, DataDirFollowsXdgThenHome) {
  {
    EnvVar xdg("XDG_DATA_HOME", "/data/xdg");
    EnvVar home("HOME", "/home/ada");
    EXPECT_EQ(liftpark_app::default_data_dir(), fs::path("/data/xdg/liftpark"));
  }
  {
    EnvVar xdg("XDG_DATA_HOME", "");
    EnvVar home("HOME", "/home/ada");
    EXPECT_EQ(liftpark_app::default_data_dir(), fs::path("/home/ada/.local/share/liftpark"));
  }
  {
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EnvVar home("HOME", "/home/ada");
    EXPECT_EQ(liftpark_app::default_data_dir(), fs::path("/home/ada/.local/share/liftpark"));
  }
}

TEST(AppPaths, ContentDirGivenOrFoundBesideTheSources) {
  EXPECT_EQ(liftpark_app::content_dir(fs::path("/somewhere/content")), fs::path("/somewhere/content"));
  EXPECT_TRUE(fs::exists(liftpark_app::content_dir(std::nullopt) / "build_list.json"));
}

TEST(AppPaths, DataDirIsCreatedOrNamedInTheError) {
  fs::path kept;
  {
    liftpark_app::TemporaryDir scratch;
    kept = scratch.path();
    ASSERT_TRUE(fs::is_directory(kept));
    const fs::path nested = scratch.path() / "a" / "b";
    EXPECT_EQ(liftpark_app::make_data_dir(nested), "");
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(liftpark_app::make_data_dir(nested), "");  // already there

    std::ofstream(scratch.path() / "plain") << "not a directory";
    const fs::path below_file = scratch.path() / "plain" / "data";
    const std::string problem = liftpark_app::make_data_dir(below_file);
    EXPECT_NE(problem.find("cannot create the data directory"), std::string::npos) << problem;
    EXPECT_NE(problem.find(below_file.string()), std::string::npos) << problem;
    const fs::path file = scratch.path() / "plain";
    EXPECT_NE(liftpark_app::make_data_dir(file).find(file.string()), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(kept));  // removed with everything in it
}

}  // namespace
