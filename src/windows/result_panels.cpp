#include "windows/result_panels.h"

#include "core/message/message_manager.h"
#include "flow/enums.h"
#include "platform/store/key_value_store.h"

namespace Quorvel::UIFramework {

using Enum::MessageType;
using Enum::PlayState;
using Message::MessageManager;

void SuccessPanel::Awake() {
  UIComponent::Awake();
  Hide(0);
  Next = &Child<Platform::Button>("Next");
  MessageManager::Instance().RegisterListener(PlayState::Success, Listener(&SuccessPanel::Success));
  OnClick(*Next, &SuccessPanel::OnNext);
}

void SuccessPanel::Success(const Message::Msg&) { Show(kShowDelay); }

void SuccessPanel::OnNext() {
  Hide(0);
  // The new level and the coins it banks reach the file together: a kill between two saves
  // would move the player on without the coins.
  Platform::KeyValueStore::Batch save(Platform::KeyValueStore::Shared());
  // The level moves on first, so the coins arrive outside the walk and are banked.
  MessageManager::Instance().SendMsg(MessageType::NextLevel);
  MessageManager::Instance().SendMsg(MessageType::GetCoin);
}

void FailPanel::Awake() {
  UIComponent::Awake();
  Hide(0);
  Retry = &Child<Platform::Button>("Retry");
  MessageManager::Instance().RegisterListener(PlayState::Fail, Listener(&FailPanel::Fail));
  OnClick(*Retry, &FailPanel::OnRetry);
}

void FailPanel::Fail(const Message::Msg&) { Show(kShowDelay); }

void FailPanel::OnRetry() {
  Hide(0);
  MessageManager::Instance().SendMsg(MessageType::ReTry);
}

}  // namespace Quorvel::UIFramework
