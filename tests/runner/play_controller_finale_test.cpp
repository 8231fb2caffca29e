// The finer rules of the finale on the real runner and level 1 (boards along -z): the step
// that holding or releasing picks and the Cost of held frames only, the dive's length, the
// gravity ray's and the swim ray's reach, and the celebration of the tenth board.

#include <gtest/gtest.h>

#include <cmath>

#include "e2e/run_fixture.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "runner/play_controller.h"
#include "runner_fixture.h"

namespace Quorvel::Testing {
namespace {

using Enum::AniamtionMsg;
using Enum::MessageType;
using Enum::PlayState;
using Enum::Way;
using Message::MessageManager;
using Platform::GameObject;

constexpr int kGrowth = 60;

class FinaleRulesTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    LoadLevel(1);
  }
  // A new engine, bus and run state on level 1, for the next case.
  void Fresh() {
    In().Lift();
    MessageManager::Instance().Clear();
    Manager::PlayStateManager::Instance().Switch(PlayState::Wait);
    RestartWith(AssetsDir());
    LoadLevel(1);
  }
  // The runner at the end of the path with growth ±60 in `way`, launched by a press that
  // stays down.
  void Launch(Way way) {
    TapToStart();  // the start window is gone, so presses reach the finale only
    MessageManager& bus = MessageManager::Instance();
    bus.SendMsg(static_cast<int>(MessageType::ChooseWay), way == Way::Fly ? 1 : -1);
    Manager::SceneManager::Instance().DestoryItem();
    bus.SendMsg(static_cast<int>(MessageType::AfterEnd), way == Way::Fly ? kGrowth : -kGrowth);
    Manager::PlayStateManager::Instance().Switch(PlayState::Walk);
    Follower().SetRelativePosition(1.0f);
    engine().StepFixed();
    ASSERT_EQ(State(), PlayState::EndWait);
    padY = Runner().position().y;
    In().Press({540, 300});
    engine().StepFixed();
    ASSERT_EQ(State(), way == Way::Fly ? PlayState::Fly : PlayState::Swim);
  }
  // Launched in the swim, stepped until the dive has reached its depth; the frames it took.
  int Dive() {
    Launch(Way::Swim);
    int frames = 0;
    while (!controller->isSwimPoint && frames < 1000) {
      engine().StepFixed();
      ++frames;
    }
    return frames;
  }
  float padY = 0;  // the runner's height at the end of the path
  GameObject& Box(const std::string& name, const glm::vec3& centre, const glm::vec3& size) {
    GameObject& box = scene().CreateObject(name);
    box.transform().SetPosition(centre);
    box.AddComponent<Platform::BoxCollider>().SetSize(size);
    return box;
  }
};

TEST_F(FinaleRulesTest, HoldingPicksTheStepAtOnceAndOnlyHeldFramesCost) {
  Recorder cost(MessageType::Cost);
  Launch(Way::Fly);
  ASSERT_EQ(controller->forword, "z");
  ASSERT_EQ(cost.msgs.size(), 1u);  // the launch frame is held
  const float perFrame = static_cast<float>(kGrowth) / controller->needTime;
  EXPECT_FLOAT_EQ(cost.msgs[0].Data().As<float>(), perFrame);
  EXPECT_NE(controller->StartSpeed, controller->EndSpeed);

  std::size_t costs = cost.msgs.size();
  for (bool held : {false, false, true, false, true, true}) {
    SCOPED_TRACE(held ? "held" : "released");
    held ? In().Press({540, 300}) : In().Lift();
    const glm::vec3 before = Runner().position();
    engine().StepFixed();
    const glm::vec3 moved = Runner().position() - before;
    EXPECT_NEAR(moved.z, held ? controller->EndSpeed : controller->StartSpeed, 1e-4f);
    EXPECT_NEAR(moved.y, -controller->Speed, 1e-4f);
    costs += held ? 1 : 0;
    EXPECT_EQ(cost.msgs.size(), costs);
  }
}

TEST_F(FinaleRulesTest, HoldingTheWholeFlightArrivesAtTheAimedBoardNeverHoldingAtTheFirst) {
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "never held");
    Fresh();
    Launch(Way::Fly);
    if (!held) In().Lift();
    const float start = Runner().position().z;
    const int frames = static_cast<int>(std::lround(controller->needTime)) - 1;
    for (int f = 0; f < frames; ++f) engine().StepFixed();
    const float aimed = held ? controller->End : controller->Start;
    EXPECT_NEAR(Runner().position().z, aimed, 0.05f) << "from " << start;
    In().Lift();
  }
}

TEST_F(FinaleRulesTest, TheDiveSinksTwelveWithoutCostOrRay) {
  Recorder cost(MessageType::Cost), cha(AniamtionMsg::AnimationCha);
  const int frames = Dive();
  const float top = padY;
  // 0.001, 0.002, ... : 155 steps pass 12.
  EXPECT_EQ(frames, 155);
  EXPECT_LT(Runner().position().y, top - 12.0f);
  EXPECT_GT(Runner().position().y, top - 12.2f);
  EXPECT_TRUE(cost.msgs.empty());
  EXPECT_TRUE(cha.msgs.empty());
  EXPECT_GT(controller->needTime, 0.0f);
  engine().StepFixed();  // the swim proper: held, so it costs
  EXPECT_EQ(cost.msgs.size(), 1u);
}

TEST_F(FinaleRulesTest, TheSwimRayTurnsWithinThreeAndAHalfAndCompletesWithinTwoAndAHalf) {
  struct Case {
    const char* name;
    float distance;
    std::size_t cha;
    int success;  // 0: none
  } cases[] = {{"7", 3.0f, 1, 0}, {"7", 2.4f, 1, 7}, {"chazi", 2.0f, 0, 0}, {"7", 3.6f, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.distance));
    Fresh();
    ASSERT_EQ(Dive(), 155);
    Recorder cha(AniamtionMsg::AnimationCha), success(PlayState::Success);
    const Platform::Transform& model = Runner().GetChild(1).GetChild(0);
    // The swim moves the runner along -z by Speed before it casts; the ray runs along -x.
    const glm::vec3 origin = model.position() + glm::vec3(0, 0, -controller->Speed);
    Box(c.name, origin + model.right() * (c.distance + 0.5f), glm::vec3(1));
    engine().StepFixed();
    EXPECT_EQ(cha.msgs.size(), c.cha);
    if (c.success) {
      ASSERT_EQ(success.msgs.size(), 1u);
      EXPECT_EQ(success.msgs[0].Data().As<int>(), c.success);
      EXPECT_EQ(State(), PlayState::Success);
    } else {
      EXPECT_TRUE(success.msgs.empty());
      EXPECT_EQ(State(), PlayState::Swim);
    }
    In().Lift();
  }
}

TEST_F(FinaleRulesTest, GravityComesOnWithAColliderWithinFourBelow) {
  for (const auto& [depth, on] : {std::pair{3.9f, true}, std::pair{4.1f, false}}) {
    SCOPED_TRACE(depth);
    Fresh();
    Launch(Way::Fly);
    auto* body = Runner().gameObject().GetComponent<Platform::Rigidbody>();
    ASSERT_FALSE(body->useGravity);
    // Below where the next step takes the runner: a slab 2 thick whose top is `depth` down.
    const glm::vec3 next = Runner().position() + glm::vec3(0, -controller->Speed, 0);
    Box("1", next - glm::vec3(0, depth + 1.0f, 0), glm::vec3(6, 2, 6));
    engine().StepFixed();
    EXPECT_EQ(body->useGravity, on);
    In().Lift();
  }
}

TEST_F(FinaleRulesTest, OnlyTheTenthBoardCelebrates) {
  struct Case {
    Way way;
    int mul;
    bool celebrates;
  } cases[] = {{Way::Fly, 10, true}, {Way::Fly, 9, false}, {Way::Swim, 10, true}};
  Recorder success(PlayState::Success);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mul));
    success.msgs.clear();
    MessageManager::Instance().SendMsg(static_cast<int>(MessageType::ChooseWay),
                                       c.way == Way::Fly ? 1 : -1);
    Behaviour::SceneBehaviour& layout = *Manager::SceneManager::Instance().sceneBehaviour;
    for (auto* fx : {layout.SkyBXFX.get(), layout.SwimBXFX.get()}) fx->Stop(true, true);
    controller->Completed(c.mul);
    EXPECT_EQ(State(), PlayState::Success);
    ASSERT_EQ(success.msgs.size(), 1u);
    EXPECT_EQ(success.msgs[0].Data().As<int>(), c.mul);
    EXPECT_EQ(Follower().speed, 0.0f);
    EXPECT_EQ((c.way == Way::Fly ? layout.SkyBXFX : layout.SwimBXFX)->isPlaying(), c.celebrates);
    EXPECT_FALSE((c.way == Way::Fly ? layout.SwimBXFX : layout.SkyBXFX)->isPlaying());
  }
}

}  // namespace
}  // namespace Quorvel::Testing
