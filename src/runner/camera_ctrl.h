#pragma once
// CameraCtrl: the camera rig. The main camera copies the rig's world pose every frame; the rig
// eases between three authored viewpoints as the run changes state, rides under the path
// follower during the walk and under the runner through the finale, and switches the
// underwater look on when it enters the water in the swim finale. Through the swim finale the
// camera leaves the rig for a shot of the board row (runner/swim_view.h).

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "core/message/msg.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Manager {
class LevelManager;
}

namespace Quorvel::Behaviour {

class CameraCtrl final : public Platform::Component {
  QUORVEL_COMPONENT(CameraCtrl)

 public:
  static constexpr float kMoveSeconds = 0.2f;
  // Steps over which the camera eases from the rig into the swim finale's shot.
  static constexpr int kSwimShotSteps = 45;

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
  void OnStart() override;
  void OnUpdate() override;

 private:
  // Places the camera for the swim finale; false outside it (the camera then copies the rig).
  bool FrameSwimFinale(Platform::Transform& camera);
  // Room in framed_ for the swim row of the template `level` is played on.
  void ReserveFraming(const Manager::LevelManager& levels, int level);

  std::uint32_t rigJumps_ = 0;     // the rig's jump count when the camera last copied it
  std::vector<glm::vec3> framed_;  // kept between steps: framing allocates nothing
  int swimShotSteps_ = 0;          // steps of the swim finale's shot so far; 0: not framing
};

}  // namespace Quorvel::Behaviour
