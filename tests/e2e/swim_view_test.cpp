// The swim finale's camera through the real main scene: on every level, held or not, the board
// the runner lands on is inside the camera's view, its face towards the camera, on every frame
// of the swim once the camera has eased into its shot, and the runner is in view too. The track is
// cleared and the growth fed through the bus, as the finale tests do.

#include "runner/swim_view.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "finale_view.h"
#include "platform/kernel/screen.h"
#include "runner/camera_ctrl.h"
#include "runner/play_controller.h"

namespace Quorvel::Testing {
namespace {

using Behaviour::CameraPose;
using Behaviour::SwimView;
using Enum::PlayState;

TEST(SwimViewFrameTest, EveryFramedPointIsInsideTheViewWithItsMargin) {
  const float aspect = 9.0f / 16.0f;
  const std::vector<std::vector<glm::vec3>> cases = {
      {{0, -4, -115}, {-2.1f, -5, -133.5f}, {-2.1f, -20, -133.5f}},    // a tall row far ahead
      {{0, -17, -132}, {-2.7f, -18, -134.5f}, {-1.5f, -19.5f, -132}},  // landing, close up
      {{3, 0, 0}},                                                     // one point
  };
  for (const auto& points : cases) {
    const CameraPose pose = SwimView::Frame(points, {0, 0, -1}, {1, 0, 0}, 60, aspect);
    for (const glm::vec3& p : points)
      EXPECT_TRUE(SwimView::InView(pose, p, 60, aspect, SwimView::kMargin + 1e-3f));
    // Looking towards the boards' side and along the swim, and no farther back than needed.
    const glm::vec3 forward = pose.rotation * glm::vec3(0, 0, 1);
    EXPECT_LT(forward.x, -0.5f);
    EXPECT_LT(forward.z, -0.5f);
    if (points.size() > 1) {
      CameraPose closer = pose;
      closer.position += forward * 0.5f;
      bool allIn = true;
      for (const glm::vec3& p : points)
        allIn = allIn && SwimView::InView(closer, p, 60, aspect, SwimView::kMargin);
      EXPECT_FALSE(allIn);
    }
  }
}

class SwimViewTest : public FinaleViewTest,
                     public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(SwimViewTest, TheLandingBoardAndTheRunnerStayInView) {
  const auto [level, growth] = GetParam();
  for (const bool hold : {true, false}) {
    Message::MessageManager::Instance().Clear();
    Coroutine::CoroutineManager::Instance().Clear();
    Manager::PlayStateManager::Instance().Switch(PlayState::Wait);
    RestartWith(AssetsDir());
    LoadLevel(level);
    Platform::GameObject* runner = scene().FindWithTag("Player");
    const auto& controller = *runner->GetComponent<Behaviour::PlayController>();
    const Platform::Camera& camera = MainCamera();
    const float fov = camera.fieldOfView;
    const float aspect = engine().Get<Platform::Screen>().aspect();

    // The camera's pose and the runner's place on every frame of the swim after the ease.
    std::vector<std::pair<CameraPose, glm::vec3>> seen;
    int swimSteps = 0;
    const std::optional<int> landed = PlayToLanding(Enum::Way::Swim, growth, hold, [&] {
      if (controller.isSwimPoint && ++swimSteps > Behaviour::CameraCtrl::kSwimShotSteps)
        seen.push_back({{camera.transform().position(), camera.transform().rotation()},
                        runner->transform().position()});
    });
    ASSERT_TRUE(landed) << "level " << level << (hold ? ", held" : ", not held");
    ASSERT_FALSE(seen.empty());
    const Platform::Transform* board = Board(Enum::Way::Swim, *landed);
    ASSERT_TRUE(board);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const auto& [pose, at] = seen[i];
      bool boardIn = true;
      for (int c = 0; c < 8; ++c)
        boardIn =
            boardIn &&
            SwimView::InView(pose,
                             board->TransformPoint(glm::vec3(
                                 c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f)),
                             fov, aspect);
      EXPECT_TRUE(boardIn) << "board " << *landed << " out of view " << i << " frames into the "
                           << "shot, level " << level << (hold ? ", held" : ", not held");
      EXPECT_TRUE(SwimView::InView(pose, at, fov, aspect)) << "runner out of view";
      // Its face, not its edge: the label looks at the camera within 60 degrees.
      const Platform::Transform* label = board->Find("Label");
      ASSERT_TRUE(label);
      const bool facing = FacingCosine(*label, pose.position) > 0.5f;
      EXPECT_TRUE(facing) << "board " << *landed << " seen edge-on " << i << " frames into the "
                          << "shot, level " << level;
      if (!boardIn || !facing) break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SwimViewTest,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5),
                                            ::testing::Values(-60, -200)));

}  // namespace
}  // namespace Quorvel::Testing
