/*
 * Advances scaled and unscaled time by frame, and can take a frame's scaled time back.
 */
#include "platform/kernel/clock.h"

#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

void Clock::BeginFrame(float unscaledSeconds) {
  paused_ = false;
  unscaledDeltaTime_ = unscaledSeconds < 0 ? 0 : unscaledSeconds;
  unscaledTime_ += unscaledDeltaTime_;
  time_ += deltaTime();
  ++frameCount_;
}

void Clock::PauseFrame() {
  if (paused_) return;
  // Must precede setting paused_, after which deltaTime() is 0 and nothing would be subtracted.
  time_ -= deltaTime();
  paused_ = true;
}

Clock& Time::Current() {
  if (Engine* engine = Engine::CurrentOrNull()) return engine->clock();
  static Clock fallback;
  return fallback;
}

}  // namespace Quorvel::Platform
