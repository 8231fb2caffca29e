#pragma once
// Frame time. Scaled time (deltaTime) drives physics, tweens, the path follower and delayed
// destruction; a time scale of 0 freezes them. Unscaled time is the frame's real length.

#include <cstdint>

namespace Quorvel::Platform {

class Clock {
 public:
  // Starts a frame that lasted `unscaledSeconds`.
  void BeginFrame(float unscaledSeconds);
  // Makes the frame begun last a paused one: its deltaTime is 0 and time stands still (only
  // unscaled time and the frame count moved on).
  void PauseFrame();

  float deltaTime() const { return paused_ ? 0.0f : unscaledDeltaTime_ * timeScale_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float timeScale() const { return timeScale_; }
  // Negative scales are taken as 0.
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  std::uint64_t frameCount() const { return frameCount_; }

 private:
  float unscaledDeltaTime_ = 1.0f / 60.0f;
  float timeScale_ = 1.0f;
  double time_ = 0;
  double unscaledTime_ = 0;
  std::uint64_t frameCount_ = 0;
  bool paused_ = false;
};

// The running engine's clock, for components (a default clock when no engine runs).
namespace Time {
Clock& Current();
inline float deltaTime() { return Current().deltaTime(); }
inline float unscaledDeltaTime() { return Current().unscaledDeltaTime(); }
inline float timeScale() { return Current().timeScale(); }
inline void SetTimeScale(float scale) { Current().SetTimeScale(scale); }
inline std::uint64_t frameCount() { return Current().frameCount(); }
inline double time() { return Current().time(); }
}  // namespace Time

}  // namespace Quorvel::Platform
