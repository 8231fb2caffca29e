/*
 * Turns point messages from the bus into the runner's growth value and stage. Creation looks up
 * the components it works with and registers the handlers, so it has to run before the first
 * message. Points go through AddPoints, which updates Progress, then level, and passes the changes
 * on to effects, animations, scene and path follower. During the walk the per-frame step restarts
 * a runner halted by a wrong gate and, from the judge position on, reports Progress until AfterEnd
 * sets continue_.
 */
#include "runner/player_behaviour.h"

#include <cstdlib>

#include "core/message/message_manager.h"
#include "flow/config.h"
#include "flow/enums.h"
#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/physics/collider.h"
#include "platform/scene/gizmos.h"
#include "runner/slide_controller.h"
#include "world/environment_manager.h"
#include "world/scene_manager.h"

namespace Quorvel::Behaviour {

using Data::Config;
using Enum::MessageType;
using Enum::Way;
using Message::MessageManager;
using Message::Msg;
using Message::MsgDeletege;
using Platform::MissingReferenceError;
using Platform::Transform;

void PlayerBehaviour::OnCreate() {
  // The follower sits on the parent, so the path moves the parent while the runner's own local
  // position stays free for the sideways steering.
  Transform* carrier = transform().parent();
  splineController =
      carrier ? carrier->gameObject().GetComponent<Platform::PathFollower>() : nullptr;
  if (auto* slide = gameObject().GetComponent<SlideController>())
    slide->_render(&transform().GetChild(1));
  Transform* fx = transform().Find("FX");
  fxBehaviour = fx ? fx->gameObject().GetComponent<FXBehaviour>() : nullptr;
  animationControllers.clear();
  for (AnimationController* c : gameObject().GetComponentsInChildren<AnimationController>())
    animationControllers.emplace_back(c);
  levelBehaviour = gameObject().GetComponentInChildren<LevelBehaviour>();

  MessageManager& bus = MessageManager::Instance();
  bus.RegisterListener(MessageType::AfterEnd, MsgDeletege(this, &PlayerBehaviour::AfterEnd));
  bus.RegisterListener(MessageType::ReTry, MsgDeletege(this, &PlayerBehaviour::ReTry));
  // A new level needs the same reset as a retry, so both messages share one handler.
  bus.RegisterListener(MessageType::NextLevel, MsgDeletege(this, &PlayerBehaviour::ReTry));
  bus.RegisterListener(MessageType::GetItem, MsgDeletege(this, &PlayerBehaviour::GetItem));
  bus.RegisterListener(MessageType::ChooseWay, MsgDeletege(this, &PlayerBehaviour::ChooseWay));
  bus.RegisterListener(Enum::AniamtionMsg::AnimationFly,
                       MsgDeletege(this, &PlayerBehaviour::AnimationFly));
  bus.RegisterListener(Enum::AniamtionMsg::AnimationSwim,
                       MsgDeletege(this, &PlayerBehaviour::AnimationSwim));
  bus.RegisterListener(Enum::AniamtionMsg::AnimationCha,
                       MsgDeletege(this, &PlayerBehaviour::AnimationCha));
}

AnimationController& PlayerBehaviour::FirstController() const {
  if (!animationControllers.empty())
    if (AnimationController* c = animationControllers.front().get()) return *c;
  throw MissingReferenceError("PlayerBehaviour on '" + gameObject().name() +
                              "' has no AnimationController");
}

void PlayerBehaviour::GetItem(const Msg& msg) { AddPoints(msg.Data().As<int>()); }

void PlayerBehaviour::AddPoints(int a) {
  Manager::GameManager& game = Manager::GameManager::Instance();
  const Way way = game.way;
  // Widened so that no payload can overflow the sum before the clamp.
  long long sum = static_cast<long long>(Progress) + a;
  game.HapticVibrator(HapticKind::LightImpact);
  if (std::llabs(sum) >= Config::TotalProgress)
    sum = sum > 0 ? Config::TotalProgress : -Config::TotalProgress;
  // Stored before any feedback, because the stage below and listeners that run later read the new
  // value.
  Progress = static_cast<int>(sum);

  FXBehaviour& fx = fxBehaviour.Require();
  // Only the value tells a gate from a pickup, so a pickup worth 10 or -10 would be treated as a
  // gate.
  const bool gate = a == kGatePoints || a == -kGatePoints;
  if (a == 0) {
    fx.PlayItemFX(false);
  } else if ((a > 0 && way == Way::Fly) || (a < 0 && way == Way::Swim)) {
    if (gate)
      fx.PlayDoorFX(true);
    else
      fx.PlayItemFX(true);
  } else if (gate) {
    for (const auto& c : animationControllers)
      if (AnimationController* controller = c.get()) controller->WrongDoor();
    fx.PlayDoorFX(false);
    // Halts the walk at a wrong gate; OnUpdate takes a speed of exactly 0 as the sign that it has
    // to restart the runner.
    Follower().speed = 0;
  } else {
    fx.PlayItemFX(false);
  }

  // Integer division rounds towards zero, so stage 0 is twice as wide as the others: with a
  // ProgressSpace of S, values from -(S-1) to S-1 all give 0, S gives 1 and -S gives -1.
  level = Progress / Config::ProgressSpace;
  if (level != lastLevel) {
    // Progress in the right direction means up for Fly and down otherwise: 1 to 2 is right for
    // Fly, -1 to -2 is right for Swim.
    const bool right = way == Way::Fly ? level > lastLevel : level < lastLevel;
    fx.PlayLevelFX(right);
    lastLevel = level;
    for (const auto& c : animationControllers)
      if (AnimationController* controller = c.get()) controller->LevelChange(level);
    Manager::SceneManager& scenes = Manager::SceneManager::Instance();
    scenes.LevelChange(level);
    // Sits inside the stage-change test, so it runs on entering stage 4 or -4 and not again for
    // each later pickup there. The sign picks the offset radius and the road.
    if (std::abs(level) == 4) {
      Platform::PathFollower& follower = Follower();
      follower.speed = Config::FastSpeed;
      follower.SetOffsetRadius(level == 4 ? Config::FlyOffsetRadius : Config::SwimOffsetRadius);
      scenes.DestoryItem(scenes.MorePoints);
      scenes.DestoryItem(scenes.LessPoints);
      Manager::EnvironmentManager::Instance().SetRode(level == -4);
    }
  }
  // Runs for every pickup, not just on a stage change, since it takes the growth value itself.
  levelBehaviour.Require().Transformation(Progress);
}

void PlayerBehaviour::ChooseWay(const Msg&) { fxBehaviour.Require().PlayDoorFX(true); }

// Setting continue_ ends the ReachEnd reports of OnUpdate. The swim radius stays for stage -4;
// every other stage, 4 included, goes to the walk radius.
void PlayerBehaviour::AfterEnd(const Msg&) {
  continue_ = true;
  Follower().SetOffsetRadius(level == -4 ? Config::SwimOffsetRadius : Config::WalkOffsetRadius);
}

void PlayerBehaviour::ReTry(const Msg&) {
  transform().SetLocalPosition(glm::vec3(0.0f));
  level = 0;
  Progress = 0;
  // Reset together with level; a stale lastLevel would make the first pickup of the new run look
  // like a stage change.
  lastLevel = 0;
  continue_ = false;
  levelBehaviour.Require().Init();
  Manager::EnvironmentManager& environment = Manager::EnvironmentManager::Instance();
  environment.RodeColorLerp(environment.NormalRode);
}

void PlayerBehaviour::AnimationFly(const Msg&) {
  for (const auto& c : animationControllers)
    if (AnimationController* controller = c.get()) controller->Fly();
}

void PlayerBehaviour::AnimationSwim(const Msg&) { FirstController().Swim(); }

void PlayerBehaviour::AnimationCha(const Msg&) { FirstController().Chazi(); }

void PlayerBehaviour::OnUpdate() {
  if (Manager::PlayStateManager::Instance().curState() != Enum::PlayState::Walk) return;
  Platform::PathFollower& follower = Follower();
  const float judge = Manager::SceneManager::Instance().sceneBehaviour.Require().JudgePosition;
  const float at = follower.relativePosition();
  // After a wrong gate the walk resumes once the defeat clip has ended.
  if (at < judge && follower.speed == 0 && FirstController().DefeatEnd)
    follower.speed = Config::WalkSpeed;
  // The game manager answers within the send (AfterEnd sets continue_, or the run fails), so
  // this goes out once per run.
  if (at >= judge && !continue_)
    MessageManager::Instance().SendMsg(static_cast<int>(MessageType::ReachEnd), Progress);
}

void PlayerBehaviour::OnTriggerEnter(Platform::Collider& other) {
  if (Manager::PlayStateManager::Instance().curState() != Enum::PlayState::Swim) return;
  if (!other.gameObject().CompareTag("Water")) return;
  fxBehaviour.Require().FX(FXBehaviour::Water);
}

void PlayerBehaviour::OnDrawGizmos(Platform::Gizmos& gizmos) {
  gizmos.SetColor({0, 1, 0, 1});
  gizmos.DrawWireSphere(transform().position(), 2.5f);
  // The model is the first child of child 1, so both levels are checked before the line is drawn;
  // an incomplete hierarchy gets just the sphere.
  if (transform().childCount() < 2 || transform().GetChild(1).childCount() < 1) return;
  const Transform& model = transform().GetChild(1).GetChild(0);
  gizmos.SetColor({1, 0, 0, 1});
  gizmos.DrawLine(model.position(), model.position() + model.right() * 2.0f);
}

}  // namespace Quorvel::Behaviour
