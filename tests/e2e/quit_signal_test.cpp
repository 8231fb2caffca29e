// The program asked to quit by a signal (a terminal's Ctrl+C, a service manager's stop, a
// closed terminal) mid-session: it finishes the frame, closes its store cleanly (no write-ahead
// log left behind, every won level kept), logs one line and exits 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "e2e/child_process.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(QuitSignal, EndsTheSessionAsAClosedWindowDoes) {
  const std::pair<int, std::string> signals[] = {
      {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const auto& [signal, name] : signals) {
    SCOPED_TRACE(name);
    TempDir dir;
    ChildProcess child({QUORVEL_PROGRAM, "--headless", "--autoplay", "fly", "--levels", "1000",
                        "--seed", "5", "--assets", QUORVEL_TEST_ASSETS, "--data-dir",
                        dir.path().string()});
    // Sent once the first level has been won and stored, while the second is being played.
    const auto wonOne = [&] { return child.output().find("resident memory") != std::string::npos; };
    ASSERT_TRUE(child.WaitUntil(wonOne, 300s)) << child.output();
    child.Signal(signal);
    const bool ended = child.WaitUntil([&] { return !child.running(); }, 120s);
    if (!ended) child.Kill();
    const int status = child.Reap();
    ASSERT_TRUE(ended) << "still running after " << name;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << child.output();
    EXPECT_NE(child.output().find("[info] quit on " + name + " after "), std::string::npos)
        << child.output();
    EXPECT_EQ(child.output().find("[error]"), std::string::npos) << child.output();

    const fs::path store = dir.path() / Platform::KeyValueStore::kFileName;
    EXPECT_FALSE(fs::exists(store.string() + "-wal")) << "the store was not closed";
    EXPECT_GE(Platform::KeyValueStore(store).GetInt("QRVLevel", 1), 2);
  }
}

}  // namespace
}  // namespace Quorvel::Testing
