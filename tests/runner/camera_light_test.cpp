/*
 * Drives the camera rig and the light through the engine's frames and the game's messages and
 * compares the resulting transforms. The camera tests build a follower object with the runner, the
 * rig and three viewpoints as its children, then send messages and step frames to see where the
 * rig goes and which object it hangs on. Messages and the chosen way go through shared manager
 * instances, so the way has to be set before the finish message that depends on it. The light test
 * needs only a follower with a runner below it.
 */
#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/euler.h"
#include "runner/camera_ctrl.h"
#include "runner/light_behaviour.h"
#include "runner_fixture.h"

namespace Quorvel::Behaviour {
namespace {

using Enum::MessageType;
using Enum::PlayState;
using Message::MessageManager;
using Platform::EulerToQuat;
using Platform::GameObject;
using Platform::Transform;

// Rounds to three decimals, 1.23456 to 1.235, so that positions can be compared with == despite
// small floating-point differences.
glm::vec3 Round(const glm::vec3& v) { return glm::round(v * 1000.0f) / 1000.0f; }

class CameraCtrlTest : public Testing::RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    camera = &Make("Main Camera");
    camera->SetTag("MainCamera");
    look = &Make("PostProcessing");
    look->SetTag("PostProcessing");
    follower = &Make("Follower");
    follower->transform().SetPosition({5, 0, 10});
    runner = &Make("Runner", follower);
    runner->SetTag("Player");
    runner->transform().SetLocalPosition({0.7f, 0, 0});
    // With gravity on, the runner would fall during the frames and take along whatever is parented
    // to it.
    runner->AddComponent<Platform::Rigidbody>().useGravity = false;
    idle = &Point("IdlePoint", {0, 6, -8}, {20, 0, 0});
    walk = &Point("WalkPoint", {0, 4, -6}, {15, 0, 0});
    fly = &Point("FlyPoint", {0, 9, -3}, {50, 0, 0});
    // Built inactive and switched on at the end of SetUp, when the viewpoints and the trigger
    // volume are in place. Activating it earlier would let the controller start without them.
    GameObject& rig = MakeDormant("CameraRig", follower);
    ctrl = &rig.AddComponent<CameraCtrl>();
    ctrl->IdlePoint = idle;
    ctrl->WalkPoint = walk;
    ctrl->FlyPoint = fly;
    auto& volume = rig.AddComponent<Platform::SphereCollider>();
    volume.SetTrigger(true);
    volume.SetRadius(0.3f);
    rig.SetActive(true);
  }
  Transform& Point(const char* name, glm::vec3 local, glm::vec3 euler) {
    Transform& t = Make(name, follower).transform();
    t.SetLocalPosition(local);
    t.SetLocalRotation(EulerToQuat(euler));
    return t;
  }
  Transform& Rig() { return ctrl->transform(); }
  GameObject& Volume(const char* name, glm::vec3 at, bool trigger) {
    GameObject& o = Make(name);
    o.transform().SetPosition(at);
    auto& box = o.AddComponent<Platform::BoxCollider>();
    box.SetSize(glm::vec3(10));
    box.SetTrigger(trigger);
    return o;
  }
  // Moves the runner so that the rig riding on it arrives at `target`; one frame.
  void RigTo(const glm::vec3& target) {
    // Works only while the rig is a child of the runner, since it shifts the runner by the
    // distance the rig still has to go. With the rig at height 6 and the target at -40, the runner
    // moves down by 46. The frame afterwards gives physics the chance to notice the contact.
    Transform& t = runner->transform();
    t.SetPosition(t.position() + target - Rig().position());
    Frames(1);
  }
  // The flag tells the start of the finish (false) from the player's press during it (true).
  static void EndWait(bool press) {
    MessageManager::Instance().SendMsg(static_cast<int>(PlayState::EndWait), press);
  }

  GameObject *camera, *look, *follower, *runner;
  Transform *idle, *walk, *fly;
  CameraCtrl* ctrl;
};

TEST_F(CameraCtrlTest, CreationJumpsToIdleHidesTheLookAndTheCameraFollowsTheRig) {
  // The test never assigns player; the controller has to find the runner itself.
  EXPECT_EQ(ctrl->player.get(), &runner->transform());
  EXPECT_FALSE(look->activeSelf());
  // Checked before any frame has run, so the rig must be placed at once and not glide there.
  EXPECT_EQ(Round(Rig().position()), Round(idle->position()));
  Frames(1);
  EXPECT_EQ(Round(camera->transform().position()), Round(Rig().position()));
  EXPECT_TRUE(Testing::Near(camera->transform().rotation(), Rig().rotation()));
}

// A jump of the rig (the run set back to its start) is a jump of the camera, so frames drawn
// between steps show the camera at its new place at once; ordinary following is no jump.
TEST_F(CameraCtrlTest, TheCameraJumpsWhenTheRigJumps) {
  Frames(1);
  // Read after one frame, so that the camera's first placement is not counted against the
  // following.
  const std::uint32_t start = camera->transform().jumps();
  follower->transform().Translate({0, 0, 1});
  Frames(2);
  EXPECT_EQ(camera->transform().jumps(), start);
  follower->transform().SetPosition({5, 0, 90});
  // Marked on the follower, the rig's parent, not on the rig. The camera must still register
  // exactly one jump of its own.
  follower->transform().MarkJumped();
  Frames(1);
  EXPECT_EQ(Round(camera->transform().position()), Round(Rig().position()));
  EXPECT_EQ(camera->transform().jumps(), start + 1);
  Frames(2);
  EXPECT_EQ(camera->transform().jumps(), start + 1) << "once per jump";
}

TEST_F(CameraCtrlTest, ViewpointsFollowTheRunAndTheFlyFinishFollowsTheRunner) {
  // Set before the finish message, because the way decides how the rig behaves there: compare the
  // swim test, where it stays in place.
  Manager::GameManager::Instance().way = Enum::Way::Fly;
  MessageManager::Instance().SendMsg(static_cast<int>(PlayState::Walk));
  // Enough frames for the move to the viewpoint to finish. Local positions can be compared because
  // the rig and the viewpoints have the same parent at this stage.
  Frames(15);
  EXPECT_EQ(Round(Rig().localPosition()), Round(walk->localPosition()));
  MessageManager::Instance().SendMsg(static_cast<int>(MessageType::AfterEnd), 60);
  Frames(15);
  EXPECT_EQ(Round(Rig().localPosition()), Round(idle->localPosition()));

  EndWait(false);
  EXPECT_EQ(Rig().parent(), &runner->transform());
  // The rig now hangs on the runner while the fly point still hangs on the follower. Equal local
  // positions therefore mean the same offset, but measured from the runner.
  Frames(15);
  EXPECT_EQ(Round(Rig().localPosition()), Round(fly->localPosition()));
  // The first press: back to the idle view; re-parenting again keeps the world pose.
  const glm::vec3 before = Rig().position();
  EndWait(true);
  // No frame has run since the message, so any difference would come from the message handling
  // itself.
  EXPECT_EQ(Round(Rig().position()), Round(before));
  Frames(15);
  EXPECT_EQ(Round(Rig().localPosition()), Round(idle->localPosition()));

  MessageManager::Instance().SendMsg(static_cast<int>(MessageType::NextLevel));
  // The next level undoes the finish: the rig is back under the follower and centred sideways.
  EXPECT_EQ(Rig().parent(), &follower->transform());
  EXPECT_EQ(Rig().localPosition().x, 0.0f);
}

TEST_F(CameraCtrlTest, SwimFinishMovesNothingAndOnlyWaterInTheSwimTurnsTheLookOn) {
  Manager::GameManager::Instance().way = Enum::Way::Swim;
  const glm::vec3 before = Rig().position();
  EndWait(false);
  Frames(15);
  EXPECT_EQ(Round(Rig().position()), Round(before));
  // The rig changes parent in the swim finish too, though it does not move. RigTo below depends on
  // this.
  EXPECT_EQ(Rig().parent(), &runner->transform());

  // Through the physics world: the rig's trigger, now riding on the runner's body, meets the
  // level's static volumes.
  GameObject& water = Volume("Water", {0, -40, 0}, true);
  water.SetTag("Water");
  // Solid and without the Water tag. Both boxes are 10 units wide and their centres 40 apart, so
  // the rig's volume of radius 0.3 cannot touch both at once.
  GameObject& rock = Volume("Rock", {0, -80, 0}, false);
  const glm::vec3 away = Rig().position();
  SetState(PlayState::Walk);
  RigTo(water.transform().position());
  EXPECT_FALSE(look->activeSelf());
  // Leaves the water first, so that the later arrival during the swim is a new entry into the
  // trigger.
  RigTo(away);
  SetState(PlayState::Swim);
  RigTo(rock.transform().position());
  EXPECT_FALSE(look->activeSelf());
  RigTo(water.transform().position());
  EXPECT_TRUE(look->activeSelf());
  MessageManager::Instance().SendMsg(static_cast<int>(MessageType::NextLevel));
  EXPECT_FALSE(look->activeSelf());
  SetState(PlayState::Wait);
}

class LightBehaviourTest : public Testing::RunnerTest {};

TEST_F(LightBehaviourTest, TheLightTurnsByTheFollowersChangeOnly) {
  GameObject& follower = Make("Follower");
  Make("Runner", &follower).SetTag("Player");
  GameObject& light = Make("Light");
  const glm::quat start = EulerToQuat({50, -30, 0});
  // Turned before the behaviour is added, so this rotation is the starting point that the
  // follower's turns are added to.
  light.transform().SetRotation(start);
  auto& behaviour = light.AddComponent<LightBehaviour>();
  EXPECT_EQ(behaviour.Follow.get(), &follower.transform());

  const glm::quat stored = light.transform().localRotation();
  Frames(3);  // the follower does not turn: nothing is written
  // Compared exactly, unlike the check below: even writing back a recomputed rotation could change
  // the last digits.
  EXPECT_EQ(light.transform().localRotation(), stored);

  follower.transform().SetRotation(EulerToQuat({0, 25, 0}));
  Frames(1);
  // The follower's yaw goes from 0 to 25 degrees, so the light's goes from -30 to -5 while its
  // pitch of 50 stays.
  EXPECT_TRUE(Testing::Near(light.transform().rotation(), EulerToQuat({50, -5, 0})));
  // Holds the follower's angles in degrees as of the last frame, from which the next change is
  // measured.
  EXPECT_NEAR(behaviour.last.y, 25.0f, 1e-3f);
}

}  // namespace
}  // namespace Quorvel::Behaviour
