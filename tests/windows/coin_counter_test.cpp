/*
 * Follows coins from pickup to the stored total. During the walk the counter shows the coins of
 * the run in Get; otherwise it shows the banked CoinCount. A success multiplies Get after 3 s, and
 * the Next click adds it to the bank and saves it. The tests save a total first where they need
 * one, then call Start, Walk and Finish in that order. Passes runs the scheduler alone, while
 * StepFrames also lets flying coins land.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/extend.h"
#include "core/save_extend.h"
#include "flow/config.h"
#include "flow/game_manager.h"
#include "platform/gui/sprite.h"
#include "windows/globle_panel.h"
#include "windows/main_panel.h"
#include "windows/result_panels.h"
#include "windows/window_fixture.h"

namespace Quorvel::UIFramework {
namespace {

using Data::Config;
using Enum::MessageType;
using Enum::PlayState;
using Enum::WinEnum;
using Util::Tools::SaveExtend;

class CoinCounterTest : public Testing::WindowTest {
 protected:
  // Not part of SetUp, because the stored total is read at start-up and has to be saved before
  // this call.
  void Start() {
    LoadMain();
    coins = Window<GloblePanel>(WinEnum::Globle);
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_TRUE(coins);
  }
  // The player taps the start window.
  void Walk() {
    auto main = Window<MainPanel>(WinEnum::Main);
    Click(*main->Mask);
    ASSERT_EQ(Manager::PlayStateManager::Instance().curState(), PlayState::Walk);
    HoldRunner();
  }
  // A finish on a board with `multiplier`, and the 3 s until the reward shows.
  void Finish(int multiplier) {
    Manager::PlayStateManager::Instance().Switch(PlayState::Success);
    Send(PlayState::Success, multiplier);
    // One pass reaches the wait, and 3 s in single precision take 151 more.
    Passes(152);
  }
  // Coins flying: those hung under the spawn point and switched on.
  int Flying() const {
    int n = 0;
    for (auto* child : coins->CreateCoinPoint->children()) n += child->gameObject().activeSelf();
    return n;
  }
  std::string count() const { return coins->Count->text(); }
  // Reads the parent of the reward text, since the group is switched on and off as a whole.
  bool rewardShown() const {
    return coins->GetCount->transform().parent()->gameObject().activeSelf();
  }

  std::shared_ptr<GloblePanel> coins;
};

TEST_F(CoinCounterTest, StoredTotals) {
  // A stored 1 shows as 0, just as when nothing is stored. Above 999 the text is shortened, so
  // 1234 becomes 1.234K.
  const std::pair<int, std::string> cases[] = {{0, "0"}, {1, "0"}, {1234, "1.234K"}, {999, "999"}};
  // Nothing stored reads as no coins.
  Start();
  EXPECT_EQ(count(), "0");
  EXPECT_EQ(coins->CoinCount, 0);
  EXPECT_FALSE(rewardShown());
  for (const auto& [stored, shown] : cases) {
    Relaunch();
    SaveExtend::Save<int>(stored, Config::QRVCoin);
    Start();
    EXPECT_EQ(count(), shown) << stored;
  }
}

TEST_F(CoinCounterTest, TheCoinTemplateIsAWholeTextureSpriteOnTheInterfaceLayer) {
  Start();
  Platform::GameObject& coin = coins->Coin2D.Require();
  EXPECT_EQ(coin.name(), "Coin2D");
  EXPECT_EQ(coin.layer(), Platform::kUiLayer);
  EXPECT_EQ(coin.transform().parent(), nullptr);
  auto* sprite = coin.GetComponent<Platform::Sprite>();
  ASSERT_TRUE(sprite && sprite->texture());
  EXPECT_EQ(sprite->pixelRect(),
            glm::vec4(0, 0, sprite->texture()->width(), sprite->texture()->height()));
  EXPECT_EQ(sprite->pivot(), glm::vec2(0.5f));
}

TEST_F(CoinCounterTest, CoinsOfTheWalkCountAndFlyOneEach) {
  SaveExtend::Save<int>(500, Config::QRVCoin);
  Start();
  Walk();
  // The 500 in the bank gives way to the coins of this run, which start at 0.
  EXPECT_EQ(count(), "0");
  for (int i = 0; i < 3; ++i) Send(MessageType::GetCoin);
  EXPECT_EQ(coins->Get, 3);
  EXPECT_EQ(count(), "3");
  // One coroutine per coin is already counted before the first pass, though no coin has been born
  // yet.
  EXPECT_EQ(Coroutine::CoroutineManager::Instance().RunningCount(), 3u);
  Passes(1);
  EXPECT_EQ(Flying(), 3);  // one coin each, born in the first pass
  // Each flies for 1 s and is parked when it lands.
  engine().StepFrames(70);
  EXPECT_EQ(Flying(), 0);
  EXPECT_EQ(SaveExtend::Get<int>(Config::QRVCoin, 1), 500);  // nothing banked during the walk
}

TEST_F(CoinCounterTest, SuccessMultipliesAfterThreeSeconds) {
  // Seven coins on the board of 3 give 7 * 3 = 21. The board of 10 adds a bonus of 100: 7 * 10 +
  // 100 = 170.
  const std::pair<int, int> cases[] = {{10, 170}, {3, 21}};
  for (const auto& [multiplier, reward] : cases) {
    Relaunch();
    Start();
    Walk();
    for (int i = 0; i < 7; ++i) Send(MessageType::GetCoin);
    Manager::PlayStateManager::Instance().Switch(PlayState::Success);
    Send(PlayState::Success, multiplier);
    Passes(151);
    EXPECT_FALSE(rewardShown());
    Passes(1);
    EXPECT_TRUE(rewardShown());
    EXPECT_EQ(coins->GetCount->text(), std::to_string(reward));
    EXPECT_EQ(coins->Get, reward);
  }
}

TEST_F(CoinCounterTest, NextBanksTheRewardWithAtMostAHundredCoinsFlying) {
  SaveExtend::Save<int>(500, Config::QRVCoin);
  Start();
  Walk();
  for (int i = 0; i < 7; ++i) Send(MessageType::GetCoin);
  // Without this wait, coins of the walk would be mixed into the flying count below.
  engine().StepFrames(80);  // the walk's coins have landed
  Finish(10);

  std::string shownAtNext;
  // Records the text while NextLevel is being sent: the counter still shows the old bank of 500,
  // and 670 appears by the end of the click.
  Message::MessageManager::Instance().RegisterListener(
      MessageType::NextLevel,
      Message::MsgDeletege::From([&](const Message::Msg&) { shownAtNext = count(); }));
  auto success = Window<SuccessPanel>(WinEnum::Success);
  Click(*success->Next);
  EXPECT_EQ(shownAtNext, "500");
  EXPECT_EQ(count(), "670");
  EXPECT_EQ(coins->Get, 0);
  EXPECT_EQ(SaveExtend::Get<int>(Config::QRVCoin, 1), 670);
  EXPECT_FALSE(rewardShown());

  // The click's frame ran one pass; one coin is born per pass up to the cap.
  Passes(150);
  // The reward is 170 and 151 passes have run, yet 100 is the limit. The coins are all still in
  // the air because passes alone do not land them.
  EXPECT_EQ(Flying(), 100);
  engine().StepFrames(200);
  EXPECT_EQ(Flying(), 0);
  EXPECT_EQ(Coroutine::CoroutineManager::Instance().RunningCount(), 0u);
}

TEST_F(CoinCounterTest, CoinsAndTotalsAtTheTopOfTheRangeStayThere) {
  struct Case {
    int stored, before, multiplier;  // one coin is picked up on top of `before`
    int reward, total;
  };
  // Sums stop at INT_MAX instead of wrapping. In the third row one pickup makes 214748364, times
  // 10 is 2147483640, which still fits, and the bonus of 100 goes past 2147483647. In the last row
  // the sum is INT_MAX exactly, with nothing cut off.
  const Case cases[] = {
      {INT_MAX, 6, 10, 170, INT_MAX},               // the bank is full
      {INT_MAX - 10, 6, 3, 21, INT_MAX},            // the bank overflows
      {5, INT_MAX / 10 - 1, 10, INT_MAX, INT_MAX},  // the top board's bonus overflows
      {0, INT_MAX / 2, 3, INT_MAX, INT_MAX},        // the multiplier overflows
      {0, INT_MAX, 1, INT_MAX, INT_MAX},            // the walk's coin overflows
      {INT_MAX - 170, 6, 10, 170, INT_MAX},         // exactly full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " + " << c.before << " x" << c.multiplier);
    Relaunch();
    SaveExtend::Save<int>(c.stored, Config::QRVCoin);
    Start();
    Walk();
    // Set directly, since such amounts cannot be reached by sending messages one at a time.
    coins->Get = c.before;
    Send(MessageType::GetCoin);
    Finish(c.multiplier);
    EXPECT_EQ(coins->Get, c.reward);
    EXPECT_EQ(coins->GetCount->text(), std::to_string(c.reward));
    Click(*Window<SuccessPanel>(WinEnum::Success)->Next);
    EXPECT_EQ(coins->CoinCount, c.total);
    EXPECT_EQ(SaveExtend::Get<int>(Config::QRVCoin, 1), c.total);
    // The expected text goes through the same shortening as the counter's.
    EXPECT_EQ(count(), Util::Tools::Extend::ShortNumStr(std::to_string(c.total)));
  }
}

TEST_F(CoinCounterTest, BankingWithNothingEarnedFliesNothing) {
  SaveExtend::Save<int>(42, Config::QRVCoin);
  Start();
  // A pickup message outside the walk is ignored: no coin flies, and neither the counter nor the
  // stored total changes.
  Send(MessageType::GetCoin);  // outside the walk
  Passes(5);
  EXPECT_EQ(Flying(), 0);
  EXPECT_EQ(count(), "42");
  EXPECT_EQ(SaveExtend::Get<int>(Config::QRVCoin, 1), 42);
}

TEST_F(CoinCounterTest, CoinsOfAFailedRunWaitForTheNextRun) {
  SaveExtend::Save<int>(500, Config::QRVCoin);
  Start();
  Walk();
  for (int i = 0; i < 4; ++i) Send(MessageType::GetCoin);
  Manager::PlayStateManager::Instance().Switch(PlayState::Fail);
  Send(MessageType::ReTry);
  // After a retry the counter shows the bank again, but the four coins are neither banked nor
  // lost.
  EXPECT_EQ(count(), "500");
  Walk();
  // Nothing was picked up in this second run; the 4 is carried over from the failed one, because
  // starting a walk does not clear Get.
  EXPECT_EQ(count(), "4");
  EXPECT_EQ(coins->Get, 4);
}

}  // namespace
}  // namespace Quorvel::UIFramework
