#include "world/door_behaviour.h"

#include "core/message/message_manager.h"
#include "flow/enums.h"

namespace Quorvel::Behaviour {

using Message::MessageManager;
using Message::MsgDeletege;

namespace {
constexpr int kAfterEnd = static_cast<int>(Enum::MessageType::AfterEnd);
}

void DoorBehaviour::OnCreate() {
  animator = gameObject().GetComponent<Platform::Animator>();
  // Kept, so that taking it out again in play makes no second one.
  listener_ = MsgDeletege(this, &DoorBehaviour::AfterEnd);
  MessageManager::Instance().RegisterListener(kAfterEnd, listener_);
}

void DoorBehaviour::AfterEnd(const Message::Msg&) {
  animator.Require().SetBool("Open", true);
  // Once per level instance: the door stays open until the level goes.
  MessageManager::Instance().RemoveListener(kAfterEnd, listener_);
}

}  // namespace Quorvel::Behaviour
