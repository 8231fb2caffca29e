#pragma once
// DoorBehaviour: the finish door. It opens (animation parameter "Open") the first time the
// run is judged a pass in its level instance (message 7 AfterEnd), then stops listening.

#include "core/message/msg.h"
#include "core/message/msg_deletege.h"
#include "platform/anim/animator.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Behaviour {

class DoorBehaviour final : public Platform::Component {
  QUORVEL_COMPONENT(DoorBehaviour)

 public:
  Platform::Ref<Platform::Animator> animator;

  void AfterEnd(const Message::Msg& msg);

 protected:
  void OnCreate() override;

 private:
  Message::MsgDeletege listener_;
};

}  // namespace Quorvel::Behaviour
