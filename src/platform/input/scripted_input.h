#pragma once
// ScriptedInput: input fed by code, frame by frame. Either set the state to be seen from the
// next frame on (Hold/Release/Press/Move/Lift) or queue whole frames (QueueFrame, for
// replays); a queued frame is used once, and once the queue is empty the last state stays.

#include <deque>

#include "platform/input/input_state.h"

namespace Quorvel::Platform {

class ScriptedInput final : public InputSource {
 public:
  void Sample(InputState& state) override;

  void Hold(KeyCode key) { pending_.SetKey(key, true); }
  void Release(KeyCode key) { pending_.SetKey(key, false); }
  // Primary pointer; positions in pixels from the lower left.
  void Press(const glm::vec2& position) {
    pending_.pointerHeld = true;
    pending_.pointerPosition = position;
  }
  void Move(const glm::vec2& position) { pending_.pointerPosition = position; }
  void Lift() { pending_.pointerHeld = false; }

  void QueueFrame(const InputState& frame) { queue_.push_back(frame); }
  std::size_t queuedFrames() const { return queue_.size(); }

 private:
  InputState pending_;
  std::deque<InputState> queue_;
};

}  // namespace Quorvel::Platform
