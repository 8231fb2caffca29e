#pragma once
// GameManager: the run's referee and the game's heartbeat. Its creation starts the window
// system and then listens for the way-choosing gate (1), the judge position (6) and the retry
// button (10), after the windows, so on a shared code the windows hear it first. Every frame
// it runs the one pass of the game's scheduler. Its end (the engine's) takes the windows with it.
// It starts runs for the start window, holds the way of the current run and is the game's way to
// haptics.

#include "core/message/msg.h"
#include "core/mono_singleton.h"
#include "flow/config.h"
#include "flow/enums.h"
#include "flow/haptic_kind.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Manager {

class GameManager final : public MonoSingleton<GameManager> {
  QUORVEL_COMPONENT(GameManager)

 public:
  // The default way from creation, then the way chosen at the way-choosing gate; neither a
  // retry nor the next level resets it.
  Enum::Way way = Data::Config::DefaultWay();

  // The start window was tapped: state Walk, then message 102.
  void GameStart();
  // One pulse when the stored switch "VibratorEnable" reads 1.
  void HapticVibrator(HapticKind type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void ChooseWay(const Message::Msg& msg);
  void ReachEnd(const Message::Msg& msg);
  void ReTry(const Message::Msg& msg);
};

}  // namespace Quorvel::Manager
