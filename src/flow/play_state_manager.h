#pragma once
// PlayStateManager: where the current run stands. Components poll curState() every frame;
// changes go through Switch, at once or after a delay run on the game's scheduler. A change
// announces nothing: whoever switches sends the matching message itself.

#include "core/singleton.h"
#include "flow/enums.h"

namespace Quorvel::Manager {

class PlayStateManager : public Singleton<PlayStateManager> {
 public:
  Enum::PlayState curState() const { return curState_; }

  // With `time` 0 the state becomes `tar` before this returns; with any other delay (negative
  // included) it does so in the scheduler pass in which a WaitForSeconds of `time` ends.
  // Pending delayed switches cannot be cancelled; the last to apply wins.
  void Switch(Enum::PlayState tar, float time = 0);

 private:
  friend class Singleton<PlayStateManager>;
  PlayStateManager() = default;

  void SwitchState(Enum::PlayState tar, float time);

  Enum::PlayState curState_ = Enum::PlayState::Wait;
};

}  // namespace Quorvel::Manager
