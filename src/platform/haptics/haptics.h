#pragma once
// Haptics: one short pulse of a kind, or a continuous vibration of an intensity, a sharpness
// and a duration, played by the back end the engine was given (haptics_backend.h). Reached as
// Engine::Current().Get<Haptics>().

#include <memory>
#include <string>

#include "platform/haptics/haptics_backend.h"
#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

class Haptics final : public EngineSystem {
 public:
  // Takes the haptics back end of `backends` (throws std::logic_error when there is none).
  Haptics(Engine& engine, EngineBackends& backends);
  ~Haptics() override;
  void Step(FramePhase) override {}

  void Pulse(HapticPulse pulse) { backend_->Pulse(pulse); }
  void StartContinuous(float intensity, float sharpness, float duration);
  void StopContinuous() { backend_->StopContinuous(); }
  std::string DeviceModel() const { return backend_->DeviceModel(); }

  HapticsBackend& backend() { return *backend_; }
  void SetBackend(std::unique_ptr<HapticsBackend> backend);

 private:
  std::unique_ptr<HapticsBackend> backend_;
};

}  // namespace Quorvel::Platform
