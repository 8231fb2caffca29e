/*
 * Keeps the current level number and finds the prefab it is played on. Creation reads the number
 * from the store, checks that the level files exist and then starts listening for NextLevel, which
 * leads to Completed. Template lookups go from level number to index to asset store, and hold no
 * state here.
 */
#include "flow/level_manager.h"

#include <stdexcept>

#include "core/message/message_manager.h"
#include "core/saturating.h"
#include "core/save_extend.h"
#include "flow/config.h"
#include "flow/play_state_manager.h"
#include "platform/assets/asset_store.h"
#include "platform/kernel/engine.h"
#include "world/object_pool.h"
#include "world/scene_manager.h"

namespace Quorvel::Manager {

using Util::Tools::SaveExtend;

int LevelManager::ValidLevel(int stored) { return stored < 1 ? 1 : stored; }

int LevelManager::NextLevel(int level) { return Util::SaturatingAdd(level, 1); }

const Platform::GameObject* LevelManager::Template(std::size_t index) const {
  // The index is unsigned, so a negative one cast by a caller turns huge and is caught here as
  // well. With an empty Levels this throws for any index.
  if (index >= Levels.size())
    throw std::out_of_range("LevelManager: no level template " + std::to_string(index) + " of " +
                            std::to_string(Levels.size()));
  return Platform::Engine::Current().assets().LoadPrefab(Levels[index]);
}

const Platform::GameObject* LevelManager::TemplateOf(int level) const {
  return Template(static_cast<std::size_t>(
      SceneManager::TemplateIndex(level, static_cast<int>(Levels.size()))));
}

void LevelManager::OnCreate() {
  MonoSingleton::OnCreate();
  if (!IsInstance()) return;
  // The game never stores less than 1; anything else is a damaged store.
  curLevel_ = ValidLevel(SaveExtend::Get<int>(Data::Config::QRVLevel, 1));
  // The levels are read when played; a missing file is still found at the start.
  Platform::AssetStore& assets = Platform::Engine::Current().assets();
  // Checks existence without loading. It comes before the registration below, so a missing prefab
  // throws before this object listens for anything.
  for (const std::string& level : Levels)
    if (!assets.Exists(level))
      throw Platform::MissingReferenceError("LevelManager: no level prefab '" + level + "'");
  Message::MessageManager::Instance().RegisterListener(
      static_cast<int>(Enum::MessageType::NextLevel),
      Message::MsgDeletege(this, &LevelManager::Completed));
}

void LevelManager::Completed(const Message::Msg&) {
  // The number is raised and saved before the scene is rebuilt, so a failure while rebuilding does
  // not lose the level that was won.
  curLevel_ = NextLevel(curLevel_);
  SaveExtend::Save<int>(curLevel_, Data::Config::QRVLevel);
  SceneManager::Instance().InitScene();
  ObjectPool::Instance().DestoryAll();
  // Without a delay the state is Wait as soon as this returns.
  PlayStateManager::Instance().Switch(Enum::PlayState::Wait);
}

}  // namespace Quorvel::Manager
