#pragma once
// The analytics client. The game initialises it once at start and sends no events; the
// client records locally that a session started (one log line) and sends nothing anywhere.
// Reached as Engine::Current().Get<Analytics>().

#include <cstdint>

#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

class Analytics final : public EngineSystem {
 public:
  explicit Analytics(Engine&) {}
  void Step(FramePhase) override {}

  // Starts the session: writes "Analytics: session started" to the log the first time; later
  // calls do nothing.
  void Initialise();
  bool initialised() const { return initialised_; }

 private:
  bool initialised_ = false;
};

}  // namespace Quorvel::Platform
