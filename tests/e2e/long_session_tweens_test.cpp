// A long bot session must not pile up tweens: every level's tweens (the landing board's
// endless blink included) end with the objects they animate, so the count of running tweens
// at the start of each run stays where it was after the first levels. Run in this process
// through RunGame so the tween manager can be read every frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "flow/play_state_manager.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_manager.h"
#include "session_fixture.h"
#include "support/test_engine.h"
#include "windows/window_fixture.h"

namespace Quorvel::Testing {
namespace {

using Enum::PlayState;

// 100 levels take about 30 s in the debug build (300 take 80 s); QUORVEL_TWEEN_LEVELS=300
// plays the longer session by hand.
int Levels() {
  const char* text = std::getenv("QUORVEL_TWEEN_LEVELS");
  return text ? std::max(20, std::atoi(text)) : 100;
}

TEST(LongSession, RunningTweensStayFlatFromLevelToLevel) {
  ResetGameSingletons();
  TempDir data;
  const int levels = Levels();
  const ProgramOptions options = HeadlessFlight(data, 3, levels);

  // Running tweens on the first frame of each run's walk, by level.
  std::vector<std::size_t> atWalk;
  PlayState last = PlayState::Wait;
  RunGameHooks hooks;
  hooks.afterFrame = [&](Platform::Engine& engine) {
    const PlayState now = Manager::PlayStateManager::Instance().curState();
    if (now == PlayState::Walk && last != PlayState::Walk)
      atWalk.push_back(engine.Get<Platform::TweenManager>().activeCount());
    last = now;
  };

  ASSERT_EQ(RunGame(options, "quorvel", hooks), 0);
  ASSERT_EQ(static_cast<int>(atWalk.size()), levels) << "a run was retried or missed";
  // The first levels warm up (windows tween in once); from level 10 on nothing may grow.
  const std::size_t settled = *std::max_element(atWalk.begin() + 5, atWalk.begin() + 10);
  for (int level = 10; level < levels; ++level)
    ASSERT_LE(atWalk[level], settled)
        << "level " << level + 1 << " starts with " << atWalk[level] << " running tweens, "
        << "level 10 with at most " << settled;
  ResetGameSingletons();
  Platform::KeyValueStore::CloseShared();
}

}  // namespace
}  // namespace Quorvel::Testing
