#include "windows/result_panels.h"

#include "core/message/message_manager.h"
#include "flow/enums.h"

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
