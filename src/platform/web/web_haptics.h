#pragma once
// Haptics in the browser: navigator.vibrate where the browser has it, nothing where not.

#include "platform/haptics/haptics_backend.h"

namespace Quorvel::Platform {

class WebVibrateHaptics final : public HapticsBackend {
 public:
  void Pulse(HapticPulse pulse) override;
  void StartContinuous(float intensity, float sharpness, float duration) override;
  void StopContinuous() override;
  std::string DeviceModel() const override;
};

}  // namespace Quorvel::Platform
