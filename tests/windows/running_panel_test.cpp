/*
 * Plays messages at the running HUD and checks the progress, texts and bar it shows. A run starts
 * through StartRun; GetItem then adds to a signed progress, positive for Fly and negative for
 * Swim. ReachEnd turns the same bar into a full gauge that Cost drains. After a pickup the number
 * changes at once while the bar may take several frames, so tests call Settle before reading a
 * finished fill.
 */
#include "windows/running_panel.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/save_extend.h"
#include "flow/config.h"
#include "flow/game_manager.h"
#include "windows/window_fixture.h"

namespace Quorvel::UIFramework {
namespace {

using Enum::MessageType;
using Enum::PlayState;
using Enum::Way;
using Enum::WinEnum;

constexpr glm::vec4 kGreen(0, 1, 0, 1);
constexpr glm::vec4 kRed(1, 0, 0, 1);

class RunningPanelTest : public Testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    LoadMain();
    hud = Window<RunningPanel>(WinEnum::Running);
    ASSERT_TRUE(hud);
  }
  // The way is set before GameStart so that the run begins with it. Starting again puts the
  // progress back to 0, which lets one test play several runs.
  void StartRun(Way way) {
    Manager::GameManager::Instance().way = way;
    Manager::GameManager::Instance().GameStart();
    HoldRunner();
  }
  // Lets running tweens end (0.2 s fills; 1.2 s sign).
  void Settle(int frames = 30) { engine().StepFrames(frames); }
  float fill() const { return hud->ProgressImage->fillAmount(); }

  std::shared_ptr<RunningPanel> hud;
};

TEST_F(RunningPanelTest, WalkShowsTheWindowWithTheLevelAndAnEmptyBar) {
  // The panel has existed since LoadMain, so reading 7 here shows that the level is fetched when
  // the run starts.
  Util::Tools::SaveExtend::Save<int>(7, Data::Config::QRVLevel);
  EXPECT_FALSE(Visible(WinEnum::Running));
  StartRun(Way::Fly);
  EXPECT_TRUE(Visible(WinEnum::Running));
  EXPECT_EQ(hud->LevelText->text(), "Level 7");
  EXPECT_EQ(hud->Progress, 0);
  EXPECT_EQ(fill(), 0);
  EXPECT_FALSE(hud->Tip->activeSelf());
  EXPECT_FALSE(hud->ProgressText->gameObject().activeSelf());
}

TEST_F(RunningPanelTest, PickupsSetFillTitleAndSign) {
  // Each stage is 50 points wide and the bar shows the share within it: 45 + 10 = 55 is 5 into a
  // stage, so 0.1, and exactly 50 gives 0. Progress is held to -200..200, where the bar is full.
  // The sign tells agreement with the way, not arithmetic: -10 in Swim reads +10 in green, and a
  // change of 0 agrees with neither way.
  struct Case {
    int before, change;
    Way way;
    float progress, fill;
    const char* title;
    const char* sign;
    glm::vec4 colour;
  } cases[] = {
      {45, 10, Way::Fly, 55, 0.1f, "Special", "+10", kGreen},
      {45, 10, Way::Swim, 55, 0.1f, "Special", "-10", kRed},
      {40, 10, Way::Fly, 50, 0.0f, "Special", "+10", kGreen},
      {190, 30, Way::Fly, 200, 1.0f, "Birdy", "+30", kGreen},
      {-195, -10, Way::Swim, -200, 1.0f, "Murloc", "+10", kGreen},
      {-195, -10, Way::Fly, -200, 1.0f, "Murloc", "-10", kRed},
      {20, 0, Way::Fly, 20, 0.4f, "Common", "-0", kRed},
      {20, 0, Way::Swim, 20, 0.4f, "Common", "-0", kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.change);
    StartRun(c.way);
    Send(MessageType::GetItem, c.before);
    Settle();
    Send(MessageType::GetItem, c.change);
    EXPECT_EQ(hud->Progress, c.progress);
    EXPECT_EQ(hud->ProgressText->text(), c.sign);
    EXPECT_EQ(hud->ProgressText->color(), c.colour);
    EXPECT_EQ(hud->ProgressTitle->text(), c.title);
    EXPECT_TRUE(hud->ProgressText->gameObject().activeSelf());
    Settle();
    EXPECT_NEAR(fill(), c.fill, 1e-5f);
    // The sign has shrunk and faded away.
    Settle(60);
    EXPECT_FALSE(hud->ProgressText->gameObject().activeSelf());
  }
}

TEST_F(RunningPanelTest, FillTweensDownAcrossAStageAndStopsAtABoundary) {
  StartRun(Way::Fly);
  Send(MessageType::GetItem, 45);
  Settle();
  EXPECT_NEAR(fill(), 0.9f, 1e-5f);
  Send(MessageType::GetItem, 10);
  engine().StepFrames(6);  // part way
  // Six frames are 0.1 s, half of the fill. The bar runs straight from 0.9 down to 0.1 without
  // filling up first.
  EXPECT_LT(fill(), 0.9f);
  EXPECT_GT(fill(), 0.1f);
  Settle();
  EXPECT_NEAR(fill(), 0.1f, 1e-5f);

  // 40 then 10 while the first fill still runs: 0 at once, and it stays 0.
  StartRun(Way::Fly);
  Send(MessageType::GetItem, 40);
  engine().StepFrames(2);
  ASSERT_GT(fill(), 0.0f);
  // 40 + 10 lands on the boundary at 50. The earlier fill towards 0.8 has to stop, or its next
  // frame would overwrite the 0.
  Send(MessageType::GetItem, 10);
  EXPECT_EQ(fill(), 0.0f);
  Settle();
  EXPECT_EQ(fill(), 0.0f);

  // The cap stops a running fill too.
  StartRun(Way::Fly);
  Send(MessageType::GetItem, 30);
  engine().StepFrames(2);
  // 30 + 500 is cut to 200, also a multiple of 50, but the cap shows a full bar where a boundary
  // shows an empty one.
  Send(MessageType::GetItem, 500);
  EXPECT_EQ(fill(), 1.0f);
  EXPECT_EQ(hud->Progress, 200);
  Settle();
  EXPECT_EQ(fill(), 1.0f);
}

TEST_F(RunningPanelTest, FinaleGaugeFollowsTheTapAndDrains) {
  StartRun(Way::Swim);
  Send(MessageType::GetItem, -100);
  Send(MessageType::UpdateUIPos, glm::vec2(30, 400));
  Settle();
  EXPECT_NEAR(hud->ProgressRect->anchoredPosition().x, 30, 1e-3f);
  EXPECT_NEAR(hud->ProgressRect->anchoredPosition().y, 400, 1e-3f);

  // The gauge takes the size of the growth, so -100 becomes 100 out of 100; it stays hidden until
  // EndWait arrives with true.
  Send(MessageType::ReachEnd, -100);
  EXPECT_FALSE(hud->ProgressRect->gameObject().activeSelf());
  EXPECT_EQ(hud->Progress, 100);
  EXPECT_EQ(hud->MaxProgress, 100);
  EXPECT_EQ(fill(), 1.0f);
  EXPECT_EQ(hud->ProgressText->text(), "Common");

  Manager::PlayStateManager::Instance().Switch(PlayState::EndWait);
  Send(PlayState::EndWait, false);
  EXPECT_TRUE(hud->Tip->activeSelf());
  EXPECT_FALSE(hud->ProgressRect->gameObject().activeSelf());
  Send(PlayState::EndWait, true);
  EXPECT_FALSE(hud->Tip->activeSelf());
  EXPECT_TRUE(hud->ProgressRect->gameObject().activeSelf());
  // An empty payload sends the gauge to its fixed place, turned a quarter about z; a vec2 payload
  // moved it to that point.
  Send(MessageType::UpdateUIPos, Message::Box());
  Settle();
  EXPECT_NEAR(hud->ProgressRect->anchoredPosition().x, 220, 1e-3f);
  EXPECT_NEAR(hud->ProgressRect->anchoredPosition().y, -75, 1e-3f);
  const glm::quat upright = hud->ProgressRect->localRotation();
  EXPECT_NEAR(glm::degrees(glm::angle(upright)), 90, 1e-3f);
  EXPECT_NEAR(glm::axis(upright).z, 1, 1e-5f);

  Send(MessageType::Cost, 50.0f);
  Settle();
  EXPECT_NEAR(fill(), 0.5f, 1e-5f);
  Send(MessageType::Cost, 80.0f);  // past empty: clamped
  Settle();
  EXPECT_EQ(fill(), 0.0f);

  Send(PlayState::Success, 5);
  EXPECT_FALSE(Visible(WinEnum::Running));
  EXPECT_TRUE(hud->ProgressRect->gameObject().activeSelf());
  EXPECT_TRUE(hud->ProgressTitle->gameObject().activeSelf());
  EXPECT_TRUE(hud->ProgressText->gameObject().activeSelf());
}

TEST_F(RunningPanelTest, CostAtZeroGrowthLeavesTheGaugeFull) {
  StartRun(Way::Fly);
  Send(MessageType::ReachEnd, 0);
  EXPECT_EQ(fill(), 1.0f);
  // With a maximum of 0 the share would be 0 / 0, so the bar is left full while the progress is
  // held at 0.
  Send(MessageType::Cost, 5.0f);
  Settle();
  EXPECT_EQ(hud->Progress, 0);
  EXPECT_EQ(fill(), 1.0f);
}

TEST_F(RunningPanelTest, UpdateUIPosOutsideWalkAndEndWaitDoesNothing) {
  StartRun(Way::Fly);
  Send(MessageType::UpdateUIPos, glm::vec2(10, 10));
  Settle();
  Manager::PlayStateManager::Instance().Switch(PlayState::Fail);
  Send(MessageType::UpdateUIPos, glm::vec2(-300, -300));
  Settle();
  EXPECT_NEAR(hud->ProgressRect->anchoredPosition().x, 10, 1e-3f);
}

}  // namespace
}  // namespace Quorvel::UIFramework
