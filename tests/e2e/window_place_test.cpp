// The game's window on a virtual 1366x768 laptop screen: the first window fits it, the place
// the window was left in is kept for the next launch, a damaged settings file is set aside with
// a warning, and --size still wins. Skipped where no virtual display can be started.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/session_fixture.h"
#include "e2e/virtual_display.h"
#include "platform/shell/window_settings.h"

namespace Quorvel::Testing {
namespace {

namespace fs = std::filesystem;
using Platform::WindowPlacement;

class WindowPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    const std::string name = display_.Start(why, "1366x768x24");
    if (name.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(setenv("DISPLAY", name.c_str(), 1), 0);
    ExemptWindowsFromLeakChecks();
    KeepWindowSettingsIn(dir_.path() / "config");
  }

  fs::path SettingsFile() const { return dir_.path() / "config" / "quorvel" / "window.conf"; }

  // A few frames in the window; its log's lines. Without a log file named, the log goes to the
  // state folder, as a game started from the desktop logs.
  std::vector<std::string> Launch(const std::vector<std::string>& extra = {},
                                  const std::string& assets = QUORVEL_TEST_ASSETS,
                                  bool namedLogFile = true) {
    fs::path log = dir_.path() / ("game-" + std::to_string(++launches_) + ".log");
    std::vector<std::string> argv = {QUORVEL_PROGRAM, "--frames",          "3", "--assets", assets,
                                     "--data-dir",    dir_.path().string()};
    if (namedLogFile) {
      argv.insert(argv.end(), {"--log-file", log.string()});
    } else {
      EXPECT_EQ(setenv("XDG_STATE_HOME", (dir_.path() / "state").c_str(), 1), 0);
      log = dir_.path() / "state" / "quorvel" / "quorvel.log";
    }
    argv.insert(argv.end(), extra.begin(), extra.end());
    ChildProcess game(argv);
    EXPECT_TRUE(game.WaitUntil([&] { return !game.running(); }, std::chrono::seconds(300)))
        << game.output();
    const int status = game.Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << game.output();
    return ReadLines(log);
  }

  WindowPlacement Kept() const {
    std::ifstream in(SettingsFile());
    std::ostringstream text;
    text << in.rdbuf();
    std::string problem;
    const auto placement = Platform::ParseWindowSettings(text.str(), problem);
    EXPECT_TRUE(placement) << problem;
    return placement.value_or(WindowPlacement{});
  }

  static std::size_t Count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
      return l.find(text) != std::string::npos;
    }));
  }

  VirtualDisplay display_;
  TempDir dir_;
  int launches_ = 0;
};

TEST_F(WindowPlace, TheFirstWindowFitsTheScreenWithItsIconAndItsPlaceIsKept) {
  const std::vector<std::string> log = Launch();
  // 90 % of 768 is 691 pixels high, at the game's 9:16; centred.
  EXPECT_EQ(Count(log, "[info] window: 389x691 at 488,38 on display 0"), 1u) << log.size();
  EXPECT_EQ(Count(log, "icon"), 0u) << "the icon was read and used, silently";
  EXPECT_EQ(Count(log, "no icon found"), 0u);
  const WindowPlacement kept = Kept();
  EXPECT_EQ(kept, (WindowPlacement{{488, 38, 389, 691}, 0, false}));
  EXPECT_GE(kept.rect.y, 0);
  EXPECT_LE(kept.rect.y + kept.rect.height, 768);
  EXPECT_LE(kept.rect.x + kept.rect.width, 1366);

  // Left elsewhere, it opens there again.
  Platform::WriteWindowSettings(SettingsFile(), {{100, 50, 300, 500}, 0, false});
  EXPECT_EQ(Count(Launch(), "[info] window: 300x500 at 100,50 on display 0"), 1u);
  EXPECT_EQ(Kept(), (WindowPlacement{{100, 50, 300, 500}, 0, false}));

  // --size wins over the kept size, not the place.
  EXPECT_EQ(Count(Launch({"--size", "270x480"}), "[info] window: 270x480 at 100,50"), 1u);
}

TEST_F(WindowPlace, TheStateFolderLogHasTheLinesWrittenBeforeItWasOpened) {
  const char* before = std::getenv("XDG_STATE_HOME");
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  const std::vector<std::string> log = Launch({}, QUORVEL_TEST_ASSETS, false);
  saved ? setenv("XDG_STATE_HOME", saved->c_str(), 1) : unsetenv("XDG_STATE_HOME");
  // The window's lines come before the game knows it has one, and so before its log file.
  EXPECT_EQ(Count(log, "[info] window: 389x691 at 488,38 on display 0"), 1u);
  EXPECT_EQ(Count(log, "[info] log: writing to "), 1u);
  EXPECT_EQ(Count(log, " frames in the window"), 1u);
}

TEST_F(WindowPlace, ADamagedSettingsFileIsAWarningAndTheWindowFitsTheScreen) {
  fs::create_directories(SettingsFile().parent_path());
  std::ofstream(SettingsFile()) << "x = 100\ny = 5";  // cut off
  const std::vector<std::string> log = Launch();
  EXPECT_EQ(Count(log, "[warning] window settings '" + SettingsFile().string() + "'"), 1u);
  EXPECT_EQ(Count(log, "[info] window: 389x691 at 488,38 on display 0"), 1u);
  EXPECT_EQ(Kept(), (WindowPlacement{{488, 38, 389, 691}, 0, false})) << "written anew";
}

TEST_F(WindowPlace, AnIconThatCannotBeReadIsAWarningNamingIt) {
  // An install whose icon is damaged: the assets beside an unreadable icons folder entry.
  const fs::path share = dir_.path() / "share";
  fs::create_directories(share / "icons" / "hicolor" / "256x256" / "apps");
  fs::create_directory_symlink(QUORVEL_TEST_ASSETS, share / "quorvel");
  const fs::path icon = share / "icons" / "hicolor" / "256x256" / "apps" / "quorvel.png";
  std::ofstream(icon) << "not a png";
  const std::vector<std::string> log = Launch({}, (share / "quorvel").string());
  EXPECT_EQ(Count(log, "[warning] window: the icon '" + icon.string() + "' cannot be read"), 1u);
}

}  // namespace
}  // namespace Quorvel::Testing
