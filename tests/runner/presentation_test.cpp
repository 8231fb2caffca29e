/*
 * Checks the parts that turn the run's events into something to see. The animation controller gets
 * its input in three ways, as bus messages, direct calls and clip events, and answers with
 * animator parameters and a tilt of its own transform. The effects are tinted and started through
 * FXBehaviour, and FixRotation is checked under a tilted parent. Tilts take time, so those tests
 * run frames before they read a rotation.
 */
#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "platform/fx/particle_system.h"
#include "platform/scene/euler.h"
#include "runner/animation_controller.h"
#include "runner/fix_rotation.h"
#include "runner/fx_behaviour.h"
#include "runner_fixture.h"

namespace Quorvel::Behaviour {
namespace {

using Enum::MessageType;
using Enum::PlayState;
using Message::MessageManager;
using Platform::Animator;
using Platform::EulerToQuat;
using Platform::GameObject;

class AnimationControllerTest : public Testing::RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    // Kept inactive until the animator has its parameters and `chazi` is assigned, because
    // activation looks up the animator and hides that object.
    GameObject& model = MakeDormant("Model");
    animator = &model.AddComponent<Animator>();
    animator->SetController(Testing::RunnerParameters());
    chazi = &Make("chazi", &model);
    controller = &model.AddComponent<AnimationController>();
    controller->chazi = chazi;
    model.SetActive(true);
  }
  static void Send(int code) { MessageManager::Instance().SendMsg(code); }
  // Message codes come from more than one enum, so this casts the code to the int the bus takes
  // and passes the payload on with its type. The overload above sends a code without a payload.
  template <class E, class T>
  static void Send(E code, T payload) {
    MessageManager::Instance().SendMsg(static_cast<int>(code), payload);
  }

  Animator* animator = nullptr;
  GameObject* chazi = nullptr;
  AnimationController* controller = nullptr;
};

TEST_F(AnimationControllerTest, CreationFindsTheMachineAndHidesChazi) {
  EXPECT_EQ(controller->animator.get(), animator);
  EXPECT_FALSE(chazi->activeSelf());
}

TEST_F(AnimationControllerTest, RunStatesSetTheParameters) {
  Send(PlayState::Walk, 0);
  EXPECT_TRUE(animator->GetBool("Walk"));
  Send(PlayState::EndWait, true);  // the first press at the finish
  EXPECT_TRUE(animator->GetBool("Walk"));
  Send(PlayState::EndWait, false);  // arrival at the end of the path
  EXPECT_FALSE(animator->GetBool("Walk"));

  Send(PlayState::Walk, 0);
  MessageManager::Instance().SendMsg(static_cast<int>(PlayState::Fail));
  EXPECT_FALSE(animator->GetBool("Walk"));
  EXPECT_TRUE(animator->IsTriggerSet("Defeat"));
}

TEST_F(AnimationControllerTest, StageChangesSpinAndTheLastStagesSwitchTheForm) {
  struct Case {
    int level;
    bool walk, fly, swim;
  } cases[] = {{3, true, false, false},
               {-2, true, false, false},
               {4, false, true, false},
               {-4, false, false, true}};
  for (const Case& c : cases) {
    // Set anew for each case, so that a form or trigger from the case before cannot satisfy or
    // spoil this one.
    animator->SetController(Testing::RunnerParameters());
    animator->SetBool("Walk", true);
    controller->LevelChange(c.level);
    EXPECT_TRUE(animator->IsTriggerSet("Spin")) << c.level;
    EXPECT_EQ(animator->GetBool("Walk"), c.walk) << c.level;
    EXPECT_EQ(animator->GetBool("Fly"), c.fly) << c.level;
    EXPECT_EQ(animator->GetBool("Swim"), c.swim) << c.level;
  }
}

TEST_F(AnimationControllerTest, SuccessResetsTheTiltOnlyInTheFlyWay) {
  for (Enum::Way way : {Enum::Way::Fly, Enum::Way::Swim}) {
    // The controller reads the way when Success arrives, so it has to be set before the message is
    // sent.
    Manager::GameManager::Instance().way = way;
    // Tilted by hand on each pass: the fly way must bring this back to no rotation, and the swim
    // way must leave it at 30 degrees.
    controller->transform().SetLocalRotation(EulerToQuat({30, 0, 0}));
    animator->SetBool("Fly", true);
    MessageManager::Instance().SendMsg(static_cast<int>(PlayState::Success), 2);
    EXPECT_FALSE(animator->GetBool("Fly"));
    EXPECT_TRUE(animator->GetBool("Win"));
    const glm::quat expected =
        way == Enum::Way::Fly ? glm::quat(1, 0, 0, 0) : EulerToQuat({30, 0, 0});
    EXPECT_TRUE(Testing::Near(controller->transform().localRotation(), expected));
  }
}

TEST_F(AnimationControllerTest, FinaleMovesAndClipEventsThenNextLevelIdles) {
  controller->Fly();
  Frames(70);  // the 1 s tilt
  EXPECT_TRUE(Testing::Near(controller->transform().localRotation(), EulerToQuat({30, 0, 0})));
  EXPECT_TRUE(animator->GetBool("Fly"));
  controller->Swim();
  EXPECT_TRUE(animator->IsTriggerSet("RunToSwim"));
  EXPECT_TRUE(animator->GetBool("DownSwim"));
  controller->Chazi();
  EXPECT_TRUE(animator->IsTriggerSet("Chazi"));

  // ReceiveEvent is the way in for clip events. It returns true for a name it handles and false
  // for others, such as "Step" below.
  EXPECT_TRUE(controller->ReceiveEvent("TurnRotate"));
  EXPECT_TRUE(chazi->activeSelf());
  Frames(70);
  EXPECT_TRUE(Testing::Near(controller->transform().localRotation(), EulerToQuat({55, -90, 0})));

  // WrongDoor clears DefeatEnd, and only the clip's event sets it, so a wait on the flag lasts
  // until the defeat has played.
  controller->WrongDoor();
  EXPECT_FALSE(controller->DefeatEnd);
  EXPECT_TRUE(controller->ReceiveEvent("IsDefeatEnd"));
  EXPECT_TRUE(controller->DefeatEnd);
  EXPECT_FALSE(controller->ReceiveEvent("Step"));

  // Sets two more flags by hand, on top of what the calls above left behind, so that NextLevel has
  // something to clear.
  animator->SetBool("Swim", true);
  animator->SetBool("Win", true);
  Send(static_cast<int>(MessageType::NextLevel));
  for (const char* b : {"DownSwim", "Win", "Swim"}) EXPECT_FALSE(animator->GetBool(b)) << b;
  for (const char* t : {"Chazi", "RunToSwim", "Defeat"})
    EXPECT_FALSE(animator->IsTriggerSet(t)) << t;
  EXPECT_FALSE(chazi->activeSelf());
  // No frames run after the message, so the tilt must be reset at once and not by a tween.
  EXPECT_TRUE(Testing::Near(controller->transform().localRotation(), glm::quat(1, 0, 0, 0)));
}

class FXBehaviourTest : public Testing::RunnerTest {};

TEST_F(FXBehaviourTest, TintKeepsEachSystemsAlphaAndPlaysTheEffect) {
  GameObject& fx = Make("FX");
  auto& behaviour = fx.AddComponent<FXBehaviour>();
  std::vector<Platform::ParticleSystem*> roots;
  // The effects are found by their position in FXs: the door effect is 0, the item effect 1 and
  // the water effect 3.
  for (int i = 0; i < 4; ++i) {
    GameObject& e = Make("Effect" + std::to_string(i), &fx);
    roots.push_back(&e.AddComponent<Platform::ParticleSystem>());
    behaviour.FXs.emplace_back(roots.back());
  }
  // Nested under the item effect to show that both the tint and the start reach the systems below
  // the root.
  auto& child = Make("Sparks", &roots[1]->gameObject()).AddComponent<Platform::ParticleSystem>();
  roots[1]->SetStartColor({1, 1, 1, 0.5f});
  child.SetStartColor({0, 0, 1, 0.25f});

  behaviour.RightColor = {0, 1, 0, 1};
  behaviour.PlayItemFX(true);
  // Red, green and blue come from RightColor and the alpha of 0.5 from the system itself; the
  // child likewise keeps its 0.25.
  EXPECT_EQ(roots[1]->startColor(), glm::vec4(0, 1, 0, 0.5f));
  EXPECT_EQ(child.startColor(), glm::vec4(0, 1, 0, 0.25f));
  EXPECT_TRUE(roots[1]->isPlaying());
  EXPECT_TRUE(child.isPlaying());
  EXPECT_FALSE(roots[0]->isPlaying());

  behaviour.WrongColor = {1, 0, 0, 1};
  behaviour.PlayDoorFX(false);
  EXPECT_EQ(roots[0]->startColor(), glm::vec4(1, 0, 0, 1));
  roots[3]->SetStartColor({0.2f, 0.3f, 0.4f, 1});
  behaviour.PlayWaterFX();  // untinted
  EXPECT_EQ(roots[3]->startColor(), glm::vec4(0.2f, 0.3f, 0.4f, 1));
  EXPECT_TRUE(roots[3]->isPlaying());

  // With two effects left, the stage effect's index lies past the end, and the lookup throws
  // instead of reading beyond the list.
  behaviour.FXs.resize(2);
  EXPECT_THROW(behaviour.PlayLevelFX(true), std::out_of_range);
}

TEST_F(FXBehaviourTest, FixRotationKeepsOnlyTheTurnAboutTheVertical) {
  GameObject& parent = Make("Tilted");
  // The child inherits both turns, 40 degrees about x and 90 about y. After one frame its world
  // rotation keeps only the 90, so the parent's tilt has been cancelled.
  parent.transform().SetRotation(EulerToQuat({40, 90, 0}));
  GameObject& fixed = Make("Fixed", &parent);
  fixed.AddComponent<FixRotation>();
  Frames(1);
  EXPECT_TRUE(Testing::Near(fixed.transform().rotation(), EulerToQuat({0, 90, 0})));
}

}  // namespace
}  // namespace Quorvel::Behaviour
