#pragma once
// Screen: the size in pixels of the picture the game draws into; headless runs take it from
// --size (EngineOptions), the window updates it when the drawable area changes.

#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

class Screen final : public EngineSystem {
 public:
  explicit Screen(Engine& engine);
  void Step(FramePhase) override {}

  // The running engine's screen. Throws std::logic_error when no engine runs.
  static Screen& Current() { return Engine::Current().Get<Screen>(); }

  int width() const { return width_; }
  int height() const { return height_; }
  float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
  // Throws std::invalid_argument for a side below 1 pixel.
  void SetSize(int width, int height);

 private:
  int width_;
  int height_;
};

}  // namespace Quorvel::Platform
