// The session checker's rules on small made-up sessions: what must be reported is, once, and
// what a real session does on its way (the coins banked by Next, a run ending in time) is not.

#include "devtools/session_checker.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/message/msg.h"
#include "flow/enums.h"
#include "flow/play_state_manager.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {
namespace {

using Enum::MessageType;
using Enum::PlayState;
using Message::Box;
using Message::Msg;
using Quorvel::Devtools::ProgressLost;
using Quorvel::Devtools::StoredProgress;

// The level is compared first, and coins count only when it is unchanged. So 2/70 to 3/10 is no
// loss although coins fell, while 3/100 to 2/500 is one although they rose.
TEST(StoredProgressRule, TheLevelNeverGoesDownNorTheCoinsOnOneLevel) {
  struct Case {
    StoredProgress before, after;
    bool lost;
  };
  const Case cases[] = {
      {{1, 0}, {1, 0}, false},     {{1, 0}, {2, 70}, false},  {{2, 70}, {3, 10}, false},
      {{3, 100}, {3, 150}, false}, {{3, 100}, {3, 90}, true}, {{3, 100}, {2, 500}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressLost(c.before, c.after).has_value(), c.lost)
        << c.before.level << "/" << c.before.coins << " -> " << c.after.level << "/"
        << c.after.coins;
}

// The play state and the store are shared by the whole process, so each test starts and ends in
// Wait with a store file of its own. The store is closed in TearDown, before data_ and the folder
// holding its file go away.
class SessionCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::KeyValueStore::OpenShared(data_.path() / Platform::KeyValueStore::kFileName);
    Switch(PlayState::Wait);
    // The bounds are kept small so that a few hundred simulated frames can cross them.
    checker_.emplace(Quorvel::Devtools::SessionLimits{.runFrames = 100, .finaleFrames = 50});
  }
  void TearDown() override {
    Switch(PlayState::Wait);
    Platform::KeyValueStore::CloseShared();
  }
  static void Switch(PlayState s) { Manager::PlayStateManager::Instance().Switch(s); }
  // Messages go straight to the checker and not over the bus, so no game code reacts to them. A
  // test must therefore change the play state and the store itself.
  void Send(int code) { checker_->Observe(Msg(code, Box())); }
  void Send(int code, int value) { checker_->Observe(Msg(code, Box(value))); }
  // The frame number rises before the call, so the first frame reported is 1.
  void Frame() { checker_->AfterFrame(++frame_); }

  TempDir data_;
  std::optional<Quorvel::Devtools::SessionChecker> checker_;
  std::uint64_t frame_ = 0;
};

TEST_F(SessionCheckerTest, ATouchWhileWaitingIsReportedButTheCoinsBankedByNextAreNot) {
  Send(static_cast<int>(MessageType::NextLevel));
  // The same message means two things: following NextLevel it is the banking, while the one in
  // frame 2 has no NextLevel before it and counts as a touch.
  Send(static_cast<int>(MessageType::GetCoin));  // Next banks the run's coins (none)
  Frame();
  EXPECT_TRUE(checker_->violations().empty()) << checker_->violations().front();
  Send(static_cast<int>(MessageType::GetCoin));  // a coin touched before the start
  Frame();
  Send(static_cast<int>(MessageType::GetItem), 15);
  Frame();
  ASSERT_EQ(checker_->violations().size(), 2u);
  EXPECT_NE(checker_->violations()[0].find("(touch) at frame 2: a coin touched in run state 101"),
            std::string::npos)
      << checker_->violations()[0];
}

TEST_F(SessionCheckerTest, ABankingMustAddTheRunsCoinsTimesTheBoard) {
  auto& store = Platform::KeyValueStore::Shared();
  // Plays one run from the start to the banking. The last argument is the new stored total, not
  // the amount added. The store is written before the final Frame, because that is when the
  // checker can compare it with the coins counted.
  const auto run = [&](int coins, int multiplier, int stored) {
    Switch(PlayState::Walk);
    Send(static_cast<int>(PlayState::Walk));
    for (int i = 0; i < coins; ++i) Send(static_cast<int>(MessageType::GetCoin));
    Frame();
    Switch(PlayState::Success);
    Send(static_cast<int>(PlayState::Success), multiplier);
    Frame();
    Send(static_cast<int>(MessageType::NextLevel));
    Switch(PlayState::Wait);
    Send(static_cast<int>(MessageType::GetCoin));
    store.SetInt("QRVCoin", stored);
    Frame();
  };
  // 3 coins times 4 make 12, on top of an empty store.
  run(3, 4, 12);
  // 2 coins times 10 make 20, yet a rise of 120 is accepted.
  run(2, 10, 12 + 120);  // the x10 board's bonus
  EXPECT_TRUE(checker_->violations().empty()) << checker_->violations().front();
  // The total goes from 132 to 137, a rise of 5 where 5 times 2 asks for 10.
  run(5, 2, 132 + 5);  // banked unmultiplied
  ASSERT_EQ(checker_->violations().size(), 1u);
  EXPECT_NE(checker_->violations()[0].find("added 5 coins to the stored total, not 10"),
            std::string::npos)
      << checker_->violations()[0];
}

TEST_F(SessionCheckerTest, ARunMustEndWithinItsBoundAndAFinaleWithinItsOwn) {
  const auto walk = [&] {
    Switch(PlayState::Walk);
    Send(static_cast<int>(PlayState::Walk));
  };
  walk();
  for (int f = 0; f < 90; ++f) Frame();
  // The run has used 90 of its 100 frames. The play state stays at Walk, so it is this message
  // alone that ends the run, and the 200 frames after it count against neither bound.
  Send(static_cast<int>(PlayState::Success), 5);
  for (int f = 0; f < 200; ++f) Frame();
  EXPECT_TRUE(checker_->violations().empty()) << checker_->violations().front();

  walk();
  for (int f = 0; f < 10; ++f) Frame();
  Send(static_cast<int>(Enum::AniamtionMsg::AnimationFly));
  // The finale passes its 50 frames before the run passes its 100, which fixes the order of the
  // two reports. The many frames beyond both show that neither is repeated.
  for (int f = 0; f < 300; ++f) Frame();
  ASSERT_EQ(checker_->violations().size(), 2u) << "the finale and the run, each once";
  EXPECT_NE(checker_->violations()[0].find("finale"), std::string::npos);
  EXPECT_NE(checker_->violations()[1].find("has not ended"), std::string::npos);
}

TEST_F(SessionCheckerTest, ProgressLostInTheStoreIsReported) {
  auto& store = Platform::KeyValueStore::Shared();
  store.SetInt("QRVLevel", 4);
  store.SetInt("QRVCoin", 300);
  // This frame gives the checker 4/300 to compare with. Without it the drop to 200 would go
  // unseen.
  Frame();
  store.SetInt("QRVCoin", 200);
  Frame();
  ASSERT_EQ(checker_->violations().size(), 1u);
  EXPECT_NE(checker_->violations()[0].find("coins went down from 300 to 200"), std::string::npos);
}

}  // namespace
}  // namespace Quorvel::Testing
