// The world's signs read the right way up, as the player sees them through the game's own
// camera: the gates' values as the runner comes up to them, and the multiplier of the board the
// runner lands on, on every level and both ways. A sign reads right when its text runs left to
// right on the screen, its glyphs' tops point up the screen and its face is towards the camera.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/gui/text_mesh.h"
#include "platform/render/camera.h"
#include "run_fixture.h"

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
  const glm::vec3 face = t.rotation() * glm::vec3(0, 0, -1);
  const glm::vec3 toEye = camera.transform().position() - t.position();
  std::string wrong;
  if (right.x <= centre.x) wrong += " mirrored";
  if (up.y <= centre.y) wrong += " upside down";
  if (glm::dot(face, toEye) <= 0) wrong += " seen from behind";
  return wrong.empty() ? "" : "'" + sign.text() + "'" + wrong;
}

class SignOrientationTest : public RunTest,
                            public ::testing::WithParamInterface<std::tuple<int, Enum::Way>> {};

// Each gate's values as the runner comes up to it (a winding path may show a far gate's back).
TEST_P(SignOrientationTest, GateValuesReadTheRightWayUpOnTheWayToThem) {
  const auto [level, way] = GetParam();
  LoadLevel(level);
  MessageManager::Instance().SendMsg(static_cast<int>(MessageType::ChooseWay),
                                     way == Enum::Way::Fly ? 1 : -1);
  const Platform::Camera& camera =
      *scene().FindWithTag("MainCamera")->GetComponent<Platform::Camera>();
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
  MessageManager& bus = MessageManager::Instance();
  std::optional<int> landed;
  bus.RegisterListener(
      static_cast<int>(PlayState::Success),
      Message::MsgDeletege::From([&](const Message::Msg& m) { landed = m.Data().As<int>(); }));
  bus.SendMsg(static_cast<int>(MessageType::ChooseWay), way == Enum::Way::Fly ? 1 : -1);
  Manager::SceneManager& scenes = Manager::SceneManager::Instance();
  const Platform::Camera& camera =
      *scene().FindWithTag("MainCamera")->GetComponent<Platform::Camera>();
  scenes.DestoryItem();
  scenes.sceneBehaviour->Doors->gameObject().SetActive(false);
  bus.SendMsg(static_cast<int>(MessageType::GetItem), way == Enum::Way::Fly ? 200 : -200);
  TapToStart();
  bool pressed = false;
  for (int f = 0; f < 20000 && !landed && State() != PlayState::Fail; ++f) {
    if (State() == PlayState::EndWait && !pressed) {
      pressed = true;
      In().Press({540, 300});
    }
    engine().StepFixed();
  }
  In().Lift();
  ASSERT_TRUE(landed) << "level " << level;
  const Platform::GameObject& finish = way == Enum::Way::Fly
                                           ? scenes.sceneBehaviour->FlyGO.Require()
                                           : scenes.sceneBehaviour->SwimGO.Require();
  const std::string row = way == Enum::Way::Fly ? "FlyMul/" : "SwimMul/";
  const Platform::Transform* board = finish.transform().Find(row + std::to_string(*landed));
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
