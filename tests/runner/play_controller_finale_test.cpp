// The finer rules of the finale on the real runner and level 1 (boards along -z): the step
// that holding or releasing picks and the Cost of held frames only, the dive's length, the
// gravity ray's and the swim ray's reach, the celebration of the tenth board, the end of a
// finale that missed its row, and a finish without boards.

#include <gtest/gtest.h>

#include <cmath>

#include "e2e/run_fixture.h"
#include "platform/log/log.h"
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
using Platform::Log::Level;

constexpr int kGrowth = 60;

class FinaleRulesTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    LoadLevel(1);
  }
  // A new engine, bus and run state on level 1, for the next case.
  void Fresh(int level = 1) {
    In().Lift();
    MessageManager::Instance().Clear();
    Manager::PlayStateManager::Instance().Switch(PlayState::Wait);
    RestartWith(AssetsDir());
    LoadLevel(level);
  }
  // The runner waiting at the end of the path with growth ±60 in `way`.
  void ToTheEnd(Way way) {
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
  }
  // Then launched by a press that stays down.
  void Launch(Way way) {
    ToTheEnd(way);
    In().Press({540, 300});
    engine().StepFixed();
    ASSERT_EQ(State(), way == Way::Fly ? PlayState::Fly : PlayState::Swim);
  }
  Platform::Transform& Board(Way way, const std::string& name) {
    const std::string row = way == Way::Fly ? "FlyGO/FlyMul/" : "SwimGO/SwimMul/";
    return *Manager::SceneManager::Instance().scene->transform().Find(row + name);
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

// A finale that has passed its row without touching a board ends on the nearest one with a
// multiplier for a name: below the flight's row (beside it, so nothing is touched), beyond the
// swim's along its advance.
TEST_F(FinaleRulesTest, AFinaleThatMissedItsRowEndsOnTheNearestBoard) {
  struct Case {
    int level;  // 1: boards along -z; 2: along +x
    Way way;
    const char* near;    // the board the runner is put beside
    float past;          // how far past the row, from the boards' centres
    const char* rename;  // a board renamed to a bad name first, or null
    int ends;            // 0: the finale goes on
  } cases[] = {{1, Way::Fly, "4", 3.5f, nullptr, 4},  {1, Way::Fly, "4", 2.5f, nullptr, 0},
               {1, Way::Fly, "4", 3.5f, "4", 5},      {1, Way::Swim, "6", 3.5f, nullptr, 6},
               {1, Way::Swim, "6", 2.5f, nullptr, 0}, {1, Way::Swim, "6", 3.5f, "6", 7},
               {2, Way::Swim, "3", 3.5f, nullptr, 3}, {2, Way::Swim, "3", 2.5f, nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.way == Way::Fly ? " fly" : " swim") +
                 " beside " + c.near + ", " + std::to_string(c.past) + " past" +
                 (c.rename ? ", renamed" : ""));
    Fresh(c.level);
    if (c.way == Way::Fly)
      Launch(Way::Fly);
    else
      ASSERT_EQ(Dive(), 155);
    const glm::vec3 board = Board(c.way, c.near).position();
    if (c.rename) Board(c.way, c.rename).gameObject().SetName("bad");
    Platform::Log::Capture log;
    Recorder success(PlayState::Success);
    // Fly: 10 to the side of the board, under the row (all boards share one height). Swim: a
    // little below the board's height (closer to the next), beyond the row along the advance.
    glm::vec3 at = Runner().position();
    if (c.way == Way::Fly) {
      at = {board.x + 10, board.y - c.past, board.z - 0.5f};
    } else if (controller->forword == "z") {
      at = {at.x, board.y - 0.5f, board.z - c.past};
    } else {
      at = {board.x + c.past, board.y - 0.5f, at.z};
    }
    Runner().SetPosition(at);
    engine().StepFixed();
    if (!c.ends) {
      EXPECT_TRUE(success.msgs.empty());
      EXPECT_EQ(State(), c.way == Way::Fly ? PlayState::Fly : PlayState::Swim);
      EXPECT_EQ(log.Count(Level::Warning, "missed every board"), 0u);
    } else {
      ASSERT_EQ(success.msgs.size(), 1u);
      EXPECT_EQ(success.msgs[0].Data().As<int>(), c.ends);
      EXPECT_EQ(State(), PlayState::Success);
      EXPECT_EQ(log.Count(Level::Warning, "the runner missed every board of level 'L" +
                                              std::to_string(c.level) +
                                              "(Clone)'; the run ends on the nearest, board '" +
                                              std::to_string(c.ends) + "'"),
                1u);
      const auto* body = Runner().gameObject().GetComponent<Platform::Rigidbody>();
      EXPECT_FALSE(body->useGravity);
      EXPECT_EQ(body->velocity, glm::vec3(0.0f));
    }
    In().Lift();
  }
}

// A finish without boards cannot be aimed at: the press does not launch (no flight or swim
// state, no animation message, no Cost), the level is named in the log, and the run ends.
TEST_F(FinaleRulesTest, AFinishWithoutBoardsEndsTheRunWithMultiplierOneAtThePress) {
  for (const Way way : {Way::Fly, Way::Swim}) {
    SCOPED_TRACE(way == Way::Fly ? "fly" : "swim");
    Fresh();
    ToTheEnd(way);
    Manager::SceneManager::Instance().sceneBehaviour->Positions.clear();
    Platform::Log::Capture log;
    Recorder fly(AniamtionMsg::AnimationFly), swim(AniamtionMsg::AnimationSwim),
        cost(MessageType::Cost), success(PlayState::Success);
    std::vector<PlayState> states;
    MessageManager::Instance().RegisterListener(
        static_cast<int>(MessageType::Cost),
        Message::MsgDeletege::From([&](const Message::Msg&) { states.push_back(State()); }));
    In().Press({540, 300});
    for (int f = 0; f < 30; ++f) {
      engine().StepFixed();
      states.push_back(State());
    }
    EXPECT_EQ(log.Count(Level::Error,
                        "level 'L1(Clone)' has no boards to aim at; the run "
                        "ends with multiplier 1"),
              1u);
    EXPECT_TRUE(fly.msgs.empty());
    EXPECT_TRUE(swim.msgs.empty());
    EXPECT_TRUE(cost.msgs.empty());
    ASSERT_EQ(success.msgs.size(), 1u);
    EXPECT_EQ(success.msgs[0].Data().As<int>(), 1);
    for (const PlayState s : states) EXPECT_EQ(s, PlayState::Success);
    In().Lift();
  }
}

}  // namespace
}  // namespace Quorvel::Testing
