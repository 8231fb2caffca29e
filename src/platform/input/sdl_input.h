#pragma once
// SdlInput: keyboard, game controllers (see Gamepads) and the primary pointer from SDL. The mouse's
// left button is the pointer; SDL reports the first touch as that button too. The window owner
// pumps SDL's events; this source reads the resulting state once per frame.

#include <functional>
#include <memory>

#include "platform/input/input_state.h"

namespace Quorvel::Platform {

class Gamepads;

class SdlInput final : public InputSource {
 public:
  // Maps a pointer position in window pixels (origin at the upper left) to screen pixels
  // (origin at the lower left), e.g. through the letterbox. By default the window's height
  // flips y.
  using PointerMapping = std::function<glm::vec2(const glm::vec2& windowPixels)>;

  explicit SdlInput(PointerMapping mapping = {});
  ~SdlInput() override;
  void Sample(InputState& state) override;

 private:
  PointerMapping mapping_;
  std::unique_ptr<Gamepads> gamepads_;
};

}  // namespace Quorvel::Platform
