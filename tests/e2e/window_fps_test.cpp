// The game in a real window on a virtual X display: whatever frame rate it draws at, it runs
// the same fixed steps, so a bot session there sends the same messages, frame for frame, as
// the same session headless. Skipped where no virtual display can be started.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/session_fixture.h"
#include "e2e/virtual_display.h"

namespace Quorvel::Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> BotSession(const fs::path& data, const fs::path& trace) {
  fs::create_directories(data);
  return {QUORVEL_PROGRAM,
          "--autoplay",
          "fly",
          "--levels",
          "1",
          "--seed",
          "7",
          "--size",
          "270x480",
          "--assets",
          QUORVEL_TEST_ASSETS,
          "--data-dir",
          data.string(),
          "--trace",
          trace.string(),
          "--log-file",
          (data / "game.log").string()};
}

TEST(WindowFps, AWindowAtAnyFrameRateSendsTheMessagesOfTheHeadlessSession) {
  // A display for each window: windows sharing one would take the focus from each other,
  // and a window without it pauses.
  const int rates[] = {30, 60, 144};
  VirtualDisplay displays[std::size(rates)];
  std::string names[std::size(rates)];
  for (std::size_t w = 0; w < std::size(rates); ++w) {
    std::string why;
    names[w] = displays[w].Start(why);
    if (names[w].empty()) GTEST_SKIP() << why;
  }

  TempDir dir;
  KeepWindowSettingsIn(dir.path() / "config");
  std::vector<std::string> headless = BotSession(dir.path() / "headless", dir.path() / "h.jsonl");
  headless.push_back("--headless");
  ChildProcess reference(headless);

  // The windows play side by side; each keeps real time, so this takes a session's length.
  ExemptWindowsFromLeakChecks();
  std::vector<std::unique_ptr<ChildProcess>> windows;
  for (std::size_t w = 0; w < std::size(rates); ++w) {
    const int fps = rates[w];
    ASSERT_EQ(setenv("DISPLAY", names[w].c_str(), 1), 0);
    const fs::path data = dir.path() / ("fps" + std::to_string(fps));
    std::vector<std::string> argv = BotSession(data, dir.path() / (std::to_string(fps) + ".jsonl"));
    argv.insert(argv.end(), {"--fps", std::to_string(fps)});
    windows.push_back(std::make_unique<ChildProcess>(argv));
  }
  // Every child's output is read as it comes: one left unread would block on a full pipe.
  std::vector<ChildProcess*> all{&reference};
  for (const auto& w : windows) all.push_back(w.get());
  const auto deadline = ChildProcess::Clock::now() + 900s;
  for (bool running = true; running && ChildProcess::Clock::now() < deadline;) {
    running = false;
    for (ChildProcess* p : all) running |= !p->WaitUntil([p] { return !p->running(); }, 20ms);
  }
  ASSERT_EQ(reference.Reap(), 0) << reference.output();
  const std::vector<std::string> expected = ReadLines(dir.path() / "h.jsonl");
  ASSERT_GT(expected.size(), 100u);

  for (std::size_t w = 0; w < windows.size(); ++w) {
    SCOPED_TRACE("--fps " + std::to_string(rates[w]));
    ChildProcess& window = *windows[w];
    ASSERT_FALSE(window.running()) << window.output();
    const int status = window.Reap();
    const fs::path data = dir.path() / ("fps" + std::to_string(rates[w]));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << window.output();
    const std::vector<std::string> log = ReadLines(data / "game.log");
    bool inWindow = false;
    for (const std::string& line : log) inWindow |= line.find("in the window") != std::string::npos;
    EXPECT_TRUE(inWindow) << "the session did not run in a window";

    const std::vector<std::string> got =
        ReadLines(dir.path() / (std::to_string(rates[w]) + ".jsonl"));
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], expected[i]) << "trace line " << i + 1;
  }
}

// Offscreen the particles move (they are drawn); headless they are only counted. The two
// sessions send the same messages, frame for frame.
TEST(WindowFps, AnOffscreenSessionSendsTheMessagesOfTheHeadlessSession) {
  TempDir dir;
  std::vector<std::string> headless = BotSession(dir.path() / "headless", dir.path() / "h.jsonl");
  headless.push_back("--headless");
  std::vector<std::string> offscreen = BotSession(dir.path() / "offscreen", dir.path() / "o.jsonl");
  offscreen.push_back("--offscreen");
  ChildProcess reference(headless);
  // Only the rendering session is spared the leak check: the GL driver keeps what it loads.
  ExemptWindowsFromLeakChecks();
  ChildProcess drawn(offscreen);
  for (ChildProcess* p : {&reference, &drawn})
    ASSERT_TRUE(p->WaitUntil([p] { return !p->running(); }, 600s)) << p->output();
  ASSERT_EQ(reference.Reap(), 0) << reference.output();
  ASSERT_EQ(drawn.Reap(), 0) << drawn.output();
  const std::vector<std::string> expected = ReadLines(dir.path() / "h.jsonl");
  const std::vector<std::string> got = ReadLines(dir.path() / "o.jsonl");
  ASSERT_GT(expected.size(), 100u);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(got[i], expected[i]) << "trace line " << i + 1;
}

TEST(WindowFps, TheCapGivenOnceIsKeptForTheNextLaunches) {
  VirtualDisplay display;
  std::string why;
  const std::string name = display.Start(why);
  if (name.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(setenv("DISPLAY", name.c_str(), 1), 0);
  ExemptWindowsFromLeakChecks();
  TempDir dir;
  KeepWindowSettingsIn(dir.path() / "config");
  // Each launch's log: whether it drew at a cap of 45 frames a second.
  int launches = 0;
  const auto launch = [&](std::vector<std::string> extra) {
    const fs::path log = dir.path() / ("game-" + std::to_string(++launches) + ".log");
    std::vector<std::string> argv = {QUORVEL_PROGRAM,
                                     "--frames",
                                     "5",
                                     "--size",
                                     "90x160",
                                     "--assets",
                                     QUORVEL_TEST_ASSETS,
                                     "--data-dir",
                                     dir.path().string(),
                                     "--log-file",
                                     log.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ChildProcess game(argv);
    EXPECT_TRUE(game.WaitUntil([&] { return !game.running(); }, 300s)) << game.output();
    const int status = game.Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << game.output();
    bool capped = false, windowed = false;
    for (const std::string& line : ReadLines(log)) {
      capped |= line.find("drawing at most 45 frames per second") != std::string::npos;
      windowed |= line.find("in the window") != std::string::npos;
    }
    EXPECT_TRUE(windowed) << game.output();
    // Probing for sound prints nothing of the audio libraries' own, card or no card.
    EXPECT_EQ(game.output().find("ALSA lib"), std::string::npos) << game.output();
    return capped;
  };
  EXPECT_FALSE(launch({}));
  EXPECT_TRUE(launch({"--fps", "45"}));
  EXPECT_TRUE(launch({})) << "the cap was not kept";
  EXPECT_FALSE(launch({"--fps", "0"}));
  EXPECT_FALSE(launch({})) << "0 was not kept";
}

// Sets an environment variable (or unsets it, given nullptr) for the object's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowFps, WithoutARuntimeFolderOrADisplayOneWarningSaysSoAndNoLibraryComplains) {
  const ScopedEnv noDisplay("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr),
      noRuntime("XDG_RUNTIME_DIR", nullptr);
  TempDir dir;
  ChildProcess game({QUORVEL_PROGRAM, "--frames", "3", "--assets", QUORVEL_TEST_ASSETS,
                     "--data-dir", dir.path().string()});
  ASSERT_TRUE(game.WaitUntil([&] { return !game.running(); }, 300s)) << game.output();
  ASSERT_EQ(game.Reap(), 0) << game.output();
  const std::string& out = game.output();
  int mentions = 0;
  for (std::size_t at = out.find("XDG_RUNTIME_DIR"); at != std::string::npos;
       at = out.find("XDG_RUNTIME_DIR", at + 1))
    ++mentions;
  EXPECT_EQ(mentions, 1) << out;
  EXPECT_NE(out.find("[warning] window: XDG_RUNTIME_DIR is not set"), std::string::npos) << out;
  EXPECT_NE(out.find("running headless instead"), std::string::npos) << out;
}

}  // namespace
}  // namespace Quorvel::Testing
