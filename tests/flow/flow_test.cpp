/*
 * Checks the default way's draw and the stage titles, the message protocol against the listeners
 * of a running game, and immediate and delayed run-state switches. The protocol part is table
 * driven: each row starts a game, walks it into the Walk state, then switches state and sends
 * every payload of the row while the log is captured. The switch tests use no engine; they advance
 * the shared coroutine scheduler one pass at a time and count passes. State and scheduler are
 * process-wide singletons, so the fixtures reset or drain them around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/glm.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "core/coroutine/coroutine_manager.h"
#include "core/message/message_manager.h"
#include "flow/config.h"
#include "flow/play_state_manager.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"
#include "windows/window_fixture.h"

namespace Quorvel {
namespace {

using Data::Config;
using Enum::AniamtionMsg;
using Enum::MessageType;
using Enum::PlayState;
using Manager::PlayStateManager;

TEST(Config, DefaultWayIsDrawnOnceAndIsAWay) {
  const Enum::Way way = Config::DefaultWay();
  EXPECT_TRUE(way == Enum::Way::Fly || way == Enum::Way::Swim);
  // The draw must be kept: a getter that drew again on each read would almost surely differ
  // somewhere in 100 reads.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Config::DefaultWay(), way);
  // Both ways come up from the draw itself.
  bool fly = false, swim = false;
  // The conditional yields the variable itself, so the assignment sets whichever flag matches the
  // draw. If both ways are equally likely, 200 draws miss one of them with a chance of about 1 in
  // 2^199.
  for (int i = 0; i < 200; ++i) (Config::InitDefaultWay() == Enum::Way::Fly ? fly : swim) = true;
  EXPECT_TRUE(fly && swim);
}

TEST(Config, StageTitles) {
  // The pairs 49/50, 99/100 and 149/150 sit on either side of each step. Negative progress is
  // titled by its distance from zero, so -50 is "Special" like 50, and only the last title differs
  // by sign. INT32_MIN is included because its magnitude does not fit in an int.
  const std::pair<int, std::string_view> cases[] = {
      {0, "Common"},    {49, "Common"},   {50, "Special"}, {99, "Special"},       {100, "Super"},
      {149, "Super"},   {150, "Birdy"},   {200, "Birdy"},  {-1, "Common"},        {-50, "Special"},
      {-150, "Murloc"}, {-200, "Murloc"}, {999, "Birdy"},  {INT32_MIN, "Murloc"},
  };
  for (const auto& [progress, title] : cases)
    EXPECT_EQ(Config::StageTitle(progress), title) << progress;
}

// Every code of the message protocol: its number, and each payload the game sends it with in
// the run state it is sent in (none: the code is never sent and nobody listens).
struct Send {
  // The test switches to this state just before it sends the payload.
  PlayState state;
  Message::Box payload;
};
struct ProtocolCode {
  const char* name;
  int code;  // from the enumeration
  // Written as a literal next to the enumeration's value, so renumbering the enumeration fails the
  // row.
  int number;
  std::vector<Send> sends;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProtocolCode; without it a failing row would print as raw bytes.
void PrintTo(const ProtocolCode& c, std::ostream* os) { *os << c.name; }

// Must stay above kProtocol: globals of one source file are initialised in order of definition,
// and the table copies this empty box.
const Message::Box kNone;
const ProtocolCode kProtocol[] = {
    {"ChooseWay",
     static_cast<int>(MessageType::ChooseWay),
     1,
     {{PlayState::Walk, 1}, {PlayState::Walk, -1}}},
    {"GetItem",
     static_cast<int>(MessageType::GetItem),
     2,
     {{PlayState::Walk, 25}, {PlayState::Walk, -10}}},
    {"GetForword",
     static_cast<int>(MessageType::GetForword),
     3,
     {{PlayState::Walk, "z"}, {PlayState::Walk, "x"}}},
    {"GetCoin",
     static_cast<int>(MessageType::GetCoin),
     4,
     {{PlayState::Walk, kNone}, {PlayState::Success, kNone}}},
    {"UpdateUIPos",
     static_cast<int>(MessageType::UpdateUIPos),
     5,
     {{PlayState::Walk, glm::vec2(120, -40)}, {PlayState::EndWait, kNone}}},
    {"ReachEnd", static_cast<int>(MessageType::ReachEnd), 6, {{PlayState::Walk, 60}}},
    {"AfterEnd", static_cast<int>(MessageType::AfterEnd), 7, {{PlayState::Walk, 60}}},
    {"Cost",
     static_cast<int>(MessageType::Cost),
     8,
     {{PlayState::Fly, 0.25f}, {PlayState::Swim, 0.25f}}},
    {"NextLevel", static_cast<int>(MessageType::NextLevel), 9, {{PlayState::Success, kNone}}},
    {"ReTry", static_cast<int>(MessageType::ReTry), 10, {{PlayState::Fail, kNone}}},
    {"Wait", static_cast<int>(PlayState::Wait), 101, {}},
    {"Walk", static_cast<int>(PlayState::Walk), 102, {{PlayState::Walk, kNone}}},
    {"EndWait",
     static_cast<int>(PlayState::EndWait),
     103,
     {{PlayState::EndWait, false}, {PlayState::EndWait, true}}},
    {"Fly", static_cast<int>(PlayState::Fly), 104, {}},
    {"Swim", static_cast<int>(PlayState::Swim), 105, {}},
    {"Fail", static_cast<int>(PlayState::Fail), 106, {{PlayState::Fail, kNone}}},
    {"Success", static_cast<int>(PlayState::Success), 107, {{PlayState::Success, 5}}},
    {"End", static_cast<int>(PlayState::End), 108, {}},
    {"AnimationFly", static_cast<int>(AniamtionMsg::AnimationFly), 801, {{PlayState::Fly, kNone}}},
    {"AnimationSwim",
     static_cast<int>(AniamtionMsg::AnimationSwim),
     802,
     {{PlayState::Swim, kNone}}},
    {"AnimationCha", static_cast<int>(AniamtionMsg::AnimationCha), 803, {{PlayState::Swim, kNone}}},
};

// Each code on a freshly started game, walking, with a pickup taken (so the HUD holds some
// growth): every listener of the real scene reads the payloads the game sends it with, so no
// send logs a listener's failure.
class Protocol : public Testing::EngineTest, public ::testing::WithParamInterface<ProtocolCode> {
 protected:
  // The store is opened on a temporary folder before the scene loads, so the game starts without
  // an earlier test's saves. The start window is then left by a scripted tap, as a player would
  // leave it, rather than by setting the state directly.
  void SetUp() override {
    Testing::ResetGameSingletons();
    Platform::KeyValueStore::OpenShared(store_.path() / Platform::KeyValueStore::kFileName);
    EngineTest::SetUp();
    engine().LoadScene("Scenes/Main");
    engine().StepFixed();
    Platform::ScriptedInput& pointer = *engine().Get<Platform::Input>().scripted();
    pointer.Press({540, 960});  // the start window's tap
    // Without a step between press and lift, no step would run with the pointer down and the tap
    // could go unseen.
    engine().StepFixed();
    pointer.Lift();
    engine().StepFixed();
    // A fatal failure here makes GoogleTest skip the test body, so no payload is sent to a game
    // that never started walking.
    ASSERT_EQ(PlayStateManager::Instance().curState(), PlayState::Walk);
    Message::MessageManager::Instance().SendMsg(static_cast<int>(MessageType::GetItem), 25);
  }
  // The singletons are reset while the engine still exists, and the store closes last. The
  // temporary folder is a member, so it outlives the open store.
  void TearDown() override {
    Testing::ResetGameSingletons();
    EngineTest::TearDown();
    Platform::KeyValueStore::CloseShared();
  }
  Testing::TempDir store_;
};

TEST_P(Protocol, EveryListenerReadsThePayloadsTheCodeIsSentWith) {
  const ProtocolCode& c = GetParam();
  EXPECT_EQ(c.code, c.number);
  Message::MessageManager& bus = Message::MessageManager::Instance();
  // Works in both directions: a code with sends needs at least one listener, and a code without
  // sends must have none.
  EXPECT_EQ(bus.Listeners(c.code).IsEmpty(), c.sends.empty());
  for (const auto& [state, payload] : c.sends) {
    SCOPED_TRACE(payload.HasValue() ? payload.ToString() : "no payload");
    // Switching comes before the capture starts, so errors logged by the switch itself are not
    // counted against the payload. All payloads of a row go to the same game, one after another.
    PlayStateManager::Instance().Switch(state);
    Platform::Log::Capture log;
    bus.SendMsg(c.code, payload);
    // Only errors mentioning SendMessage count; the last captured line is printed as a hint when
    // there is one.
    EXPECT_EQ(log.Count(Platform::Log::Level::Error, "SendMessage"), 0u)
        << (log.lines().empty() ? "" : log.lines().back().plain);
  }
}

// The row's name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllCodes, Protocol, ::testing::ValuesIn(kProtocol),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Enums, TheOtherNumbersOfTheProtocol) {
  const std::pair<int, int> cases[] = {
      {static_cast<int>(Enum::Way::Fly), 201},       {static_cast<int>(Enum::Way::Swim), 202},
      {static_cast<int>(Enum::ItemType::Item), 901}, {static_cast<int>(Enum::ItemType::Door), 902},
      {static_cast<int>(Enum::ItemType::Coin), 903},
  };
  for (const auto& [value, number] : cases) EXPECT_EQ(value, number);
}

class PlayStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scheduler().Clear();  // no delayed switch of an earlier test may land in this one
    state().Switch(PlayState::Wait);
  }
  // Runs leftover coroutines to their end so none reaches a later test; the cap of 1000 passes
  // keeps one that never ends from hanging the run.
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
      // The pass runs before the state is read, so the first possible answer is 1 and 0 is free to
      // mean "not within the limit".
      scheduler().UpdateCoroutine();
      if (state().curState() == target) return pass;
    }
    return 0;
  }
};

// Whatever ran before in this process, a new one starts in Wait: the check runs in a child
// that executes this test alone.
TEST(PlayStateFresh, StartsInWait) {
  // The threadsafe style starts the test program afresh for the child; a plain fork would inherit
  // whatever state earlier tests had left in the singleton.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The result travels as the exit code, and _Exit ends the child without running destructors or
  // exit handlers.
  EXPECT_EXIT(std::_Exit(PlayStateManager::Instance().curState() == PlayState::Wait ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(PlayStateTest, AnImmediateSwitchAppliesBeforeItReturns) {
  state().Switch(PlayState::Walk, 0);
  EXPECT_EQ(state().curState(), PlayState::Walk);
  // A zero delay must not go through the scheduler at all.
  EXPECT_EQ(scheduler().RunningCount(), 0u);
}

TEST_F(PlayStateTest, DelayedSwitchesApplyInThePassTheirWaitEnds) {
  // From 0.1 s to 0.5 s the count grows by 20 passes, which is 0.02 s a pass, with one pass on
  // top. By that sum 1.0 s would take 51, yet 52 is expected, so these are exact scheduler counts
  // and not a formula. A negative delay is still deferred, to pass 2, unlike a delay of 0.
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
  // The 0.2 s switch is due in pass 12 counted from the call. Six passes already ran while waiting
  // for Walk, which leaves 6, and the immediate switch to Success neither cancels nor postpones
  // it.
  EXPECT_EQ(PassReaching(PlayState::Fail), 12 - 6);
}

}  // namespace
}  // namespace Quorvel
