// A session that fails first: the bot's first run steers for the growth against its way, so
// the judge fails it; the fail window shows 3 scheduler seconds later, Retry lays the level
// out again for the same way, and the next run wins. Run in this process through RunGame,
// the program's own entry, so every frame can be watched.

#include <gtest/gtest.h>

#include <optional>

#include "app/run_game.h"
#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/store/key_value_store.h"
#include "session_fixture.h"
#include "support/test_engine.h"
#include "ui/ui_manager.h"
#include "windows/window_fixture.h"
#include "world/scene_manager.h"

namespace Quorvel::Testing {
namespace {

using Enum::PlayState;

bool FailWindowShown() {
  const auto window = Manager::UIManager::Instance().UIMap.at(Enum::WinEnum::Fail);
  return window && window->gameObject() && window->gameObject()->activeInHierarchy();
}

TEST(FailAndRetry, AFailedRunShowsTheFailWindowAndTheRetryWinsForTheSameWay) {
  ResetGameSingletons();
  TempDir data;
  const ProgramOptions options = HeadlessFlight(data, 9, 1);

  std::optional<std::uint64_t> failedAt, failShownAt, retriedAt, wonAt;
  int walks = 0;
  PlayState last = PlayState::Wait;
  bool waterAfterRetry = true;
  Enum::Way wayAfterRetry = Enum::Way::Swim;
  RunGameHooks hooks;
  hooks.autoplayRunsAgainstTheWay = 1;
  hooks.afterFrame = [&](Platform::Engine& engine) {
    const std::uint64_t frame = engine.clock().frameCount();
    const PlayState now = Manager::PlayStateManager::Instance().curState();
    if (now == PlayState::Walk && last != PlayState::Walk) ++walks;
    if (now == PlayState::Fail && !failedAt) failedAt = frame;
    if (failedAt && !failShownAt && FailWindowShown()) failShownAt = frame;
    if (failedAt && now == PlayState::Wait && last == PlayState::Fail) {
      retriedAt = frame;
      wayAfterRetry = Manager::GameManager::LiveInstance()->way;
      waterAfterRetry = Manager::SceneManager::LiveInstance()->Water->activeSelf();
    }
    if (now == PlayState::Success && !wonAt) wonAt = frame;
    last = now;
  };

  const int exitCode = RunGame(options, "quorvel", hooks);
  EXPECT_EQ(exitCode, 0);
  ASSERT_TRUE(failedAt) << "the run against the way did not fail";
  ASSERT_TRUE(failShownAt);
  // The delayed show starts waiting in the pass of the failing frame and ends 151 passes
  // (3 s at 0.02 s a pass) later: one pass per frame.
  EXPECT_EQ(*failShownAt - *failedAt, 151u);
  ASSERT_TRUE(retriedAt);
  EXPECT_GT(*retriedAt, *failShownAt);
  EXPECT_EQ(wayAfterRetry, Enum::Way::Fly);
  EXPECT_FALSE(waterAfterRetry) << "the level was laid out for the swim way";
  ASSERT_TRUE(wonAt) << "the run after Retry did not win";
  EXPECT_GT(*wonAt, *retriedAt);
  EXPECT_EQ(walks, 2);
  // Same level, and won once.
  EXPECT_EQ(Platform::KeyValueStore::Shared().GetInt("QRVLevel"), 2);
  ResetGameSingletons();
  Platform::KeyValueStore::CloseShared();
}

}  // namespace
}  // namespace Quorvel::Testing
