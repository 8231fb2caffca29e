#pragma once
// Wait objects of the game's scheduler. Each pass of the scheduler ticks the wait a routine
// paused on once; a pass counts as Time::deltaTime seconds whatever the real frame time, so a
// one-second wait lasts 51 passes (single-precision 0.02 steps).

namespace Quorvel::Coroutine {

struct Time {
  // Seconds counted per pass.
  static constexpr float deltaTime = 0.02f;
};

class IWait {
 public:
  virtual ~IWait() = default;
  // Counts one pass of waiting; true when the wait is over.
  virtual bool Tick() = 0;
};

class WaitForSeconds final : public IWait {
 public:
  explicit WaitForSeconds(float seconds = 0) : waitTime(seconds) {}
  bool Tick() override {
    waitTime -= Time::deltaTime;
    return !(waitTime > 0);  // a NaN delay ends too, rather than never
  }
  float remaining() const { return waitTime; }

 private:
  float waitTime;
};

class WaitForFrame final : public IWait {
 public:
  explicit WaitForFrame(int frames = 0) : waitFrame(frames) {}
  bool Tick() override {
    if (waitFrame > 0) --waitFrame;  // stays put at or below 0 instead of overflowing
    return waitFrame <= 0;
  }

 private:
  int waitFrame;
};

}  // namespace Quorvel::Coroutine
