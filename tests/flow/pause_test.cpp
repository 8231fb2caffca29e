// A paused game on the real main scene: the game's scheduler, driven from the game manager's
// update step, makes no passes while paused and picks up where it stood on resume.

#include <gtest/gtest.h>

#include "core/coroutine/coroutine_manager.h"
#include "flow/play_state_manager.h"
#include "platform/shell/pause_control.h"
#include "platform/store/key_value_store.h"
#include "windows/window_fixture.h"

namespace Quorvel::Testing {
namespace {

using Enum::PlayState;
using Manager::PlayStateManager;

class GamePauseTest : public EngineTest {
 protected:
  void SetUp() override {
    ResetGameSingletons();
    Platform::KeyValueStore::OpenShared(store_.path() / Platform::KeyValueStore::kFileName);
    EngineTest::SetUp();
    engine().LoadScene("Scenes/Main");
    engine().StepFixed();
  }
  void TearDown() override {
    engine().SetPaused(false);
    ResetGameSingletons();
    EngineTest::TearDown();
    Platform::KeyValueStore::CloseShared();
  }
  TempDir store_;
};

TEST_F(GamePauseTest, ADelayedSwitchWaitsOutThePauseAndTakesItsPassesAfterwards) {
  // 0.1 s of scheduler time: the switch applies in the 6th pass.
  PlayStateManager::Instance().Switch(PlayState::Fail, 0.1f);
  engine().StepFrames(3);
  engine().Get<Platform::PauseControl>().Pause();
  engine().StepFrames(200);
  EXPECT_EQ(PlayStateManager::Instance().curState(), PlayState::Wait);
  engine().Get<Platform::PauseControl>().Resume();
  engine().StepFrames(2);
  EXPECT_EQ(PlayStateManager::Instance().curState(), PlayState::Wait) << "5 passes so far";
  engine().StepFixed();
  EXPECT_EQ(PlayStateManager::Instance().curState(), PlayState::Fail) << "the 6th pass";
}

}  // namespace
}  // namespace Quorvel::Testing
