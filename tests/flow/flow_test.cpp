#include <gtest/gtest.h>

#include "core/coroutine/coroutine_manager.h"
#include "flow/config.h"
#include "flow/play_state_manager.h"

namespace Quorvel {
namespace {

using Data::Config;
using Enum::PlayState;
using Manager::PlayStateManager;

TEST(Config, DefaultWayIsDrawnOnceAndIsAWay) {
  const Enum::Way way = Config::DefaultWay();
  EXPECT_TRUE(way == Enum::Way::Fly || way == Enum::Way::Swim);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Config::DefaultWay(), way);
  // Both ways come up from the draw itself.
  bool fly = false, swim = false;
  for (int i = 0; i < 200; ++i) (Config::InitDefaultWay() == Enum::Way::Fly ? fly : swim) = true;
  EXPECT_TRUE(fly && swim);
}

TEST(Config, StageTitles) {
  const std::pair<int, std::string_view> cases[] = {
      {0, "Common"},    {49, "Common"},   {50, "Special"}, {99, "Special"},       {100, "Super"},
      {149, "Super"},   {150, "Birdy"},   {200, "Birdy"},  {-1, "Common"},        {-50, "Special"},
      {-150, "Murloc"}, {-200, "Murloc"}, {999, "Birdy"},  {INT32_MIN, "Murloc"},
  };
  for (const auto& [progress, title] : cases)
    EXPECT_EQ(Config::StageTitle(progress), title) << progress;
}

TEST(Enums, NumbersAreTheProtocol) {
  EXPECT_EQ(static_cast<int>(Enum::Way::Fly), 201);
  EXPECT_EQ(static_cast<int>(Enum::Way::Swim), 202);
  EXPECT_EQ(static_cast<int>(PlayState::Wait), 101);
  EXPECT_EQ(static_cast<int>(PlayState::End), 108);
  EXPECT_EQ(static_cast<int>(Enum::ItemType::Coin), 903);
  EXPECT_EQ(static_cast<int>(Enum::MessageType::ReTry), 10);
  EXPECT_EQ(static_cast<int>(Enum::AniamtionMsg::AnimationCha), 803);
}

class PlayStateTest : public ::testing::Test {
 protected:
  void SetUp() override { state().Switch(PlayState::Wait); }
  void TearDown() override {
    for (int i = 0; i < 1000 && scheduler().RunningCount() > 0; ++i) scheduler().UpdateCoroutine();
  }
  static PlayStateManager& state() { return PlayStateManager::Instance(); }
  static Coroutine::CoroutineManager& scheduler() {
    return Coroutine::CoroutineManager::Instance();
  }
  // The pass (1-based) in which the state first reads `target`, or 0.
  static int PassReaching(PlayState target, int limit = 400) {
    for (int pass = 1; pass <= limit; ++pass) {
      scheduler().UpdateCoroutine();
      if (state().curState() == target) return pass;
    }
    return 0;
  }
};

TEST(PlayStateFresh, StartsInWait) {
  EXPECT_EQ(PlayStateManager::Instance().curState(), PlayState::Wait);
}

TEST_F(PlayStateTest, AnImmediateSwitchAppliesBeforeItReturns) {
  state().Switch(PlayState::Walk, 0);
  EXPECT_EQ(state().curState(), PlayState::Walk);
  EXPECT_EQ(scheduler().RunningCount(), 0u);
}

TEST_F(PlayStateTest, DelayedSwitchesApplyInThePassTheirWaitEnds) {
  const std::pair<float, int> cases[] = {{0.5f, 26}, {0.1f, 6}, {1.0f, 52}, {-1.0f, 2}};
  for (const auto& [delay, pass] : cases) {
    state().Switch(PlayState::Wait);
    state().Switch(PlayState::Walk, delay);
    EXPECT_EQ(state().curState(), PlayState::Wait);
    EXPECT_EQ(PassReaching(PlayState::Walk), pass) << delay;
  }
}

TEST_F(PlayStateTest, TwoDelayedSwitchesApplyInTurnAndOverwriteAnImmediateOne) {
  state().Switch(PlayState::Walk, 0.1f);
  state().Switch(PlayState::Fail, 0.2f);
  EXPECT_EQ(PassReaching(PlayState::Walk), 6);
  state().Switch(PlayState::Success);  // immediate, while the 0.2 s one is pending
  EXPECT_EQ(PassReaching(PlayState::Fail), 12 - 6);
}

}  // namespace
}  // namespace Quorvel
