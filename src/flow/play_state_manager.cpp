/*
 * Holds the run state and changes it at once or through a delayed call.
 */
#include "flow/play_state_manager.h"

#include "core/coroutine/delayed_call.h"

namespace Quorvel::Manager {

void PlayStateManager::Switch(Enum::PlayState tar, float time) {
  if (time == 0) {
    curState_ = tar;
    return;
  }
  SwitchState(tar, time);
}

void PlayStateManager::SwitchState(Enum::PlayState tar, float time) {
  // The target is captured by value, so overlapping delayed switches each keep their own.
  Coroutine::DelayedCall::Start(time, [this, tar] { curState_ = tar; });
}

}  // namespace Quorvel::Manager
