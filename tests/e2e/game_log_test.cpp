// What the program tells its log about a session, and who gets the developer tools. Run in
// this process through RunGame, the program's own entry.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>

#include "app/run_game.h"
#include "devtools/run_summary.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "session_fixture.h"
#include "support/test_engine.h"
#include "windows/window_fixture.h"

namespace Quorvel::Testing {
namespace {

// Two levels give three lines, since the failed first run is logged as well and then played again.
// The logged lines are checked against the summaries printed to the terminal, and both against the
// log file.
TEST(GameLog, EachLevelAddsOneLineWithItsWayResultBoardAndCoins) {
  ResetGameSingletons();
  TempDir data;
  ProgramOptions options = HeadlessFlight(data, 9, 2);
  options.logFile = (data.path() / "game.log").string();
  RunGameHooks hooks;
  hooks.autoplayRunsAgainstTheWay = 1;  // the first run fails
  // The capture has to be in place before RunGame prints, and is ended before the first
  // expectation so that failure messages reach the terminal.
  testing::internal::CaptureStdout();
  Platform::Log::Capture log;
  const int exitCode = RunGame(options, "quorvel", hooks);
  const std::string printed = testing::internal::GetCapturedStdout();
  Platform::KeyValueStore::CloseShared();
  Platform::Log::Configure({});
  EXPECT_EQ(exitCode, 0) << printed;

  // A line such as "level 1: way Fly, won, board x3, coins banked 40, total 40" gives the groups
  // 1, Fly, won, "board x3", 40 and 40.
  static const std::regex form(R"(level (\d+): way (Fly|Swim|none), (won|failed), )"
                               R"((board x\d+|no board), coins banked (\d+), total (\d+))");
  struct Level {
    int level;
    std::string way, result, board;
    int banked, total;
  };
  std::vector<Level> levels;
  for (const Platform::Log::Line& line : log.lines()) {
    std::smatch m;
    // The whole line has to match, so other Info lines are passed over. A change to the wording of
    // the level line shows up as a wrong count below.
    if (line.level != Platform::Log::Level::Info || !std::regex_match(line.plain, m, form))
      continue;
    levels.push_back({std::stoi(m[1]), m[2], m[3], m[4], std::stoi(m[5]), std::stoi(m[6])});
  }
  // An assertion rather than an expectation, because the code below indexes all three entries.
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].level, 1);
  EXPECT_EQ(levels[0].result, "failed");
  EXPECT_EQ(levels[0].board, "no board");
  EXPECT_EQ(levels[0].banked, 0);
  const std::vector<Summary> wins = Summaries(printed);
  ASSERT_EQ(wins.size(), 2u) << printed;
  for (std::size_t i = 0; i < wins.size(); ++i) {
    const Level& won = levels[i + 1];
    SCOPED_TRACE("level " + std::to_string(won.level));
    EXPECT_EQ(won.level, wins[i].level);
    EXPECT_EQ(won.way, wins[i].way);
    EXPECT_EQ(won.result, "won");
    EXPECT_EQ(won.board, "board x" + std::to_string(wins[i].multiplier));
    EXPECT_EQ(won.banked, wins[i].banked);
    EXPECT_EQ(won.total, wins[i].total);
  }
  // The total runs on from level to level: a total of 40 followed by 25 banked must read 65.
  EXPECT_EQ(levels[2].total, levels[1].total + levels[2].banked);

  // The file has every line the terminal got: the log's and the printed summaries.
  const std::vector<std::string> file = ReadLines(options.logFile);
  // Compares only the end of each file line, which leaves room for a prefix before the text.
  const auto inFile = [&](const std::string& text) {
    return std::any_of(file.begin(), file.end(),
                       [&](const std::string& l) { return l.ends_with(text); });
  };
  for (const Platform::Log::Line& line : log.lines()) EXPECT_TRUE(inFile(line.plain)) << line.plain;
  std::istringstream out(printed);
  for (std::string line; std::getline(out, line);) EXPECT_TRUE(inFile(line)) << line;
}

TEST(GameLog, TheDeveloperToolsComeWithDevOrQuorvelDevOnly) {
  // The flag alone is enough, whatever the variable says. Without it the variable must be set to
  // something other than "0" or the empty string.
  const struct {
    bool dev;
    const char* env;  // QUORVEL_DEV; nullptr: unset
    bool expected;
  } cases[] = {{false, nullptr, false}, {true, nullptr, true}, {false, "1", true},
               {false, "0", false},     {false, "", false},    {true, "0", true}};
  const char* before = std::getenv("QUORVEL_DEV");
  // Copied because the setenv calls below may invalidate the pointer from getenv. No value means
  // the variable was unset, which differs from set but empty when it is put back.
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("--dev ") + (c.dev ? "on" : "off") + ", QUORVEL_DEV " +
                 (c.env ? std::string("'") + c.env + "'" : "unset"));
    c.env ? setenv("QUORVEL_DEV", c.env, 1) : unsetenv("QUORVEL_DEV");
    ResetGameSingletons();
    TempDir data;
    ProgramOptions options;
    options.headless = true;
    options.assetsDir = AssetsDir().string();
    options.dataDir = data.path().string();
    // One frame is enough for the hook to run once.
    options.frames = 1;
    options.dev = c.dev;
    // Starts empty so that a hook that never ran fails the comparison even where false is
    // expected.
    std::optional<bool> developerTools;
    RunGameHooks hooks;
    hooks.afterFrame = [&](Platform::Engine& engine) {
      developerTools = engine.options().developerTools;
    };
    EXPECT_EQ(RunGame(options, "quorvel", hooks), 0);
    // Closed in every round, since the next one has a data directory of its own.
    Platform::KeyValueStore::CloseShared();
    EXPECT_EQ(developerTools, c.expected);
  }
  saved ? setenv("QUORVEL_DEV", saved->c_str(), 1) : unsetenv("QUORVEL_DEV");
}

}  // namespace
}  // namespace Quorvel::Testing
