// The contact sheet's two sessions through the program: a moment list finds frames in the
// order the game plays them and names any moment that never comes, and a shot plan is shot
// offscreen only when the game goes as planned.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "devtools/shot_moments.h"
#include "session_fixture.h"

namespace Quorvel::Testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The stream is a temporary, closed before this returns, so a program started next reads the whole
// text. An existing file is overwritten.
void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// Writes the moment list into `dir` as well as returning the arguments of the session that turns
// it into `plan.txt`. The planning session stores its progress in `plan-data`. Sessions that later
// shoot the plan must use another folder, or they would resume from that progress and play a
// different game.
std::vector<std::string> Plan(const fs::path& dir, const std::string& moments,
                              std::vector<std::string> more = {}) {
  WriteText(dir / "moments.txt", moments);
  std::vector<std::string> args = {"--autoplay",    "fly",
                                   "--levels",      "1",
                                   "--seed",        "5",
                                   "--data-dir",    (dir / "plan-data").string(),
                                   "--moments",     (dir / "moments.txt").string(),
                                   "--moments-out", (dir / "plan.txt").string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The rendering child alone is spared the leak check: the GL driver keeps what it loads.
Session RunOffscreen(const std::vector<std::string>& arguments) {
  // The double quotes let the shell expand the current ASAN_OPTIONS, so its other settings are
  // kept, and the leak setting comes last so that it overrides an earlier one. The assignment
  // stands before the command, so it holds for this child alone.
  return RunCommand(std::string("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '") +
                        QUORVEL_PROGRAM + "' --offscreen --assets '" + AssetsDir().string() + "'",
                    arguments);
}

TEST(ShotMoments, ALevelsMomentsComeInTheOrderItIsPlayed) {
  TempDir dir;
  // The positions matter: `launch` at 6 and `land` at 7 are used by index for the halfway check.
  const std::vector<std::string> order = {"start", "walk",   "way",  "stage+1", "stage+2",
                                          "judge", "launch", "land", "success"};
  std::string moments;
  // Each event makes a line of label, colon and moment, such as "walk moment: walk".
  for (const std::string& event : order) moments += event + " moment: " + event + "\n";
  moments += "halfway: mid launch land\n";
  const Session run = RunProgram(Plan(dir.path(), moments));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("[error]")));
  const std::vector<Devtools::PlannedShot> plan = Devtools::ReadPlan(dir.path() / "plan.txt");
  ASSERT_EQ(plan.size(), order.size() + 1);
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(plan[i].label, order[i] + " moment");
    if (i > 0) {
      EXPECT_GT(plan[i].frame, plan[i - 1].frame) << order[i];
    }
  }
  // The plan keeps the order of the moment list, not of the frames: the halfway shot is last
  // although it falls between launch and landing. The division drops the half, so frames 100 and
  // 105 give 102.
  EXPECT_EQ(plan.back().frame, (plan[6].frame + plan[7].frame) / 2);
  // Once the last moment is known the session ends, before the bot taps Next.
  EXPECT_THAT(run.output, HasSubstr("won 0 of 1 levels"));
}

// The bot taps the first start window as soon as it takes a tap; --first-look holds it there.
TEST(ShotMoments, TheFirstLookHoldsTheBotOnTheFirstStartWindow) {
  struct Case {
    const char* frames;
    std::uint64_t atLeast, atMost;  // frames from the start window's first tap to the walk
  };
  // Both cases allow the same one to three frames for the tap to start the walk; the second is
  // shifted by the 60 frames of the hold.
  for (const Case& c : {Case{"0", 1, 3}, Case{"60", 61, 63}}) {
    TempDir dir;
    const Session run =
        RunProgram(Plan(dir.path(), "Start: start\nWalk: walk\n", {"--first-look", c.frames}));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<Devtools::PlannedShot> plan = Devtools::ReadPlan(dir.path() / "plan.txt");
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_GE(plan[1].frame - plan[0].frame, c.atLeast) << "--first-look " << c.frames;
    EXPECT_LE(plan[1].frame - plan[0].frame, c.atMost) << "--first-look " << c.frames;
  }
}

// The contact sheet's start tile, planned as `make shots` plans it, shows level 1's start
// window: it comes before the first walk.
TEST(ShotMoments, TheSheetsStartTileIsTheFirstStartWindow) {
  std::ifstream in(AssetsDir().parent_path() / "tools" / "shots" / "sheet.txt");
  ASSERT_TRUE(in);
  std::map<std::string, std::vector<std::string>> sessions;
  std::string tileSession, tileWhen;
  // Two kinds of line are picked out. "session a = --seed 5" stores the words after the equals
  // sign under "a". A line with a start window tile gives the session's name as its first word and
  // the moment as all that follows the label.
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first, name, equals;
    words >> first;
    if (first == "session" && words >> name >> equals && equals == "=") {
      for (std::string w; words >> w;) sessions[name].push_back(w);
    } else if (const auto at = line.find("| Start window:"); at != std::string::npos) {
      tileSession = first;
      tileWhen = line.substr(at + std::string("| Start window:").size());
    }
  }
  // `count` is used because indexing would add an empty entry for an unknown name. It also fails
  // when no tile was found, as the name is then empty and no session is stored under an empty
  // name.
  ASSERT_TRUE(sessions.count(tileSession)) << "no start window tile in the sheet";
  TempDir dir;
  // `tileWhen` still has the space that followed the colon, so the line is put together without
  // adding one. The walk is planned second, to have a frame to compare with.
  WriteText(dir.path() / "moments.txt", "Start window:" + tileWhen + "\nFirst walk: walk\n");
  std::vector<std::string> args = sessions[tileSession];
  const std::vector<std::string> more = {"--data-dir",    (dir.path() / "data").string(),
                                         "--moments",     (dir.path() / "moments.txt").string(),
                                         "--moments-out", (dir.path() / "plan.txt").string()};
  args.insert(args.end(), more.begin(), more.end());
  const Session run = RunProgram(args);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<Devtools::PlannedShot> plan = Devtools::ReadPlan(dir.path() / "plan.txt");
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_LT(plan[0].frame, plan[1].frame) << "the start tile (" << tileWhen << ") of session '"
                                          << tileSession << "' is shot after the first walk";
}

TEST(ShotMoments, AMomentThatNeverComesFailsNamingIt) {
  struct Case {
    const char* moments;
    const char* says;
  };
  // Three ways to miss a moment: the bot wins, so no failure comes; the pause comes before the
  // judging; and the start window is too early for a frame five before it. The first two lists
  // also hold a moment that does come, which must not save the plan.
  const Case cases[] = {
      {"Walk: walk+10\nFail window: fail+2\n", "'Fail window' (fail+2) never came"},
      {"Pause window: pause walk+10\nJudge: judge\n", "'Judge' (judge) comes after the pause"},
      {"Too early: start-5\n", "'Too early' (start-5) falls on frame"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const Session run = RunProgram(Plan(dir.path(), c.moments));
    EXPECT_EQ(run.exitCode, 1) << c.moments;
    EXPECT_THAT(run.output, HasSubstr(c.says)) << c.moments;
    // A failed plan leaves no file behind, so a partial one can't be shot by mistake.
    EXPECT_FALSE(fs::exists(dir.path() / "plan.txt")) << c.moments;
  }
}

TEST(ShotMoments, APlanShotInAnotherGameFailsNamingTheShot) {
  TempDir dir;
  // Only the exit code is needed from planning; the plan itself is read from the file.
  ASSERT_EQ(RunProgram(Plan(dir.path(), "Way doors: way-40\n")).exitCode, 0);
  const std::vector<Devtools::PlannedShot> plan = Devtools::ReadPlan(dir.path() / "plan.txt");
  // The bot steers to its own line, so another seed plays another game.
  const Session other = RunProgram({"--autoplay", "fly", "--levels", "1", "--seed", "6", "--style",
                                    "jitter", "--data-dir", (dir.path() / "other-data").string(),
                                    "--shots-at", (dir.path() / "plan.txt").string()});
  // The plan is the same but the seed and the bot's style are not. The message must give the
  // planned frame, which is why it is built from the plan read above.
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_THAT(other.output, HasSubstr("'Way doors' (frame " + std::to_string(plan[0].frame) +
                                      "): the game went otherwise than planned"));

  // A plan written by hand, with the frame first and the label last. The session stops after 50
  // frames, so frame 999999 is out of reach.
  WriteText(dir.path() / "late.txt", "999999 shot 0123456789abcdef Late\n");
  const Session late = RunProgram({"--autoplay", "fly", "--levels", "1", "--seed", "5", "--frames",
                                   "50", "--data-dir", (dir.path() / "late-data").string(),
                                   "--shots-at", (dir.path() / "late.txt").string()});
  EXPECT_EQ(late.exitCode, 1);
  EXPECT_THAT(late.output, HasSubstr("'Late' (frame 999999) was not reached"));
}

TEST(ShotMoments, APlanIsShotOffscreenFrameForFrame) {
  TempDir dir;
  const Session plan = RunProgram(Plan(dir.path(),
                                       "Walk: walk+10\n"
                                       "Way doors: way-40\n"
                                       "Pause window: pause way+20\n"));
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  // The way, level count and seed must match those in `Plan`, and the data folder must be fresh,
  // or the game would not go as planned.
  const Session shoot = RunOffscreen({"--autoplay", "fly", "--levels", "1", "--seed", "5",
                                      "--data-dir", (dir.path() / "shoot-data").string(),
                                      "--shots-at", (dir.path() / "plan.txt").string()});
  // This comes before the exit code and picture checks, so a machine that can't render offscreen
  // skips the test instead of failing it.
  if (shoot.output.find("running headless instead") != std::string::npos)
    GTEST_SKIP() << "no offscreen rendering here";
  ASSERT_EQ(shoot.exitCode, 0) << shoot.output;
  EXPECT_THAT(shoot.output, Not(HasSubstr("[error]")));
  // Each is its own frame, drawn when it was shot (not a frame left from before).
  std::vector<std::string> pictures;
  // The pictures lie beside the plan file, numbered from 01. A missing file reads as an empty
  // string and fails the size check.
  for (const char* file : {"01.png", "02.png", "03.png"}) {
    std::ifstream in(dir.path() / file, std::ios::binary);
    pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_GT(pictures.back().size(), 1000u) << file;
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
  EXPECT_THAT(shoot.output, HasSubstr("'Pause window' (frame "));
}

}  // namespace
}  // namespace Quorvel::Testing
