// The overlay's message log: a read-only observer of the bus keeping the last messages.

#include "devtools/message_log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/message/message_manager.h"
#include "support/test_engine.h"

namespace Quorvel::Devtools {
namespace {

using Message::MessageManager;
using Message::Msg;
using Message::MsgDeletege;

// The bus is a single shared instance that outlives each test, so it is cleared before the engine
// starts and again after it is torn down. A listener left behind would hold references to a
// finished test's locals.
class MessageLogTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    MessageManager::Instance().Clear();
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    MessageManager::Instance().Clear();
  }
};

TEST_F(MessageLogTest, KeepsTheLastMessagesInOrderWithTheirPayloads) {
  MessageManager& bus = MessageManager::Instance();
  int heard = 0;
  bus.RegisterListener(2, MsgDeletege::From([&](const Msg&) { ++heard; }));
  MessageLog log;
  log.Attach();
  for (int i = 0; i < 20; ++i) bus.SendMsg(2, i);
  EXPECT_EQ(heard, 20) << "listeners still hear every message";
  ASSERT_EQ(log.size(), MessageLog::kCapacity);
  // The sends carry 0 to 19. With 4 as the oldest kept and 19 as the newest, the log holds the
  // last 16, and index 0 is the oldest.
  EXPECT_EQ(log.at(0).payload, "4");
  EXPECT_EQ(log.at(MessageLog::kCapacity - 1).payload, "19");
  EXPECT_EQ(log.at(0).code, 2);
  EXPECT_STREQ(CodeName(log.at(0).code), "GetItem");

  log.Detach();
  bus.SendMsg(2, 99);
  EXPECT_EQ(log.at(MessageLog::kCapacity - 1).payload, "19") << "detached: no more records";
}

TEST_F(MessageLogTest, AFailingListenerStillSkipsTheRestWithTheLogAttached) {
  MessageManager& bus = MessageManager::Instance();
  int after = 0;
  bus.RegisterListener(6, MsgDeletege::From([](const Msg&) { throw std::runtime_error("x"); }));
  bus.RegisterListener(6, MsgDeletege::From([&](const Msg&) { ++after; }));
  MessageLog log;
  log.Attach();
  // The exception must not leave SendMsg, or the test would fail here. It stops the second
  // listener, while the log still gets its record.
  bus.SendMsg(6, 12);
  EXPECT_EQ(after, 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.at(0).payload, "12");
}

}  // namespace
}  // namespace Quorvel::Devtools
