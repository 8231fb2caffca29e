#include "windows/level_progress.h"

#include <gtest/gtest.h>

#include "flow/config.h"
#include "platform/path/path_follower.h"
#include "windows/main_panel.h"
#include "windows/window_fixture.h"

namespace Quorvel::UIFramework {
namespace {

using Enum::PlayState;
using Enum::WinEnum;

TEST(LevelProgressShareTest, RunsFromTheStartPositionToThePathsEnd) {
  constexpr float start = Data::Config::StartPosition;
  const std::pair<float, float> cases[] = {
      {0.0f, 0.0f}, {start, 0.0f}, {(start + 1.0f) / 2, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f}};
  for (const auto& [position, share] : cases)
    EXPECT_NEAR(LevelProgress::Share(position), share, 1e-6f) << "at " << position;
}

class LevelProgressTest : public Testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    LoadMain();
    main = Window<MainPanel>(WinEnum::Main);
    ASSERT_TRUE(main);
    Platform::Transform* bar =
        Manager::UIManager::Instance().UIMap.at(WinEnum::Running)->transform()->Find("LevelBar");
    ASSERT_TRUE(bar);
    progress = bar->gameObject().GetComponent<LevelProgress>();
    ASSERT_TRUE(progress);
    follower = scene()
                   .FindWithTag("Player")
                   ->transform()
                   .parent()
                   ->gameObject()
                   .GetComponent<Platform::PathFollower>();
    ASSERT_TRUE(follower);
  }
  std::shared_ptr<MainPanel> main;
  LevelProgress* progress = nullptr;
  Platform::PathFollower* follower = nullptr;
};

// The bar fills as the runner walks; a retry or the next level sets the runner back, and the
// HUD that shows at the next start shows an empty bar, not the last run's.
TEST_F(LevelProgressTest, FollowsTheWalkAndIsEmptyAgainAtTheNextStart) {
  for (const auto restart : {Enum::MessageType::ReTry, Enum::MessageType::NextLevel}) {
    Click(*main->Mask);
    ASSERT_TRUE(Visible(WinEnum::Running));
    float last = progress->shown();
    EXPECT_LT(last, 0.01f);
    for (int i = 0; i < 3; ++i) {
      engine().StepFrames(60);
      EXPECT_NEAR(progress->shown(), LevelProgress::Share(follower->relativePosition()), 1e-6f);
      EXPECT_GT(progress->shown(), last);
      last = progress->shown();
    }
    Manager::PlayStateManager::Instance().Switch(PlayState::Fail);
    Send(PlayState::Fail);
    ASSERT_FALSE(Visible(WinEnum::Running));
    Send(restart);
    ClickNow(*main->Mask);  // no frame runs: the bar is right as the HUD shows
    ASSERT_TRUE(Visible(WinEnum::Running));
    EXPECT_LT(progress->shown(), 0.01f) << "after " << static_cast<int>(restart);
  }
}

}  // namespace
}  // namespace Quorvel::UIFramework
