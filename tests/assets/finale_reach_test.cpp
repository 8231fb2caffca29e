// Both finishes of every level can be won by the finale's rules: the flight, with the press
// held all the way or never, comes down on a board near the one its growth aims at; the swim
// ray meets the aimed board within reach from anywhere but the far left of the road.
// The runner's moves are stepped here frame by frame as the run controller makes them, with
// the engine's own ray casts against the level's colliders.

#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "core/message/message_manager.h"
#include "platform/path/spline_path.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/instantiate.h"
#include "support/test_engine.h"
#include "world/scene_behaviour.h"

namespace Quorvel::Testing {
namespace {

using Behaviour::SceneBehaviour;
using Platform::GameObject;
using Platform::PhysicsWorld;
using Platform::Transform;

constexpr float kSpeed = 0.04f;  // the finale's fixed step per frame
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFeet = 0.9f;  // the runner's origin above its feet; the render child sits there
const int kGrowths[] = {1, 20, 21, 60, 99, 140, 181, 200};

int BoardOf(int growth) { return growth / 20 + (growth % 20 != 0 ? 1 : 0); }

int Multiplier(const GameObject& board) {
  int value = -1;
  const std::string& n = board.name();
  const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
  return ec == std::errc() && end == n.data() + n.size() ? value : -1;
}

class FinaleReachTest : public EngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Message::MessageManager::Instance().Clear();
    GameObject* prefab = assets().LoadPrefab(GetParam());
    ASSERT_NE(prefab, nullptr);
    level_ = &Platform::Instantiate(*prefab);
    layout_ = level_->GetComponent<SceneBehaviour>();
    const auto* path = level_->GetComponent<Platform::SplinePath>();
    end_ = path->GetPosition(1.0f);
    glm::vec3 f = path->GetTangent(1.0f);
    f.y = 0;
    f = glm::normalize(f);
    right_ = {f.z, 0, -f.x};
    const Transform& row = *layout_->FlyGO->transform().Find("FlyMul");
    alongZ_ = std::abs(row.GetChild(2).position().z - row.GetChild(1).position().z) > 1.0f;
  }
  void TearDown() override {
    EngineTest::TearDown();
    Message::MessageManager::Instance().Clear();
  }

  void Lay(Enum::Way way) {
    layout_->ActiveEnd(way);
    engine().StepFixed();  // the finish's colliders join the physics world
  }
  const PhysicsWorld& physics() { return engine().Get<PhysicsWorld>(); }

  // The board the flight lands on, or -1 when the runner never comes down on one.
  int Fly(int growth, bool held) {
    const std::vector<float>& p = layout_->Positions;
    const float start = p.at(0), end = p.at(BoardOf(growth) - 1);
    glm::vec3 pos = end_;
    const Transform& base = layout_->FlyGO->transform().GetChild(0);
    const glm::vec3 s = SceneBehaviour::GOSize(base);
    const float needTime = (pos.y - (base.position().y - s.y / 2) - 3) / kSpeed;
    float& coord = alongZ_ ? pos.z : pos.x;
    const float step = ((held ? end : start) - coord) / needTime;

    bool gravity = false;
    for (int frame = 0; frame < 3 * needTime && !gravity; ++frame) {
      if (!alongZ_ && pos.x >= end) return -1;  // hovering: no more scripted moves, no ray
      pos.y -= kSpeed;
      coord += step;
      gravity = physics().Raycast(pos, glm::vec3(0, -1, 0), 4.0f).has_value();
    }
    if (!gravity) return -1;
    float fall = 0;
    for (int frame = 0; frame < 600; ++frame) {
      const auto below = physics().Raycast(pos, glm::vec3(0, -1, 0));
      if (!below) return -1;
      if (pos.y - kFeet <= below->point.y + 1e-3f) return Multiplier(below->gameObject());
      fall += 9.81f * kFrame;
      pos.y = std::max(pos.y - fall * kFrame - kSpeed, below->point.y + kFeet);
      if (alongZ_ || pos.x < end) coord += step;
    }
    return -1;
  }

  // The board the swim completes on, or -1.
  int Swim(int growth, bool held, float offset) {
    const std::vector<float>& p = layout_->Positions;
    glm::vec3 pos = end_ + right_ * offset;
    const float target = pos.y - 12;
    for (int i = 1; pos.y >= target; ++i) pos.y -= static_cast<float>(i) / 1000.0f;
    const Transform& base = layout_->SwimGO->transform().GetChild(0);
    const glm::vec3 s = SceneBehaviour::GOSize(base);
    const float d = alongZ_ ? pos.z - (base.position().z - s.z / 2) - 3
                            : (base.position().x - s.x / 2) - 3 - pos.x;
    const float needTime = d / kSpeed;
    const float render = pos.y - kFeet;
    const float step = (render - (held ? p.at(BoardOf(growth) - 1) : p.at(0))) / needTime;
    for (int frame = 0; frame < 3 * needTime; ++frame) {
      pos.y -= step;
      if (alongZ_)
        pos.z -= kSpeed;
      else
        pos.x += kSpeed;
      const auto hit = physics().Raycast(pos - glm::vec3(0, kFeet, 0), right_);
      if (hit && hit->gameObject().name() != "chazi" && hit->distance < 2.5f)
        return Multiplier(hit->gameObject());
    }
    return -1;
  }

  GameObject* level_ = nullptr;
  SceneBehaviour* layout_ = nullptr;
  glm::vec3 end_{0}, right_{0};
  bool alongZ_ = true;
};

TEST_P(FinaleReachTest, TheFlightComesDownOnTheBoardItAimsAt) {
  Lay(Enum::Way::Fly);
  ASSERT_EQ(layout_->Positions.size(), 10u);
  for (int growth : kGrowths) {
    SCOPED_TRACE("growth " + std::to_string(growth));
    EXPECT_EQ(Fly(growth, false), 1) << "released the whole way";
    const int landed = Fly(growth, true);
    EXPECT_GE(landed, 1) << "held the whole way";
    EXPECT_LE(std::abs(landed - BoardOf(growth)), 1) << "held the whole way";
  }
}

TEST_P(FinaleReachTest, TheSwimMeetsTheBoardItAimsAt) {
  Lay(Enum::Way::Swim);
  ASSERT_EQ(layout_->Positions.size(), 10u);
  for (float offset : {-0.9f, 0.0f, 1.4f})
    for (int growth : kGrowths) {
      SCOPED_TRACE("offset " + std::to_string(offset) + ", growth " + std::to_string(growth));
      EXPECT_EQ(Swim(growth, false, offset), 1) << "released the whole way";
      EXPECT_EQ(Swim(growth, true, offset), BoardOf(growth)) << "held the whole way";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FinaleReachTest,
                         ::testing::Values("Levels/L1", "Levels/L2", "Levels/L3", "Levels/L4",
                                           "Levels/L5"),
                         [](const auto& info) {
                           return std::string(info.param).substr(std::string("Levels/").size());
                         });

}  // namespace
}  // namespace Quorvel::Testing
