#pragma once
// Haptics on the desktop: the rumble motors of the game controller that last played (see
// Gamepads), else of the first attached one (opened on first use, reopened after it is
// unplugged). No controller: nothing plays.
//
// Each pulse kind is a fixed (low-frequency motor, high-frequency motor, length) triple. The
// low motor gives weight, the high one crispness; lengths stay short so pulses on quick
// pickups do not blur together. Success and warning, double beats on a phone, are one
// slightly longer beat here.
//
//   kind           low   high   ms
//   Selection      0.00  0.25   15
//   Success        0.25  0.60  110
//   Warning        0.45  0.50  140
//   Failure        0.70  0.60  250
//   LightImpact    0.15  0.35   30
//   MediumImpact   0.35  0.55   45
//   HeavyImpact    0.75  0.80   60
//   RigidImpact    0.20  0.90   25
//   SoftImpact     0.50  0.15   60
//   None           -     -       -
//
// A continuous vibration of intensity i and sharpness s drives the low motor at i * (1 - s)
// and the high one at i * s (so a sharp buzz is crisp, a dull one heavy) for its duration.

#include <memory>

#include "platform/haptics/haptics_backend.h"

struct _SDL_GameController;

namespace Quorvel::Platform {

struct RumbleShape {
  float low = 0, high = 0;
  int milliseconds = 0;
};
// The table above.
RumbleShape RumbleFor(HapticPulse pulse);

class SdlRumbleHaptics final : public HapticsBackend {
 public:
  SdlRumbleHaptics();
  ~SdlRumbleHaptics() override;

  void Pulse(HapticPulse pulse) override;
  void StartContinuous(float intensity, float sharpness, float duration) override;
  void StopContinuous() override;
  // The platform's name ("Linux", "Windows", ...): a desktop is never a tablet.
  std::string DeviceModel() const override;

 private:
  struct CloseController {
    void operator()(_SDL_GameController* c) const;
  };
  _SDL_GameController* Controller();
  void Rumble(float low, float high, int milliseconds);

  bool subsystemReady_ = false;
  std::unique_ptr<_SDL_GameController, CloseController> controller_;
};

}  // namespace Quorvel::Platform
