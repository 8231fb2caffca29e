/*
 * Drives the game manager through the message bus in a loaded main scene and checks the run state,
 * chosen way, water and haptic pulses that result. The path followed is that of a run: start, gate
 * choice, judgement at the end, retry. Effects are checked right after each send, with no engine
 * step between, so the handlers have to do their work before the send returns.
 */
#include "flow/game_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/analytics/analytics.h"
#include "platform/log/log.h"
#include "windows/window_fixture.h"
#include "world/scene_manager.h"

namespace Quorvel::Manager {
namespace {

using Enum::MessageType;
using Enum::PlayState;
using Enum::Way;
using Platform::HapticPulse;

class GameManagerTest : public Testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    LoadMain();
    engine().StepFixed();  // the scene's start steps
  }
  static GameManager& game() { return GameManager::Instance(); }
  static PlayState state() { return PlayStateManager::Instance().curState(); }
  static bool waterOn() { return SceneManager::Instance().Water->activeSelf(); }
};

TEST_F(GameManagerTest, StartsWithTheDefaultWayAndStartsARun) {
  EXPECT_EQ(game().way, Data::Config::DefaultWay());
  EXPECT_EQ(state(), PlayState::Wait);
  PlayState stateAtWalk = PlayState::Wait;
  // Registered before GameStart so that it hears the message, and it records the state seen during
  // delivery; reading the state afterwards could not show the order.
  Message::MessageManager::Instance().RegisterListener(
      PlayState::Walk,
      Message::MsgDeletege::From([&](const Message::Msg&) { stateAtWalk = state(); }));
  game().GameStart();
  EXPECT_EQ(stateAtWalk, PlayState::Walk);  // switched before the message goes out
  EXPECT_TRUE(engine().Get<Platform::Analytics>().initialised());
}

TEST_F(GameManagerTest, JudgementTable) {
  // Fly passes only above zero and Swim only below it, so 0 fails for both ways.
  struct Case {
    int g;
    Way way;
    bool passes;
  } cases[] = {
      {40, Way::Fly, true},  {1, Way::Fly, true},    {40, Way::Swim, false}, {0, Way::Fly, false},
      {0, Way::Swim, false}, {-40, Way::Swim, true}, {-1, Way::Swim, true},  {-40, Way::Fly, false},
  };
  std::vector<int> afterEnd;
  int fails = 0;
  auto& bus = Message::MessageManager::Instance();
  bus.RegisterListener(MessageType::AfterEnd,
                       Message::MsgDeletege::From(
                           [&](const Message::Msg& m) { afterEnd.push_back(m.Data().As<int>()); }));
  bus.RegisterListener(PlayState::Fail,
                       Message::MsgDeletege::From([&](const Message::Msg&) { ++fails; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.g << " way " << static_cast<int>(c.way));
    // The two listeners stay registered for the whole loop and write to these variables, so each
    // row has to start from empty counts.
    afterEnd.clear();
    fails = 0;
    game().way = c.way;
    // A failing row leaves the state at Fail; the next one must begin from Walk again.
    PlayStateManager::Instance().Switch(PlayState::Walk);
    Send(MessageType::ReachEnd, c.g);
    if (c.passes) {
      EXPECT_EQ(afterEnd, std::vector<int>{c.g});
      EXPECT_EQ(fails, 0);
      EXPECT_EQ(state(), PlayState::Walk);  // the run walks on to the end of the path
    } else {
      EXPECT_TRUE(afterEnd.empty());
      EXPECT_EQ(fails, 1);
      EXPECT_EQ(state(), PlayState::Fail);
    }
  }
}

TEST_F(GameManagerTest, TheGateChoosesTheWayAndLaysTheLevelOutForIt) {
  // Zero goes to Fly at the gate, although a result of zero at the end of a run passes for neither
  // way.
  const std::pair<int, Way> cases[] = {
      {5, Way::Fly}, {-5, Way::Swim}, {0, Way::Fly}, {-1, Way::Swim}};
  for (const auto& [point, way] : cases) {
    // Cleared for each row so that exactly one pulse per choice can be demanded.
    haptics().Clear();
    Send(MessageType::ChooseWay, point);
    EXPECT_EQ(game().way, way) << point;
    EXPECT_EQ(waterOn(), way == Way::Swim) << point;
    EXPECT_EQ(haptics().PulseCount(HapticPulse::MediumImpact), 1u) << point;
  }
}

TEST_F(GameManagerTest, RetryRebuildsForTheChosenWay) {
  game().GameStart();
  Send(MessageType::ChooseWay, -5);
  Send(MessageType::ReachEnd, 30);  // the wrong sign
  ASSERT_EQ(state(), PlayState::Fail);
  // Switched off by hand, so that finding the water on after the retry proves the level was laid
  // out again and not merely left as it was.
  SceneManager::Instance().Water->SetActive(false);
  Send(MessageType::ReTry);
  EXPECT_EQ(state(), PlayState::Wait);
  EXPECT_EQ(game().way, Way::Swim);
  EXPECT_TRUE(waterOn());  // laid out for Swim again, not for the default
}

TEST_F(GameManagerTest, APayloadOfTheWrongTypeIsLoggedAndIgnored) {
  const Way before = game().way;
  Platform::Log::Capture log;
  // The listener expects an int; the string must neither change the way nor throw out of the send.
  Send(MessageType::ChooseWay, std::string("left"));
  EXPECT_EQ(game().way, before);
  EXPECT_EQ(log.Count(Platform::Log::Level::Error, ""), 1u);
}

}  // namespace
}  // namespace Quorvel::Manager
