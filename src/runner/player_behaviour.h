#pragma once
// PlayerBehaviour: the runner's growth value and stage. Pickups and gates report their points
// on the bus; this adds them (clamped to ±200), gives feedback, works out the stage and tells
// the body, the animations, the scene and the road about stage changes, and reports the growth
// value once the runner reaches the judge position. It also relays the finale's animation
// messages, plays the water splash in the swim finale and resets the runner on a restart.

#include <vector>

#include "core/message/msg.h"
#include "platform/path/path_follower.h"
#include "platform/scene/component_registry.h"
#include "runner/animation_controller.h"
#include "runner/fx_behaviour.h"
#include "runner/level_behaviour.h"

namespace Quorvel::Behaviour {

class PlayerBehaviour final : public Platform::Component {
  QUORVEL_COMPONENT(PlayerBehaviour)

 public:
  // A gate's points; every other value is a pickup's.
  static constexpr int kGatePoints = 10;

  Platform::Ref<Platform::PathFollower> splineController;
  Platform::Ref<FXBehaviour> fxBehaviour;
  std::vector<Platform::Ref<AnimationController>> animationControllers;
  Platform::Ref<LevelBehaviour> levelBehaviour;
  int Progress = 0;
  int level = 0;
  int lastLevel = 0;
  // `continue` in the game's vocabulary: the judge position was passed with a valid shape.
  bool continue_ = false;

  void GetItem(const Message::Msg& msg);
  void ChooseWay(const Message::Msg& msg);
  void AfterEnd(const Message::Msg& msg);
  void ReTry(const Message::Msg& msg);
  void AnimationFly(const Message::Msg& msg);
  void AnimationSwim(const Message::Msg& msg);
  void AnimationCha(const Message::Msg& msg);

  // The growth step of one pickup or gate worth `a` points.
  void AddPoints(int a);

  void OnTriggerEnter(Platform::Collider& other) override;
  void OnDrawGizmos(Platform::Gizmos& gizmos) override;

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  AnimationController& FirstController() const;
  Platform::PathFollower& Follower() const { return splineController.Require(); }
};

}  // namespace Quorvel::Behaviour
