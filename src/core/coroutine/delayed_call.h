#pragma once
// DelayedCall: a scheduler routine that waits a number of seconds and then runs an action.
// Its first pass only reaches the wait; the action runs in the pass in which the wait ends,
// which is the second pass at the earliest.

#include <functional>
#include <memory>

#include "core/coroutine/coroutine_manager.h"
#include "core/coroutine/routine.h"
#include "platform/tween/inline_action.h"

namespace Quorvel::Coroutine {

class DelayedCall final : public Routine {
 public:
  DelayedCall(float seconds, Platform::InlineAction action)
      : wait_(seconds), action_(std::move(action)) {}

  // Starts one on the game's scheduler.
  static std::shared_ptr<Coroutine> Start(float seconds, Platform::InlineAction action) {
    return CoroutineManager::Instance().Start<DelayedCall>(seconds, std::move(action));
  }

 protected:
  bool MoveNext() override {
    if (!waited_) {
      waited_ = true;
      PauseOn(wait_);
      return true;
    }
    action_();
    return false;
  }

 private:
  WaitForSeconds wait_;
  Platform::InlineAction action_;
  bool waited_ = false;
};

}  // namespace Quorvel::Coroutine
