/*
 * Checks the windows at both ends of a run: the start window, and the success and fail windows
 * that follow a finish. A tap on the start window sends the game into Walk, a result message
 * starts a delayed window, and that window's button brings the start window back. The delay counts
 * scheduler passes, not frames, so tests advance it with Passes and press buttons with ClickNow
 * where no frame may run.
 */
#include <gtest/gtest.h>

#include "core/save_extend.h"
#include "flow/config.h"
#include "flow/game_manager.h"
#include "windows/main_panel.h"
#include "windows/result_panels.h"
#include "windows/window_fixture.h"

namespace Quorvel::UIFramework {
namespace {

using Enum::PlayState;
using Enum::WinEnum;

class StartEndWindowsTest : public Testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    LoadMain();
    main = Window<MainPanel>(WinEnum::Main);
    ASSERT_TRUE(main);
  }
  // The codes that the button test listens to, 1 to 10 and 101 to 108; a code outside these would
  // go unnoticed.
  static std::vector<int> AllCodes() {
    std::vector<int> codes;
    for (int c = 1; c <= 10; ++c) codes.push_back(c);
    for (int c = 101; c <= 108; ++c) codes.push_back(c);
    return codes;
  }
  std::shared_ptr<MainPanel> main;
};

TEST_F(StartEndWindowsTest, FirstLaunchShowsLevelOneAndTheBreathingTip) {
  EXPECT_EQ(main->LevelText->text(), "Level 1");
  EXPECT_TRUE(Visible(WinEnum::Main));
  const float outline = main->Tip->outlineWidth();
  EXPECT_GT(outline, 0.0f);
  engine().StepFrames(30);  // half a swing
  EXPECT_LT(main->Tip->outlineWidth(), outline);
  EXPECT_GT(main->Tip->transform().localScale().x, 1.0f);
}

TEST_F(StartEndWindowsTest, TappingTheScreenStartsTheRunBeforeTheWindowGoes) {
  bool mainShownAtWalk = false, hudShownAtWalk = false;
  // The flags are read while Walk is being delivered, which catches the moment when both windows
  // are up. The listener holds references to locals, so Walk must not be sent after this body
  // ends; TearDown clears the bus first.
  Message::MessageManager::Instance().RegisterListener(
      PlayState::Walk, Message::MsgDeletege::From([&](const Message::Msg&) {
        mainShownAtWalk = Visible(WinEnum::Main);
        hudShownAtWalk = Visible(WinEnum::Running);
      }));
  Click(*main->Mask);
  EXPECT_TRUE(mainShownAtWalk);
  EXPECT_TRUE(hudShownAtWalk);
  EXPECT_FALSE(Visible(WinEnum::Main));
  EXPECT_EQ(Manager::PlayStateManager::Instance().curState(), PlayState::Walk);
}

TEST_F(StartEndWindowsTest, ResultWindowsShowThreeSecondsAfterTheFinish) {
  const std::pair<PlayState, WinEnum> cases[] = {{PlayState::Success, WinEnum::Success},
                                                 {PlayState::Fail, WinEnum::Fail}};
  for (const auto& [state, window] : cases) {
    Send(state, 4);
    // The window opens on the 152nd pass, so 151 must not be enough.
    Passes(151);
    EXPECT_FALSE(Visible(window));
    Passes(1);
    EXPECT_TRUE(Visible(window));
  }
}

TEST_F(StartEndWindowsTest, NextSendsNineThenFourAndRetrySendsTen) {
  Click(*main->Mask);
  Send(PlayState::Success, 2);
  // ReachEnd's sign is judged against the way, so the way goes in first: -3 under Fly is a loss.
  // That opens the fail window beside the success one, and one wait serves both.
  Manager::GameManager::Instance().way = Enum::Way::Fly;
  Send(Enum::MessageType::ReachEnd, -3);  // the wrong sign fails
  Passes(152);
  ASSERT_TRUE(Visible(WinEnum::Success));
  ASSERT_TRUE(Visible(WinEnum::Fail));

  // What each button itself sends: the game's listeners are taken off, so nothing they
  // would send in reply is heard.
  std::vector<int> sent;
  Message::MessageManager::Instance().Clear();
  for (int c : AllCodes())
    Message::MessageManager::Instance().RegisterListener(
        c, Message::MsgDeletege::From([&](const Message::Msg& m) { sent.push_back(m.Type()); }));
  // Both buttons sit at the same place; the fail window lies above, so it goes first.
  ClickNow(*Window<FailPanel>(WinEnum::Fail)->Retry);
  EXPECT_EQ(sent, std::vector<int>{10});
  // The bus holds just the recording listeners now, so the button itself must close its window.
  EXPECT_FALSE(Visible(WinEnum::Fail));
  sent.clear();
  ClickNow(*Window<SuccessPanel>(WinEnum::Success)->Next);
  EXPECT_EQ(sent, (std::vector<int>{9, 4}));
  EXPECT_FALSE(Visible(WinEnum::Success));
}

TEST_F(StartEndWindowsTest, NextAndRetryBringTheStartWindowBack) {
  const std::pair<PlayState, WinEnum> cases[] = {{PlayState::Success, WinEnum::Success},
                                                 {PlayState::Fail, WinEnum::Fail}};
  for (const auto& [state, window] : cases) {
    Click(*main->Mask);
    // The second round can click the start window again because the first one ended with it
    // visible and the state back at Wait.
    Manager::PlayStateManager::Instance().Switch(state);
    Send(state, 2);
    Passes(152);
    ASSERT_TRUE(Visible(window));
    if (window == WinEnum::Success)
      ClickNow(*Window<SuccessPanel>(window)->Next);
    else
      ClickNow(*Window<FailPanel>(window)->Retry);
    EXPECT_FALSE(Visible(window));
    EXPECT_TRUE(Visible(WinEnum::Main));
    EXPECT_EQ(Manager::PlayStateManager::Instance().curState(), PlayState::Wait);
  }
}

TEST_F(StartEndWindowsTest, TheStartWindowReadsTheLevelAgainWhenItShows) {
  Click(*main->Mask);
  // The window has read Level 1 already; the saved 4 reaches the text when ReTry shows the window
  // again.
  Util::Tools::SaveExtend::Save<int>(4, Data::Config::QRVLevel);
  Send(Enum::MessageType::ReTry);
  EXPECT_TRUE(Visible(WinEnum::Main));
  EXPECT_EQ(main->LevelText->text(), "Level 4");
}

}  // namespace
}  // namespace Quorvel::UIFramework
