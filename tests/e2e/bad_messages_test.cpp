// Bad messages during a running game, on the real main scene: every code of the game sent in
// the middle of a walk with a payload of a type no listener reads, and a listener that throws
// on every pickup. The bus logs each failure (one line per send whose listeners read a value,
// naming the code, the payload and both types), and the bot still wins its levels.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "app/run_game.h"
#include "core/message/message_manager.h"
#include "flow/enums.h"
#include "flow/play_state_manager.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "session_fixture.h"
#include "support/test_engine.h"
#include "windows/window_fixture.h"

namespace Quorvel::Testing {
namespace {

using Enum::AniamtionMsg;
using Enum::MessageType;
using Enum::PlayState;
using Platform::Log::Level;

// Every code of the game's protocol.
constexpr int kCodes[] = {
    static_cast<int>(MessageType::ChooseWay),
    static_cast<int>(MessageType::GetItem),
    static_cast<int>(MessageType::GetForword),
    static_cast<int>(MessageType::GetCoin),
    static_cast<int>(MessageType::UpdateUIPos),
    static_cast<int>(MessageType::ReachEnd),
    static_cast<int>(MessageType::AfterEnd),
    static_cast<int>(MessageType::Cost),
    static_cast<int>(MessageType::NextLevel),
    static_cast<int>(MessageType::ReTry),
    static_cast<int>(PlayState::Wait),
    static_cast<int>(PlayState::Walk),
    static_cast<int>(PlayState::EndWait),
    static_cast<int>(PlayState::Fly),
    static_cast<int>(PlayState::Swim),
    static_cast<int>(PlayState::Fail),
    static_cast<int>(PlayState::Success),
    static_cast<int>(PlayState::End),
    static_cast<int>(AniamtionMsg::AnimationFly),
    static_cast<int>(AniamtionMsg::AnimationSwim),
    static_cast<int>(AniamtionMsg::AnimationCha),
};

// The codes the game sends with a value (and so has listeners that read one during a walk).
const std::map<int, const char*> kValueCodes = {
    {static_cast<int>(MessageType::ChooseWay), "int"},
    {static_cast<int>(MessageType::GetItem), "int"},
    {static_cast<int>(MessageType::GetForword), "std::string"},
    {static_cast<int>(MessageType::UpdateUIPos), "glm::vec<2, float"},
    {static_cast<int>(MessageType::ReachEnd), "int"},
    {static_cast<int>(MessageType::AfterEnd), "int"},
    {static_cast<int>(MessageType::Cost), "float"},
    {static_cast<int>(PlayState::EndWait), "bool"},
    {static_cast<int>(PlayState::Success), "int"},
};

TEST(BadMessages, WrongPayloadsOnEveryCodeAndAThrowingListenerAreLoggedAndTheGameGoesOn) {
  ResetGameSingletons();
  TempDir data;
  const ProgramOptions options = HeadlessFlight(data, 3, 2);

  Platform::Log::Capture log;
  std::map<int, std::vector<std::string>> errors;  // per code sent, the error lines it made
  int walkFrames = 0;
  bool sent = false;
  bool registered = false;
  int pickups = 0;
  int winsAfter = 0;   // runs won after the bad sends
  int levelAfter = 0;  // the stored level right after them
  PlayState last = PlayState::Wait;
  RunGameHooks hooks;
  hooks.checkSession = false;  // the sends below break its rules on purpose
  hooks.afterFrame = [&](Platform::Engine&) {
    Message::MessageManager& bus = Message::MessageManager::Instance();
    if (!registered) {
      registered = true;
      // Last in the chain of every pickup, so the game's own listeners have run.
      bus.RegisterListener(static_cast<int>(MessageType::GetItem),
                           Message::MsgDeletege::From([&](const Message::Msg&) {
                             ++pickups;
                             throw std::runtime_error("a listener that always fails");
                           }));
    }
    const PlayState now = Manager::PlayStateManager::Instance().curState();
    if (sent && now == PlayState::Success && last != PlayState::Success) ++winsAfter;
    last = now;
    if (now == PlayState::Walk) ++walkFrames;
    if (sent || walkFrames < 60) return;
    sent = true;
    for (const int code : kCodes) {
      const std::size_t before = log.lines().size();
      bus.SendMsg(code, 0.5);  // a double: no listener reads one
      for (std::size_t i = before; i < log.lines().size(); ++i)
        if (log.lines()[i].level == Level::Error) errors[code].push_back(log.lines()[i].plain);
    }
    levelAfter = Platform::KeyValueStore::Shared().GetInt("QRVLevel", 1);
  };
  const int exitCode = RunGame(options, "quorvel", hooks);
  EXPECT_EQ(exitCode, 0) << "the bot did not win its levels after the bad messages";
  ASSERT_TRUE(sent);
  for (const int code : kCodes) {
    SCOPED_TRACE("code " + std::to_string(code));
    const auto value = kValueCodes.find(code);
    if (value == kValueCodes.end()) {
      EXPECT_TRUE(errors[code].empty()) << errors[code].front();
      continue;
    }
    ASSERT_EQ(errors[code].size(), 1u);
    const std::string& line = errors[code].front();
    EXPECT_NE(line.find(std::to_string(code) + ", 0.5"), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("the payload is double, read as ") + value->second),
              std::string::npos)
        << line;
  }
  EXPECT_GT(pickups, 0);
  EXPECT_EQ(log.Count(Level::Error, "a listener that always fails"),
            static_cast<std::size_t>(pickups));
  // The codes that carry no value act as sent (9 NextLevel moves on a level, 107 Success and
  // 106 Fail show their windows), and the bot plays on from there to two real wins. The windows
  // the bad sends showed each take one of the bot's later presses, wherever in a run it falls;
  // one that falls on a real win moves on without the bot's tap, so that win is not the bot's.
  EXPECT_GE(winsAfter, 2);
  EXPECT_GE(Platform::KeyValueStore::Shared().GetInt("QRVLevel"), levelAfter + 2);
  ResetGameSingletons();
  Platform::KeyValueStore::CloseShared();
}

}  // namespace
}  // namespace Quorvel::Testing
