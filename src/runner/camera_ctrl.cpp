#include "runner/camera_ctrl.h"

#include <algorithm>

#include "core/message/message_manager.h"
#include "flow/enums.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "flow/play_state_manager.h"
#include "platform/kernel/engine.h"
#include "platform/kernel/screen.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"
#include "runner/play_controller.h"
#include "runner/swim_view.h"
#include "world/scene_behaviour.h"
#include "world/scene_manager.h"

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

void CameraCtrl::OnStart() {
  if (const auto* levels = Manager::LevelManager::LiveInstance())
    ReserveFraming(*levels, levels->curLevel());
}

void CameraCtrl::ReserveFraming(const Manager::LevelManager& levels, int level) {
  // Room to frame the level's whole swim row (eight corners a board, eight points for the
  // runner), so the finale's shot never grows the list in play.
  if (const GameObject* l = levels.TemplateOf(level))
    if (const Transform* row = l->transform().Find("SwimGO/SwimMul"))
      framed_.reserve(
          std::max(framed_.capacity(), 8 * static_cast<std::size_t>(row->childCount())));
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
  // The level about to be laid out, while the lay-out allocates anyway: this one or the next,
  // whether or not the level manager has counted on already.
  if (const auto* levels = Manager::LevelManager::LiveInstance()) {
    ReserveFraming(*levels, levels->curLevel());
    ReserveFraming(*levels, Manager::LevelManager::NextLevel(levels->curLevel()));
  }
  Transform* parent = transform().parent();
  transform().SetParent(parent ? parent->parent() : nullptr, true);
  glm::vec3 local = transform().localPosition();
  local.x = 0;
  transform().SetLocalPosition(local);
}

void CameraCtrl::OnUpdate() {
  Transform* camera = _cameraTrans.get();
  if (!camera) return;
  const bool wasFraming = swimShotSteps_ > 0;
  if (FrameSwimFinale(*camera)) return;
  camera->SetPositionAndRotation(transform().position(), transform().rotation());
  // The camera follows the rig's jumps too (a run set back to its start), so no frame shows
  // it sliding across the level; so does its step back from the swim finale's shot.
  if (transform().jumps() != rigJumps_ || wasFraming) camera->MarkJumped();
  rigJumps_ = transform().jumps();
}

bool CameraCtrl::FrameSwimFinale(Transform& camera) {
  const PlayState state = Manager::PlayStateManager::Instance().curState();
  Transform* runner = player.get();
  const bool finale = Manager::GameManager::Instance().way == Enum::Way::Swim &&
                      (state == PlayState::Swim || state == PlayState::Success) && runner &&
                      transform().parent() == runner;
  const Behaviour::SceneBehaviour* level =
      finale ? Manager::SceneManager::Instance().sceneBehaviour.get() : nullptr;
  const GameObject* finish = level ? level->SwimGO.get() : nullptr;
  const Transform* row = finish ? finish->transform().Find("SwimMul") : nullptr;
  const auto* controller = runner ? runner->gameObject().GetComponent<PlayController>() : nullptr;
  const auto* lens = camera.gameObject().GetComponent<Platform::Camera>();
  // The dive down from the path is seen from the rig; the shot starts where the swim does.
  if (!row || row->childCount() < 2 || !controller || !lens || !controller->isSwimPoint) {
    swimShotSteps_ = 0;
    return false;
  }
  // The runner and every board from the first to the farthest it can reach: wherever the
  // press takes it, the board it lands on is among them.
  const int boards = row->childCount() - 1;
  const int reach = std::clamp((std::abs(controller->Progress) + 19) / 20, 1, boards);
  framed_.clear();
  glm::vec3 rowCentre(0.0f);
  for (int i = 1; i <= reach; ++i) {
    const Transform& board = row->GetChild(i);
    for (int corner = 0; corner < 8; ++corner)
      framed_.push_back(board.TransformPoint(glm::vec3(
          corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f)));
    rowCentre += board.position();
  }
  rowCentre /= static_cast<float>(reach);
  const glm::vec3 at = runner->position();
  for (const float dy : {-0.9f, 0.9f})
    for (const float dx : {-0.6f, 0.6f})
      for (const float dz : {-0.6f, 0.6f}) framed_.push_back(at + glm::vec3(dx, dy, dz));

  const glm::vec3 along = controller->forword == "x" ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, -1);
  // The way the boards' faces look: a label faces along its -z; without one, towards the runner.
  glm::vec3 side = at - rowCentre;
  if (const Transform* label = row->GetChild(1).Find("Label"))
    side = label->rotation() * glm::vec3(0, 0, -1);
  side.y = 0;
  side -= along * glm::dot(side, along);
  side = glm::length(side) > 1e-3f ? glm::normalize(side) : glm::vec3(along.z, 0, -along.x);

  const Platform::Screen* screen = Platform::Engine::Current().Find<Platform::Screen>();
  const float aspect = screen && screen->height() > 0 ? screen->aspect() : 9.0f / 16.0f;
  const CameraPose shot = SwimView::Frame(framed_, along, side, lens->fieldOfView, aspect);
  // Eased in from the rig, so the launch does not cut.
  swimShotSteps_ = std::min(swimShotSteps_ + 1, kSwimShotSteps);
  float t = static_cast<float>(swimShotSteps_) / kSwimShotSteps;
  t = t * t * (3 - 2 * t);
  camera.SetPositionAndRotation(glm::mix(transform().position(), shot.position, t),
                                glm::slerp(transform().rotation(), shot.rotation, t));
  return true;
}

void CameraCtrl::OnTriggerEnter(Platform::Collider& other) {
  if (Manager::PlayStateManager::Instance().curState() != PlayState::Swim) return;
  if (!other.gameObject().CompareTag("Water")) return;
  if (GameObject* look = PostProcessing.get()) look->SetActive(true);
}

}  // namespace Quorvel::Behaviour
