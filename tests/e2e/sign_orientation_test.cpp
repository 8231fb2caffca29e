// The world's signs read the right way up, as the player sees them through the game's own
// camera: the gates' values as the runner comes up to them, and the multiplier of the board the
// runner lands on, on every level and both ways. A sign reads right when its text runs left to
// right on the screen, its glyphs' tops point up the screen and its face is towards the camera.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "finale_view.h"
#include "platform/gui/text_mesh.h"

namespace Quorvel::Testing {
namespace {

using Enum::MessageType;
using Enum::PlayState;
using Message::MessageManager;

// Empty when the sign reads right from `camera` or lies behind it, else what is wrong.
std::string HowItReads(const Platform::Camera& camera, const Platform::TextMesh& sign) {
  const Platform::Transform& t = sign.transform();
  const glm::vec3 centre = camera.WorldToScreenPoint(t.position(), 540, 960);
  if (centre.z <= 0.5f) return "";
  const glm::vec3 right = camera.WorldToScreenPoint(t.TransformPoint({0.3f, 0, 0}), 540, 960);
  const glm::vec3 up = camera.WorldToScreenPoint(t.TransformPoint({0, 0.3f, 0}), 540, 960);
  std::string wrong;
  if (right.x <= centre.x) wrong += " mirrored";
  if (up.y <= centre.y) wrong += " upside down";
  if (FacingCosine(t, camera.transform().position()) <= 0) wrong += " seen from behind";
  return wrong.empty() ? "" : "'" + sign.text() + "'" + wrong;
}

class SignOrientationTest : public FinaleViewTest,
                            public ::testing::WithParamInterface<std::tuple<int, Enum::Way>> {};

// Each gate's values as the runner comes up to it (a winding path may show a far gate's back).
TEST_P(SignOrientationTest, GateValuesReadTheRightWayUpOnTheWayToThem) {
  const auto [level, way] = GetParam();
  LoadLevel(level);
  MessageManager::Instance().SendMsg(static_cast<int>(MessageType::ChooseWay),
                                     way == Enum::Way::Fly ? 1 : -1);
  const Platform::Camera& camera = MainCamera();
  const auto signs = Manager::SceneManager::Instance()
                         .sceneBehaviour->Doors->gameObject()
                         .GetComponentsInChildren<Platform::TextMesh>(true);
  ASSERT_FALSE(signs.empty());
  TapToStart();
  std::set<std::string> wrong;
  int seen = 0;
  for (int f = 0; f < 20000 && State() == PlayState::Walk; ++f) {
    engine().StepFixed();
    // The signs shown on the gates just ahead of the runner.
    const Platform::Transform& carrier = Follower().transform();
    for (const Platform::TextMesh* sign : signs) {
      const glm::vec3 ahead = sign->transform().position() - carrier.position();
      if (!sign->gameObject().activeInHierarchy() || glm::length(ahead) > 12 ||
          glm::dot(ahead, carrier.forward()) < 1)
        continue;
      const std::string how = HowItReads(camera, *sign);
      if (!how.empty()) wrong.insert(how);
      ++seen;
    }
  }
  EXPECT_GT(seen, 0);
  EXPECT_TRUE(wrong.empty()) << "level " << level << ": " << *wrong.begin();
}

TEST_P(SignOrientationTest, TheLandingBoardsMultiplierReadsTheRightWayUp) {
  const auto [level, way] = GetParam();
  LoadLevel(level);
  const Platform::Camera& camera = MainCamera();
  const std::optional<int> landed = PlayToLanding(way, way == Enum::Way::Fly ? 200 : -200, true);
  ASSERT_TRUE(landed) << "level " << level;
  const Platform::Transform* board = Board(way, *landed);
  ASSERT_TRUE(board);
  const auto* sign = board->gameObject().GetComponentInChildren<Platform::TextMesh>();
  ASSERT_TRUE(sign) << "board " << *landed << " has no multiplier";
  EXPECT_EQ(sign->text(), "x" + std::to_string(*landed));
  EXPECT_GT(camera.WorldToScreenPoint(sign->transform().position(), 540, 960).z, 0.5f);
  EXPECT_EQ(HowItReads(camera, *sign), "") << "board multiplier, level " << level;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SignOrientationTest,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5),
                                            ::testing::Values(Enum::Way::Fly, Enum::Way::Swim)));

}  // namespace
}  // namespace Quorvel::Testing
