/*
 * Checks where the game keeps its data, how that directory is made, and how a lock lets one
 * process at a time use it. The path tests call the functions directly, with environment variables
 * swapped for the length of a scope. The lock tests need a second process, so they fork:
 * start_game builds an argument list, sends the child's output to a file and runs the whole app
 * through in_child, which hands back the exit code. Scratch directories hold the data, scripts and
 * captured output, and go away with their scope.
 */
#include "app/paths.hpp"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/app.hpp"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object and puts the old value back.
class EnvVar {
 public:
  // The old value is copied before setenv runs, because the pointer from getenv may not survive a
  // change to the environment. A null `value` unsets the variable, while "" sets it to an empty
  // string.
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
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* m_name;
  // Empty when the variable was not set at all, so the destructor unsets it again instead of
  // leaving it as "".
  std::optional<std::string> m_old;
};

TEST(AppPaths, DataDirFollowsXdgThenHome) {
  {
    EnvVar xdg("XDG_DATA_HOME", "/data/xdg");
    EnvVar home("HOME", "/home/ada");
    EXPECT_EQ(liftpark_app::default_data_dir(), fs::path("/data/xdg/liftpark"));
  }
  {
    // A variable that is set but empty counts as unset, so the path falls back to HOME.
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
  // Declared outside the block so the path can still be checked after the scratch directory's
  // destructor has run.
  fs::path kept;
  {
    liftpark_app::TemporaryDir scratch;
    kept = scratch.path();
    ASSERT_TRUE(fs::is_directory(kept));
    const fs::path nested = scratch.path() / "a" / "b";
    // An empty string means success; otherwise the returned text describes the problem.
    EXPECT_EQ(liftpark_app::make_data_dir(nested), "");
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(liftpark_app::make_data_dir(nested), "");  // already there

    std::ofstream(scratch.path() / "plain") << "not a directory";
    // A regular file stands where a parent directory would have to be, so creating this path must
    // fail.
    const fs::path below_file = scratch.path() / "plain" / "data";
    const std::string problem = liftpark_app::make_data_dir(below_file);
    EXPECT_NE(problem.find("cannot create the data directory"), std::string::npos) << problem;
    EXPECT_NE(problem.find(below_file.string()), std::string::npos) << problem;
    const fs::path file = scratch.path() / "plain";
    EXPECT_NE(liftpark_app::make_data_dir(file).find(file.string()), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(kept));  // removed with everything in it
}

// ---- one copy of the game per data directory ----

// Runs `body` in a child process and returns its exit code; -1 when the child did not exit by itself.
int in_child(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == -1) return -1;
  // _exit ends the child without running exit handlers or the destructors of objects copied from
  // the parent, so it neither goes on with the remaining tests nor removes the parent's scratch
  // directory.
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The game's own start-up in a child process, its output written to `output`; returns its exit code.
int start_game(std::vector<std::string> args, const fs::path& output) {
  // Capturing by reference is sound because in_child waits for the child before it returns.
  return in_child([&] {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 100 differs from the 0 and 1 the tests expect from the app, so a failed redirection shows up
    // as such.
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) return 100;
    args.insert(args.begin(), "liftpark");
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must not change from here on. The count
    // passed to run comes from `args`, which leaves out the closing null pointer.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int code = liftpark_app::run(static_cast<int>(args.size()), argv.data());
    // _exit does not flush stdio buffers, so without this, buffered text would be missing from the
    // output file.
    std::fflush(nullptr);
    return code;
  });
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DataDirLock, ASecondCopyOnTheSameDirectoryIsTurnedAwayNamingIt) {
  liftpark_app::TemporaryDir scratch;
  const fs::path dir = scratch.path() / "liftpark";
  ASSERT_EQ(liftpark_app::make_data_dir(dir), "");
  const fs::path output = scratch.path() / "output.txt";
  const fs::path script = scratch.path() / "store.lps";
  std::ofstream(script) << "pref set level_number int 3\nexpect pref level_number int 3\n";
  {
    // The test process itself holds the lock, which is why the message is expected to carry this
    // process's own getpid().
    liftpark_app::DataDirLock first(dir);
    EXPECT_EQ(start_game({"--headless", "--seconds", "0", "--data-dir", dir.string()}, output), 1);
    const std::string said = read_text(output);
    EXPECT_NE(said.find("the data directory '" + dir.string() + "' is in use by another copy of the game (process " +
                        std::to_string(getpid()) + ")"),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(dir / "settings.db")) << "the copy turned away opened the store";
    EXPECT_EQ(start_game({"--script", script.string(), "--data-dir", dir.string()}, output), 1) << read_text(output);

    // A script run without a data directory of its own gets a scratch one, whoever holds the player's.
    EnvVar xdg("XDG_DATA_HOME", scratch.path().c_str());
    // With XDG_DATA_HOME set to the scratch path, the default data directory is scratch/liftpark,
    // the very one locked above. Exit code 0 therefore shows that the script did not use it.
    EXPECT_EQ(start_game({"--script", script.string()}, output), 0) << read_text(output);
  }
  // Let go with its holder.
  EXPECT_EQ(start_game({"--headless", "--seconds", "0", "--data-dir", dir.string()}, output), 0) << read_text(output);
}

TEST(DataDirLock, TheLockOfAKilledCopyNeverBlocksTheNextStart) {
  liftpark_app::TemporaryDir scratch;
  const fs::path dir = scratch.path();
  const int killed = in_child([&] {
    liftpark_app::DataDirLock held(dir);
    // SIGKILL cannot be caught, so the destructor of `held` never runs and in_child sees a signal
    // death, which it reports as -1.
    std::raise(SIGKILL);
    return 0;
  });
  EXPECT_EQ(killed, -1);
  EXPECT_TRUE(fs::exists(dir / liftpark_app::DataDirLock::k_file_name)) << "the file outlives its holder";
  // `next` lives only inside the macro's statement, so its lock is gone before the full start
  // below needs the same directory.
  EXPECT_NO_THROW(liftpark_app::DataDirLock next(dir));
  const fs::path output = scratch.path() / "output.txt";
  EXPECT_EQ(start_game({"--headless", "--seconds", "0", "--data-dir", dir.string()}, output), 0) << read_text(output);
}

}  // namespace
