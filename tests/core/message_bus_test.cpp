/*
 * Checks chains of listeners and the bus that files one chain under each message code. The
 * listeners append short strings to one shared list, so comparing that list shows who ran, in what
 * order and with which payload. The MsgDeletege tests call chains directly, while the others
 * register handles under a code and send through the single MessageManager instance. That instance
 * and the list outlive each test, so both have to be emptied before a test relies on them.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "core/message/message_manager.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"
#include "support/test_engine.h"

namespace Quorvel::Message {
namespace {

using Platform::Log::Level;

// The list is built on first use and shared by the free functions, the lambdas and the objects, so
// one comparison covers the order across all kinds of listener.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
void A(const Msg&) { Calls().push_back("a"); }
void B(const Msg&) { Calls().push_back("b"); }
void C(const Msg&) { Calls().push_back("c"); }

struct Listener {
  std::string name;
  // Writes the object's name and the payload as text, so "y:5" proves both which object was called
  // and what it received.
  void On(const Msg& m) { Calls().push_back(name + ":" + m.Data().ToString()); }
  void Other(const Msg&) { Calls().push_back(name + ":other"); }
};

class MessageBusTest : public ::testing::Test {
 protected:
  // Handles left from an earlier test would still run on a send, since the bus is one instance for
  // the whole process.
  void SetUp() override {
    Calls().clear();
    bus().Clear();
  }
  // A handle may point at an object on the test's stack, such as the Listener l below, so no
  // handle may remain for a later send.
  void TearDown() override { bus().Clear(); }
  static MessageManager& bus() { return MessageManager::Instance(); }
};

// Each chain is called and the calls compared. In a + b + a - a the last a goes, giving a, b;
// taking the first would give b, a. A chain is removed only as an unbroken run, so b + c comes off
// a + b + c as a whole.
TEST(MsgDeletege, ChainsJoinInOrderAndRemoveTheLastOccurrence) {
  const MsgDeletege a(&A), b(&B), c(&C);
  const Msg msg(1, {});
  struct Case {
    MsgDeletege chain;
    std::vector<std::string> calls;
  } cases[] = {
      {a + b + a, {"a", "b", "a"}},
      {a + b + a - a, {"a", "b"}},
      {a + a - a, {"a"}},
      {a + b + c - (b + c), {"a"}},
      {a + b + a - (a + b), {"a"}},  // the last run a,b is at the front
      {a + b - c, {"a", "b"}},       // absent: unchanged
      {a - a, {}},
      {MsgDeletege() + a, {"a"}},
  };
  for (const Case& k : cases) {
    Calls().clear();
    // For a - a this calls an empty chain, which has to do nothing rather than fail.
    k.chain(msg);
    EXPECT_EQ(Calls(), k.calls);
  }
  EXPECT_TRUE((a - a).IsEmpty());
}

TEST(MsgDeletege, MemberFunctionIdentityIsObjectAndFunction) {
  Listener x{"x"}, y{"y"};
  // These handles are built from references, while the removal below passes &x. Both forms have to
  // compare equal for x:On to be found.
  const MsgDeletege chain = MsgDeletege(x, &Listener::On) + MsgDeletege(y, &Listener::On) +
                            MsgDeletege(x, &Listener::Other);
  Calls().clear();
  // Same function on another object, and another function on the same object, stay.
  (chain - MsgDeletege(&x, &Listener::On))(Msg(1, 5));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"y:5", "x:other"}));
  // A lambda matches only copies of the MsgDeletege made from it.
  const MsgDeletege lambda = MsgDeletege::From([](const Msg&) { Calls().push_back("l"); });
  // The body is the same, but each lambda expression has its own type and this handle is made
  // separately, so subtracting it from lambda removes nothing.
  const MsgDeletege lookalike = MsgDeletege::From([](const Msg&) { Calls().push_back("l"); });
  EXPECT_EQ((lambda + lambda - lambda).Count(), 1u);
  EXPECT_EQ((lambda - lookalike).Count(), 1u);
}

TEST_F(MessageBusTest, DuplicatesRunTwiceAndOneRemovalLeavesOne) {
  bus().RegisterListener(1, &A);
  bus().RegisterListener(1, &B);
  bus().RegisterListener(1, &A);
  bus().SendMsg(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "b", "a"}));
  Calls().clear();
  // One removal takes the later of the two a entries, so a, b remains and not b, a.
  bus().RemoveListener(1, &A);
  bus().SendMsg(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "b"}));
  bus().RemoveListener(1, &A);
  bus().RemoveListener(1, &B);
  Calls().clear();
  bus().SendMsg(1);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(bus().Listeners(1).IsEmpty());
}

TEST_F(MessageBusTest, ChangesDuringASendApplyFromTheNextSend) {
  // Static, so that the lambda can name its own handle without a capture; RemoveListener needs a
  // handle equal to the registered one.
  static MsgDeletege self;
  self = MsgDeletege::From([](const Msg&) {
    Calls().push_back("self");
    MessageManager::Instance().RemoveListener(2, self);
    MessageManager::Instance().RegisterListener(2, &C);
  });
  bus().RegisterListener(2, &A);
  bus().RegisterListener(2, self);
  bus().RegisterListener(2, &B);
  // The send runs the chain as it stood at the start: b is still reached after self leaves, and c,
  // added during the send, waits. The second send gives a, b, c because c was appended at the end.
  bus().SendMsg(2);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "self", "b"}));
  Calls().clear();
  bus().SendMsg(2);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "b", "c"}));
  self = {};
}

// The nested SendMsg(4, 7) returns only after its listeners have run, so inner7 falls between
// outer1 and outer2. A queued delivery would have put it last.
TEST_F(MessageBusTest, ReentrantSendsAreDeliveredDepthFirst) {
  bus().RegisterListener(3, MsgDeletege::From([](const Msg&) {
                           Calls().push_back("outer1");
                           MessageManager::Instance().SendMsg(4, 7);
                         }));
  bus().RegisterListener(3, MsgDeletege::From([](const Msg&) { Calls().push_back("outer2"); }));
  bus().RegisterListener(4, MsgDeletege::From([](const Msg& m) {
                           Calls().push_back("inner" + std::to_string(m.Data().As<int>()));
                         }));
  bus().SendMsg(3);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"outer1", "inner7", "outer2"}));
}

TEST_F(MessageBusTest, AFailingListenerSkipsTheRestOfThatSendOnlyAndIsLogged) {
  bus().RegisterListener(6, &A);
  bus().RegisterListener(6, MsgDeletege::From([](const Msg& m) {
                           Calls().push_back("reads float");
                           (void)m.Data().As<float>();
                         }));
  // Registered behind the failing listener, so its missing "b" shows that the rest of the chain
  // was skipped.
  bus().RegisterListener(6, &B);
  Platform::Log::Capture log;
  bus().SendMsg(6, 42);  // an int payload: the float read fails
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "reads float"}));
  ASSERT_EQ(log.lines().size(), 1u);
  const Platform::Log::Line& line = log.lines()[0];
  EXPECT_EQ(line.level, Level::Error);
  const std::string error = "Msg.Data: the payload is int, read as float";
  // The line starts with the message code, the payload as text and the error's message. The
  // error's type name is looked for separately, as other text may stand between them.
  EXPECT_TRUE(line.text.starts_with("SendMessage: \n6, 42, " + error + ", ")) << line.text;
  EXPECT_NE(line.text.find(", Quorvel::Util::Tools::InvalidCastError: " + error), std::string::npos)
      << line.text;

  // The next send reaches the whole chain again.
  Calls().clear();
  bus().SendMsg(6, 1.5f);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "reads float", "b"}));
}

TEST_F(MessageBusTest, AFailureOnAnEmptyPayloadLogsAnEmptyPayloadText) {
  bus().RegisterListener(9, MsgDeletege::From([](const Msg& m) { (void)m.Data().As<int>(); }));
  Platform::Log::Capture log;
  bus().SendMsg(9);
  ASSERT_EQ(log.lines().size(), 1u);
  // Nothing stands between the two commas after the code 9, because an empty payload has no text.
  EXPECT_TRUE(log.lines()[0].text.starts_with(
      "SendMessage: \n9, , Msg.Data: the payload is empty, read as int, "))
      << log.lines()[0].text;
}

TEST_F(MessageBusTest, PayloadsReadBackAsTheirExactType) {
  Listener l{"l"};
  bus().RegisterListener(5, {l, &Listener::On});
  bus().SendMsg(5, glm::vec2(1.5f, -2));
  bus().SendMsg(5, true);
  bus().SendMsg(5, "z");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"l:(1.5, -2)", "l:true", "l:z"}));
  // A literal is stored as std::string, so reading it back as const char* throws although that is
  // what the caller passed.
  const Msg text(3, "x");
  EXPECT_EQ(text.Data().As<std::string>(), "x");
  EXPECT_THROW((void)text.Data().As<const char*>(), Util::Tools::InvalidCastError);
}

TEST_F(MessageBusTest, AnUnregisteredCodeMakesNoMessage) {
  // Counts moves as well as copies, since a payload could reach a message either way.
  struct Tracked {
    int* copies;
    Tracked(int* c) : copies(c) {}
    Tracked(const Tracked& o) : copies(o.copies) { ++*copies; }
    Tracked(Tracked&& o) noexcept : copies(o.copies) { ++*copies; }
  };
  int copies = 0;
  // With no listener under 101 the temporary is bound by reference and dropped, so the count stays
  // 0.
  bus().SendMsg(101, Tracked(&copies));
  EXPECT_EQ(copies, 0);
  bus().RegisterListener(102, &A);
  bus().SendMsg(102, Tracked(&copies));
  EXPECT_GT(copies, 0);
}

TEST_F(MessageBusTest, EmptyHandlesAreIgnoredAndRemovingAnUnknownCodeThrows) {
  bus().RegisterListener(7, MsgDeletege());
  EXPECT_TRUE(bus().Listeners(7).IsEmpty());
  EXPECT_THROW(bus().RemoveListener(8, &A), std::out_of_range);
  // Code 8 is just as unknown here, yet an empty handle does not throw.
  EXPECT_NO_THROW(bus().RemoveListener(8, MsgDeletege()));
}

class Door : public Platform::Component {
  QUORVEL_COMPONENT(Door)
 public:
  void AfterEnd(const Msg&) { Calls().push_back("door"); }
};

using MessageBusEngineTest = Testing::EngineTest;

// This fixture is the engine's and not MessageBusTest, so the test empties the bus and the list
// itself.
TEST_F(MessageBusEngineTest, AListenerOnADestroyedComponentIsSkipped) {
  MessageManager& bus = MessageManager::Instance();
  bus.Clear();
  Calls().clear();
  Platform::GameObject& go = scene().CreateObject("door");
  Door& door = go.AddComponent<Door>();
  bus.RegisterListener(7, {door, &Door::AfterEnd});
  bus.RegisterListener(7, &A);
  bus.SendMsg(7, 10);
  scene().Destroy(go);
  // Destruction takes effect at the end of a frame, so one step is needed before the second send.
  // The door's handle is never removed from the bus; that send must pass over it and still reach
  // A.
  engine().StepFixed();
  bus.SendMsg(7, 10);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"door", "a", "a"}));
  bus.Clear();
}

}  // namespace
}  // namespace Quorvel::Message
