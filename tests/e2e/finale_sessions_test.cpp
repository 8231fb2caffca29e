// Whole bot sessions in this process (RunGame), watched frame by frame: every flight ends on a
// board, whatever share of it is held, and the path carries a runner that neither drifts nor
// floats; in the swim the camera rig meets the water and the underwater look comes on.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/run_game.h"
#include "flow/play_state_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/key_value_store.h"
#include "runner/camera_ctrl.h"
#include "session_fixture.h"
#include "support/test_engine.h"
#include "windows/window_fixture.h"

namespace Quorvel::Testing {
namespace {

using Enum::PlayState;

// Both the number of levels asked of the session and the number of wins expected back, so a level
// that is never won shows as a short count.
constexpr int kLevels = 3;

// The parameter pair is the session's seed and the share of the flight for which the press is
// held.
class FlightSessions : public ::testing::TestWithParam<std::tuple<std::uint64_t, float>> {
 protected:
  // Runs after each pair, even when an expectation failed, so the next session in this process
  // doesn't start with this one's singletons or open store.
  void TearDown() override {
    ResetGameSingletons();
    Platform::KeyValueStore::CloseShared();
  }
};

TEST_P(FlightSessions, EveryFlightEndsOnABoardAndTheWalkCarriesTheRunnerOnTheRoad) {
  const auto [seed, hold] = GetParam();
  ResetGameSingletons();
  TempDir data;
  ProgramOptions options = HeadlessFlight(data, seed, kLevels);
  options.hold = hold;

  int wins = 0;
  float worstLift = 0;  // the runner's height over its path carrier while walking
  glm::vec3 worstVelocity(0.0f);
  PlayState last = PlayState::Wait;
  RunGameHooks hooks;
  hooks.afterFrame = [&](Platform::Engine& engine) {
    const PlayState now = Manager::PlayStateManager::Instance().curState();
    if (now == PlayState::Success && last != PlayState::Success) ++wins;
    // Has to come before the early return below. Success lasts more than one frame, and only the
    // step into it may count: Walk, Success, Success adds one win. If `last` were updated on Walk
    // frames alone, each of those Success frames would add another.
    last = now;
    if (now != PlayState::Walk) return;
    Platform::GameObject* runner = engine.scene().FindWithTag("Player");
    if (!runner) return;
    // The absolute value makes a runner sunk below its carrier count just like one floating above
    // it.
    const float lift = std::abs(runner->transform().localPosition().y);
    if (lift > worstLift) worstLift = lift;
    // The fastest velocity is kept as a whole vector rather than as a speed, so a failed
    // expectation also shows which way the runner drifted.
    if (const auto* body = runner->GetComponent<Platform::Rigidbody>())
      if (glm::length(body->velocity) > glm::length(worstVelocity)) worstVelocity = body->velocity;
  };

  const int exitCode = RunGame(options, "quorvel", hooks);
  EXPECT_EQ(exitCode, 0) << "a finale never ended";
  EXPECT_EQ(wins, kLevels);
  EXPECT_LT(worstLift, 0.01f);
  EXPECT_EQ(worstVelocity, glm::vec3(0.0f));
}

INSTANTIATE_TEST_SUITE_P(HeldForAQuarterAndAHalf, FlightSessions,
                         ::testing::Combine(::testing::Values(1u, 2u),
                                            ::testing::Values(0.25f, 0.5f)),
                         [](const auto& info) {
                           // Test names may not hold a dot, so the share is written as a
                           // percentage: seed 1 with 0.25 becomes Seed1Hold25.
                           return "Seed" + std::to_string(std::get<0>(info.param)) + "Hold" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param) * 100));
                         });

TEST(SwimSession, TheCameraRigMeetsTheWaterAndTheUnderwaterLookComesOn) {
  ResetGameSingletons();
  TempDir data;
  ProgramOptions options = HeadlessFlight(data, 4, 1);
  options.autoplay = "swim";

  bool lookInSwim = false;
  bool lookBeforeSwim = false;
  RunGameHooks hooks;
  hooks.afterFrame = [&](Platform::Engine& engine) {
    // Looked up anew each frame; a frame without a rig or without its look object is skipped by
    // the check below.
    const auto* rig = engine.scene().FindObjectOfType<Behaviour::CameraCtrl>();
    const Platform::GameObject* look = rig ? rig->PostProcessing.get() : nullptr;
    if (!look || !look->activeSelf()) return;
    // Success counts as part of the swim, because the swim ends there with the look possibly still
    // on. An active look in any other state, such as Walk, sets the second flag and fails the
    // test.
    const PlayState now = Manager::PlayStateManager::Instance().curState();
    (now == PlayState::Swim || now == PlayState::Success ? lookInSwim : lookBeforeSwim) = true;
  };
  EXPECT_EQ(RunGame(options, "quorvel", hooks), 0);
  EXPECT_TRUE(lookInSwim) << "the underwater look never came on";
  EXPECT_FALSE(lookBeforeSwim);
  ResetGameSingletons();
  Platform::KeyValueStore::CloseShared();
}

}  // namespace
}  // namespace Quorvel::Testing
