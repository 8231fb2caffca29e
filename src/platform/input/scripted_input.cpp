/*
 * Feeds one state per Sample; a queued frame overwrites what Hold or Press set.
 */
#include "platform/input/scripted_input.h"

namespace Quorvel::Platform {

void ScriptedInput::Sample(InputState& state) {
  if (!queue_.empty()) {
    pending_ = queue_.front();
    queue_.pop_front();
  }
  state = pending_;
}

}  // namespace Quorvel::Platform
