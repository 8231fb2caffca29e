#include "runner/camera_ctrl.h"

#include "core/message/message_manager.h"
#include "flow/enums.h"
#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"

namespace Quorvel::Behaviour {

using Enum::PlayState;
using Message::MessageManager;
using Message::Msg;
using Message::MsgDeletege;
using Platform::GameObject;
using Platform::Transform;

namespace {

Transform* TransformWithTag(const Platform::Scene& scene, std::string_view tag) {
  GameObject* go = scene.FindWithTag(tag);
  return go ? &go->transform() : nullptr;
}

}  // namespace

void CameraCtrl::OnCreate() {
  const Platform::Scene& scene = gameObject().scene();
  _cameraTrans = TransformWithTag(scene, "MainCamera");
  player = TransformWithTag(scene, "Player");
  PostProcessing = scene.FindWithTag("PostProcessing");

  MessageManager& bus = MessageManager::Instance();
  bus.RegisterListener(PlayState::Walk, MsgDeletege(this, &CameraCtrl::Walk));
  bus.RegisterListener(PlayState::Fail, MsgDeletege(this, &CameraCtrl::Idle));
  bus.RegisterListener(PlayState::EndWait, MsgDeletege(this, &CameraCtrl::EndWait));
  bus.RegisterListener(Enum::MessageType::AfterEnd, MsgDeletege(this, &CameraCtrl::Idle));
  bus.RegisterListener(Enum::MessageType::NextLevel,
                       MsgDeletege(this, &CameraCtrl::ClosePostProcessing));

  if (GameObject* look = PostProcessing.get()) look->SetActive(false);
  // The camera joins the runner at the finish: room for it among the runner's children now.
  if (Transform* runner = player.get())
    runner->ReserveChildren(static_cast<std::size_t>(runner->childCount()) + 1);
  const Transform& idle = IdlePoint.Require();
  transform().SetPositionAndRotation(idle.position(), idle.rotation());
}

void CameraCtrl::Move(const Transform& point) {
  Platform::Tweens::LocalMove(transform(), point.localPosition(), kMoveSeconds);
  Platform::Tweens::LocalRotate(transform(), point.localRotation(), kMoveSeconds);
}

void CameraCtrl::Walk(const Msg&) { Move(WalkPoint.Require()); }

void CameraCtrl::Idle(const Msg&) { Move(IdlePoint.Require()); }

void CameraCtrl::EndWait(const Msg& msg) {
  const bool firstPress = msg.Data().As<bool>();
  if (Manager::GameManager::Instance().way == Enum::Way::Fly)
    Move(firstPress ? IdlePoint.Require() : FlyPoint.Require());
  transform().SetParent(&player.Require(), true);
}

void CameraCtrl::ClosePostProcessing(const Msg&) {
  if (GameObject* look = PostProcessing.get()) look->SetActive(false);
  Transform* parent = transform().parent();
  transform().SetParent(parent ? parent->parent() : nullptr, true);
  glm::vec3 local = transform().localPosition();
  local.x = 0;
  transform().SetLocalPosition(local);
}

void CameraCtrl::OnUpdate() {
  Transform* camera = _cameraTrans.get();
  if (!camera) return;
  camera->SetPositionAndRotation(transform().position(), transform().rotation());
  // The camera follows the rig's jumps too (a run set back to its start), so no frame shows
  // it sliding across the level.
  if (transform().jumps() != rigJumps_) camera->MarkJumped();
  rigJumps_ = transform().jumps();
}

void CameraCtrl::OnTriggerEnter(Platform::Collider& other) {
  if (Manager::PlayStateManager::Instance().curState() != PlayState::Swim) return;
  if (!other.gameObject().CompareTag("Water")) return;
  if (GameObject* look = PostProcessing.get()) look->SetActive(true);
}

}  // namespace Quorvel::Behaviour
