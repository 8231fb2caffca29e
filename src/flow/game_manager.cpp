/*
 * Connects bus messages to the run's state, the scene and the windows. A choice sets way, which
 * the verdict at the end and the rebuild on a retry both read later. The lifecycle methods do
 * their own work only in the singleton instance, so a duplicate neither listens nor runs the
 * scheduler a second time in a frame.
 */
#include "flow/game_manager.h"

#include "core/coroutine/coroutine_manager.h"
#include "core/message/message_manager.h"
#include "core/save_extend.h"
#include "flow/play_state_manager.h"
#include "flow/vibrator_manager.h"
#include "platform/analytics/analytics.h"
#include "ui/ui_data_manager.h"
#include "world/environment_manager.h"
#include "world/scene_manager.h"

namespace Quorvel::Manager {

using Enum::MessageType;
using Enum::PlayState;
using Enum::Way;
using Message::MessageManager;
using Message::MsgDeletege;

void GameManager::OnCreate() {
  MonoSingleton::OnCreate();
  if (!IsInstance()) return;  // a duplicate starts nothing
  UIDataManager::Instance().Awake();
  MessageManager& bus = MessageManager::Instance();
  bus.RegisterListener(MessageType::ReachEnd, MsgDeletege(this, &GameManager::ReachEnd));
  bus.RegisterListener(MessageType::ReTry, MsgDeletege(this, &GameManager::ReTry));
  bus.RegisterListener(MessageType::ChooseWay, MsgDeletege(this, &GameManager::ChooseWay));
  way = Data::Config::DefaultWay();
}

void GameManager::OnStart() {
  if (!IsInstance()) return;
  Platform::Engine::Current().Get<Platform::Analytics>().Initialise();
}

void GameManager::OnUpdate() {
  if (!IsInstance()) return;  // one pass per frame, however many copies were placed
  Coroutine::CoroutineManager::Instance().UpdateCoroutine();
}

void GameManager::OnDestroy() {
  // The windows' objects go with this engine's scene; an engine started later in the same
  // process builds its own.
  if (IsInstance()) UIDataManager::Instance().ForgetAll();
  MonoSingleton::OnDestroy();
}

void GameManager::GameStart() {
  // The state changes before the message goes out, so a listener that polls curState() already
  // sees Walk.
  PlayStateManager::Instance().Switch(PlayState::Walk);
  MessageManager::Instance().SendMsg(PlayState::Walk);
}

void GameManager::HapticVibrator(HapticKind type) {
  // The fallback of 1 means that haptics are on until the switch has been stored.
  if (Util::Tools::SaveExtend::Get<int>(VibratorManager::kEnableKey, 1) == 1)
    VibratorManager::Trigger(type);
}

void GameManager::ChooseWay(const Message::Msg& msg) {
  // Only the sign matters: a negative value chooses Swim, while zero and above choose Fly. The way
  // is set before the items and the environment are built from it.
  way = msg.Data().As<int>() < 0 ? Way::Swim : Way::Fly;
  SceneManager::Instance().BuildItem(way);
  EnvironmentManager::Instance().SetEnvironment(way);
  HapticVibrator(HapticKind::MediumImpact);
}

void GameManager::ReachEnd(const Message::Msg& msg) {
  const int g = msg.Data().As<int>();
  // The growth must have the sign of the chosen way: 3 passes on Fly and fails on Swim, and 0
  // fails on both.
  if ((g >= 1 && way == Way::Fly) || (g <= -1 && way == Way::Swim)) {
    MessageManager::Instance().SendMsg(MessageType::AfterEnd, g);
    return;
  }
  PlayStateManager::Instance().Switch(PlayState::Fail);
  MessageManager::Instance().SendMsg(PlayState::Fail);
}

void GameManager::ReTry(const Message::Msg&) {
  // No message is sent for Wait here; the items are laid out again for the way already chosen.
  PlayStateManager::Instance().Switch(PlayState::Wait);
  SceneManager::Instance().BuildItem(way);
}

}  // namespace Quorvel::Manager
