#include "flow/game_manager.h"

namespace Quorvel::Manager {

void GameManager::OnCreate() {
  MonoSingleton::OnCreate();
  if (!IsInstance()) return;
  way = Data::Config::DefaultWay();
}

}  // namespace Quorvel::Manager
