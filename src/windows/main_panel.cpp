/*
 * Offers the tap that starts a run, then hides until a ReTry or NextLevel message brings it back
 * with a freshly read level number.
 */
#include "windows/main_panel.h"

#include <string>

#include "core/extend.h"
#include "core/message/message_manager.h"
#include "core/save_extend.h"
#include "flow/config.h"
#include "flow/enums.h"
#include "flow/game_manager.h"

namespace Quorvel::UIFramework {

using Enum::MessageType;
using Message::MessageManager;

void MainPanel::Awake() {
  UIComponent::Awake();
  Mask = &Child<Platform::Button>("Mask");
  LevelText = &Child<Platform::Text>("LevelText");
  Tip = &Child<Platform::Text>("Tip");

  MessageManager& bus = MessageManager::Instance();
  // One delegate serves both messages, as either one returns the player to the start window.
  const Message::MsgDeletege reTry = Listener(&MainPanel::ReTry);
  bus.RegisterListener(MessageType::ReTry, reTry);
  bus.RegisterListener(MessageType::NextLevel, reTry);

  OnClick(*Mask, &MainPanel::Tap);
  ShowLevel();
  Util::Tools::Extend::TextBreath(*Tip);
}

// Reads the saved level on each showing, since it can change between runs; with nothing saved it
// shows level 1.
void MainPanel::ShowLevel() {
  LevelText->SetText("Level " +
                     std::to_string(Util::Tools::SaveExtend::Get<int>(Data::Config::QRVLevel, 1)));
}

void MainPanel::Tap() {
  // The run starts (and its listeners show the in-run windows) before this one goes.
  Manager::GameManager::Instance().GameStart();
  Hide(0);
}

void MainPanel::ReTry(const Message::Msg&) {
  Show(0);
  ShowLevel();
}

}  // namespace Quorvel::UIFramework
