#pragma once
// GameManager: the run's referee. For now it holds the way of the current run, which the
// pickups, gates and run controller read: the default way from creation, then the way chosen
// at the way-choosing gate.

#include "core/mono_singleton.h"
#include "flow/config.h"
#include "flow/enums.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Manager {

class GameManager final : public MonoSingleton<GameManager> {
  QUORVEL_COMPONENT(GameManager)

 public:
  Enum::Way way = Data::Config::DefaultWay();

 protected:
  void OnCreate() override;
};

}  // namespace Quorvel::Manager
