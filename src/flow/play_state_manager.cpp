#include "flow/play_state_manager.h"

#include "core/coroutine/coroutine_manager.h"

namespace Quorvel::Manager {

// Waits `time` seconds of scheduler passes, then sets the state.
class DelayedSwitch final : public Coroutine::Routine {
 public:
  DelayedSwitch(PlayStateManager& manager, Enum::PlayState tar, float time)
      : manager_(manager), tar_(tar), wait_(time) {}

 protected:
  bool MoveNext() override {
    if (!waited_) {
      waited_ = true;
      PauseOn(wait_);
      return true;
    }
    manager_.curState_ = tar_;
    return false;
  }

 private:
  PlayStateManager& manager_;  // a process-wide singleton: it outlives every routine
  Enum::PlayState tar_;
  Coroutine::WaitForSeconds wait_;
  bool waited_ = false;
};

void PlayStateManager::Switch(Enum::PlayState tar, float time) {
  if (time == 0) {
    curState_ = tar;
    return;
  }
  SwitchState(tar, time);
}

void PlayStateManager::SwitchState(Enum::PlayState tar, float time) {
  Coroutine::CoroutineManager::Instance().Start<DelayedSwitch>(*this, tar, time);
}

}  // namespace Quorvel::Manager
