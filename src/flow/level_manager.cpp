#include "flow/level_manager.h"

#include "core/message/message_manager.h"
#include "core/saturating.h"
#include "core/save_extend.h"
#include "flow/config.h"
#include "flow/play_state_manager.h"
#include "world/object_pool.h"
#include "world/scene_manager.h"

namespace Quorvel::Manager {

using Util::Tools::SaveExtend;

int LevelManager::ValidLevel(int stored) { return stored < 1 ? 1 : stored; }

int LevelManager::NextLevel(int level) { return Util::SaturatingAdd(level, 1); }

void LevelManager::OnCreate() {
  MonoSingleton::OnCreate();
  if (!IsInstance()) return;
  // The game never stores less than 1; anything else is a damaged store.
  curLevel_ = ValidLevel(SaveExtend::Get<int>(Data::Config::QRVLevel, 1));
  Message::MessageManager::Instance().RegisterListener(
      static_cast<int>(Enum::MessageType::NextLevel),
      Message::MsgDeletege(this, &LevelManager::Completed));
}

void LevelManager::Completed(const Message::Msg&) {
  curLevel_ = NextLevel(curLevel_);
  SaveExtend::Save<int>(curLevel_, Data::Config::QRVLevel);
  SceneManager::Instance().InitScene();
  ObjectPool::Instance().DestoryAll();
  PlayStateManager::Instance().Switch(Enum::PlayState::Wait);
}

}  // namespace Quorvel::Manager
