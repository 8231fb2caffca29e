// The message trace: the bus's observer sees every message in send order without changing the
// delivery, and each send becomes one JSON line with its payload typed.

#include "devtools/message_trace.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/program_options.h"
#include "core/message/message_manager.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {
namespace {

using Message::MessageManager;
using Message::Msg;
using Message::MsgDeletege;

// An observer_ of 0 means that none is registered. The id is a member rather than a local so that
// TearDown can remove the observer even when a test stops early; its lambda refers to vectors that
// are gone by then.
class BusObserver : public ::testing::Test {
 protected:
  void SetUp() override { bus().Clear(); }
  void TearDown() override {
    if (observer_) bus().RemoveObserver(observer_);
    bus().Clear();
  }
  int observer_ = 0;
  static MessageManager& bus() { return MessageManager::Instance(); }
};

TEST_F(BusObserver, SeesEverySendInOrderAndChangesNoDelivery) {
  std::vector<int> seen, delivered;
  observer_ = bus().AddObserver([&](const Msg& m) { seen.push_back(m.Type()); });
  bus().RegisterListener(6, MsgDeletege::From([&](const Msg& m) {
                           delivered.push_back(m.Data().As<int>());
                           // This send is delivered at once, inside the delivery of the outer
                           // message, so listeners of 7 run before the second listener of 6.
                           bus().SendMsg(7, m.Data().As<int>());  // a send made by a listener
                         }));
  bus().RegisterListener(
      7, MsgDeletege::From([&](const Msg& m) { delivered.push_back(-m.Data().As<int>()); }));
  bus().RegisterListener(6, MsgDeletege::From([&](const Msg&) { delivered.push_back(100); }));

  bus().SendMsg(6, 40);
  bus().SendMsg(101);  // nobody listens: no message is made, none traced
  // The observer hears 6 before any listener of 6 runs. If it were told after the delivery, the
  // nested 7 would come first.
  EXPECT_EQ(seen, (std::vector<int>{6, 7}));
  // The first listener adds 40, its nested send adds -40, and only then does the second listener
  // of 6 add 100.
  EXPECT_EQ(delivered, (std::vector<int>{40, -40, 100}));

  bus().RemoveObserver(observer_);
  // Zeroed so that TearDown does not remove the same observer a second time.
  observer_ = 0;
  // The listeners are still registered and still run; only the observer's count must stay at 2.
  bus().SendMsg(6, 1);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(TraceLine, PayloadsAreTyped) {
  struct Case {
    Msg msg;
    const char* json;
  };
  // The lines are compared as whole strings, so key order and spacing are part of the format. The
  // fractions used are exact in binary and print without rounding digits. A long long has no type
  // of its own and falls under "other" with its text, and a code without a name gives an empty
  // name instead of an error.
  const std::vector<Case> cases = {
      {Msg(2, Message::Box(-10)),
       R"({"frame":7,"code":2,"name":"GetItem","payload":{"type":"int","value":-10}})"},
      {Msg(8, Message::Box(0.5f)),
       R"({"frame":7,"code":8,"name":"Cost","payload":{"type":"float","value":0.5}})"},
      {Msg(103, Message::Box(true)),
       R"({"frame":7,"code":103,"name":"EndWait","payload":{"type":"bool","value":true}})"},
      {Msg(3, Message::Box("z")),
       R"({"frame":7,"code":3,"name":"GetForword","payload":{"type":"text","value":"z"}})"},
      {Msg(5, Message::Box(glm::vec2(1.5f, -2.0f))),
       R"({"frame":7,"code":5,"name":"UpdateUIPos","payload":{"type":"vec2","value":[1.5,-2.0]}})"},
      {Msg(9, Message::Box()),
       R"({"frame":7,"code":9,"name":"NextLevel","payload":{"type":"none"}})"},
      {Msg(802, Message::Box()),
       R"({"frame":7,"code":802,"name":"AnimationSwim","payload":{"type":"none"}})"},
      {Msg(4242, Message::Box(7LL)),
       R"({"frame":7,"code":4242,"name":"","payload":{"type":"other","text":"7"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(Quorvel::Devtools::TraceLine(7, c.msg), c.json);
}

TEST(TraceLine, TextThatIsNotUtf8StillMakesAValidLine) {
  // The bytes ff and fe never occur in UTF-8, so copying them unchanged into the line would make
  // the JSON parser refuse it.
  const std::string line =
      Quorvel::Devtools::TraceLine(1, Msg(3, Message::Box(std::string("\xff\xfe"))));
  EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

TEST(MessageTrace, WritesOneLinePerMessageWithItsFrame) {
  TempDir dir;
  std::uint64_t frame = 3;
  {
    // The frame source is called for each Write, not once at construction, which is why the test
    // can change frame between the two messages. The inner scope destroys the trace before the
    // file is read, so output still buffered has been written out.
    Quorvel::Devtools::MessageTrace trace(dir.path() / "t.jsonl", [&] { return frame; });
    trace.Write(Msg(102, Message::Box()));
    frame = 4;
    trace.Write(Msg(2, Message::Box(15)));
  }
  std::ifstream in(dir.path() / "t.jsonl");
  std::string a, b, c;
  std::getline(in, a);
  std::getline(in, b);
  // A third read must fail: two messages make exactly two lines.
  EXPECT_FALSE(std::getline(in, c));
  EXPECT_EQ(nlohmann::json::parse(a).at("frame"), 3);
  EXPECT_EQ(nlohmann::json::parse(b).at("payload").at("value"), 15);
  // The folder is not created on demand. The constructor itself throws, so a bad path shows up
  // before any message is sent.
  EXPECT_THROW(Quorvel::Devtools::MessageTrace(dir.path() / "missing" / "t.jsonl", {}),
               std::runtime_error);
}

// What --help promises of the trace: a send that reaches no listener makes no line (above).
TEST(MessageTrace, TheHelpSaysItRecordsTheMessagesThatReachAListener) {
  const char* argv[] = {"quorvel", "--help"};
  ::testing::internal::CaptureStdout();
  const ParsedCommandLine parsed = ParseCommandLine(2, argv);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(parsed.exitCode, 0);
  const std::size_t at = help.find("--trace");
  ASSERT_NE(at, std::string::npos) << help;
  // Cuts out the rest of the option's line. If no newline follows, the length becomes very large
  // and substr stops at the end of the text.
  const std::string line = help.substr(at, help.find('\n', at) - at);
  EXPECT_NE(line.find("every message that reaches a listener"), std::string::npos) << line;
}

}  // namespace
}  // namespace Quorvel::Testing
