// Every level's both finales through the real main scene: the way is chosen and the growth
// fed through the bus exactly as the gates and pickups send them (with the track cleared, so
// the walk meets nothing else), the press comes from the scripted input source.

#include <gtest/gtest.h>

#include <optional>

#include "flow/config.h"
#include "run_fixture.h"
#include "runner/animation_controller.h"

namespace Quorvel::Testing {
namespace {

using Enum::MessageType;
using Enum::PlayState;
using Enum::Way;
using Message::MessageManager;

constexpr int kFrameBudget = 20000;

struct Outcome {
  bool judged = false;      // AfterEnd came
  bool reachedEnd = false;  // EndWait at the end of the path
  bool launched = false;
  std::optional<int> multiplier;
};

class FinaleTest : public RunTest, public ::testing::WithParamInterface<std::tuple<int, Way>> {
 protected:
  // A walk to the finish with growth `growth`, then the finale holding the press or not.
  Outcome Play(int level, Way way, int growth, bool hold) {
    // A fresh process state for every run: new engine, bus and run state.
    Message::MessageManager::Instance().Clear();
    Coroutine::CoroutineManager::Instance().Clear();
    Manager::PlayStateManager::Instance().Switch(PlayState::Wait);
    RestartWith(AssetsDir());
    LoadLevel(level);
    MessageManager& bus = MessageManager::Instance();
    Outcome out;
    bus.RegisterListener(
        static_cast<int>(MessageType::AfterEnd),
        Message::MsgDeletege::From([&](const Message::Msg&) { out.judged = true; }));
    bus.RegisterListener(static_cast<int>(PlayState::Success),
                         Message::MsgDeletege::From(
                             [&](const Message::Msg& m) { out.multiplier = m.Data().As<int>(); }));

    bus.SendMsg(static_cast<int>(MessageType::ChooseWay), way == Way::Fly ? 1 : -1);
    Manager::SceneManager& scenes = Manager::SceneManager::Instance();
    scenes.DestoryItem();
    scenes.sceneBehaviour->Doors->gameObject().SetActive(false);
    bus.SendMsg(static_cast<int>(MessageType::GetItem), growth);

    TapToStart();
    for (int f = 0; f < kFrameBudget && !out.multiplier; ++f) {
      if (State() == PlayState::EndWait && !out.reachedEnd) {
        out.reachedEnd = true;
        In().Press({540, 300});  // the first press; held from here on or lifted
      } else if (out.reachedEnd && !hold) {
        In().Lift();
      }
      if (State() == PlayState::Fly || State() == PlayState::Swim) out.launched = true;
      if (State() == PlayState::Fail) break;
      engine().StepFixed();
    }
    In().Lift();
    return out;
  }
};

TEST_P(FinaleTest, TheFinishIsReachedAndHoldingReachesAFartherBoard) {
  const auto [level, way] = GetParam();
  const int growth = way == Way::Fly ? 60 : -60;  // the third board when held all the way
  const Outcome held = Play(level, way, growth, true);
  EXPECT_TRUE(held.judged);
  EXPECT_TRUE(held.reachedEnd);
  EXPECT_TRUE(held.launched);
  ASSERT_TRUE(held.multiplier) << "no board touched while holding";
  EXPECT_EQ(State(), PlayState::Success);

  const Outcome never = Play(level, way, growth, false);
  ASSERT_TRUE(never.multiplier) << "no board touched without holding";
  EXPECT_GT(*held.multiplier, *never.multiplier);
  // Growth 60 aims at the third board; never holding lands on the first.
  EXPECT_EQ(*held.multiplier, 3);
  EXPECT_EQ(*never.multiplier, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryLevelBothWays, FinaleTest,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5),
                                            ::testing::Values(Way::Fly, Way::Swim)),
                         [](const auto& info) {
                           return "Level" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == Way::Fly ? "Fly" : "Swim");
                         });

TEST_F(RunTest, AWrongGateStopsTheRunnerUntilTheDefeatClipEnds) {
  LoadLevel(1);
  MessageManager& bus = MessageManager::Instance();
  bus.SendMsg(static_cast<int>(MessageType::ChooseWay), 1);
  Manager::SceneManager::Instance().DestoryItem();
  Manager::SceneManager::Instance().sceneBehaviour->Doors->gameObject().SetActive(false);
  TapToStart();
  engine().StepFrames(30);
  ASSERT_GT(Follower().speed, 0.0f);

  bus.SendMsg(static_cast<int>(MessageType::GetItem), -10);  // a swim gate in the fly way
  EXPECT_EQ(Follower().speed, 0.0f);
  Behaviour::AnimationController& first = *player->animationControllers.front();
  const float stoppedAt = Follower().relativePosition();
  int frames = 0;
  while (!first.DefeatEnd && frames < 600) {
    engine().StepFixed();
    ++frames;
    if (!first.DefeatEnd) {
      EXPECT_EQ(Follower().relativePosition(), stoppedAt);
    }
  }
  ASSERT_TRUE(first.DefeatEnd) << "the defeat clip never reported its end";
  EXPECT_GT(frames, 30);  // the clip plays for about a second
  engine().StepFrames(2);
  EXPECT_EQ(Follower().speed, Data::Config::WalkSpeed);
  EXPECT_GT(Follower().relativePosition(), stoppedAt);
}

}  // namespace
}  // namespace Quorvel::Testing
