// The windowed game's log folder follows the XDG state rules, its settings folder the config
// rules; a new launch keeps the last log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/store/data_dir.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {
namespace fs = std::filesystem;

// Puts back the three variables after each test, so that folders chosen here do not leak into
// other tests of the process.
class StateDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // An unset variable is stored as nullopt and later unset again, not restored as an empty
      // string.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) Set(name, value);
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(StateDirTest, FollowsXdgStateHomeThenTheHomeFolder) {
  using S = std::optional<std::string>;
  // Only an absolute XDG_STATE_HOME is used. Empty, relative and unset values all fall back to
  // .local/state under the home folder.
  struct Case {
    S xdg, home;
    fs::path expected;
  } cases[] = {
      {S("/xdg"), S("/home/u"), "/xdg/quorvel"},
      {S(""), S("/home/u"), "/home/u/.local/state/quorvel"},
      {S("relative"), S("/home/u"), "/home/u/.local/state/quorvel"},
      {std::nullopt, S("/home/u"), "/home/u/.local/state/quorvel"},
  };
  for (const Case& c : cases) {
    Set("XDG_STATE_HOME", c.xdg);
    Set("HOME", c.home);
    EXPECT_EQ(ResolveStateDir(), c.expected) << c.expected;
  }
}

TEST_F(StateDirTest, TheSettingsFolderFollowsXdgConfigHomeThenTheHomeFolder) {
  using S = std::optional<std::string>;
  struct Case {
    S xdg;
    fs::path expected;
  } cases[] = {
      {S("/xdg"), "/xdg/quorvel"},
      {S(""), "/home/u/.config/quorvel"},
      {S("relative"), "/home/u/.config/quorvel"},
      {std::nullopt, "/home/u/.config/quorvel"},
  };
  // Set once, as the cases below vary only XDG_CONFIG_HOME.
  Set("HOME", S("/home/u"));
  for (const Case& c : cases) {
    Set("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(ResolveConfigDir(), c.expected) << c.expected;
  }
}

TEST_F(StateDirTest, PreparingTheLogMakesTheFolderAndKeepsTheLastLaunchsLog) {
  Testing::TempDir dir;
  // Points the state folder into the temporary one, so the test leaves the user's real log alone.
  Set("XDG_STATE_HOME", dir.path().string());
  const fs::path file = PrepareStateLogFile();
  EXPECT_EQ(file, dir.path() / "quorvel" / "quorvel.log");
  EXPECT_TRUE(fs::is_directory(file.parent_path()));
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // next call moves it.
  std::ofstream(file) << "first launch\n";
  EXPECT_EQ(PrepareStateLogFile(), file);
  // The old log has been renamed and no new one made yet; the path returned is for the caller to
  // create.
  EXPECT_FALSE(fs::exists(file));
  std::ifstream kept(dir.path() / "quorvel" / "quorvel.log.1");
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "first launch");
}

}  // namespace
}  // namespace Quorvel::Platform
