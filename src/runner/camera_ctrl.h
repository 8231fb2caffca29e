#pragma once
// CameraCtrl: the camera rig. The main camera copies the rig's world pose every frame; the rig
// eases between three authored viewpoints as the run changes state, rides under the path
// follower during the walk and under the runner through the finale, and switches the
// underwater look on when it enters the water in the swim finale.

#include <cstdint>

#include "core/message/msg.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Behaviour {

class CameraCtrl final : public Platform::Component {
  QUORVEL_COMPONENT(CameraCtrl)

 public:
  static constexpr float kMoveSeconds = 0.2f;

  Platform::Ref<Platform::Transform> _cameraTrans;
  Platform::Ref<Platform::Transform> player;
  Platform::Ref<Platform::GameObject> PostProcessing;
  Platform::Ref<Platform::Transform> IdlePoint;
  Platform::Ref<Platform::Transform> WalkPoint;
  Platform::Ref<Platform::Transform> FlyPoint;

  // Eases the rig's local pose to the point's local pose.
  void Move(const Platform::Transform& point);

  void Walk(const Message::Msg& msg);
  void Idle(const Message::Msg& msg);
  void EndWait(const Message::Msg& msg);
  void ClosePostProcessing(const Message::Msg& msg);

  void OnTriggerEnter(Platform::Collider& other) override;

  void Fields(Platform::FieldVisitor& v) override {
    v("IdlePoint", IdlePoint);
    v("WalkPoint", WalkPoint);
    v("FlyPoint", FlyPoint);
  }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  std::uint32_t rigJumps_ = 0;  // the rig's jump count when the camera last copied it
};

}  // namespace Quorvel::Behaviour
