#pragma once
// What plays haptics: the pulse kinds and the back-end interface (a game controller's rumble
// motors on the desktop, a recording in headless runs and tests). The program picks the back
// end (see platform/backends) and Haptics plays through it.
//
// The pulse kinds are the engine's own. Their order and values follow the usual set of mobile
// haptic patterns, so a game's kind enumeration with the same numbering maps onto them by
// value (HapticPulseFromIndex); the engine never sees the game's type.
//
// A device without haptics plays nothing; that is not an error. A back end may throw
// std::runtime_error when playing fails outright; callers decide how to report it.

#include <optional>
#include <string>

namespace Quorvel::Platform {

enum class HapticPulse {
  Selection = 0,     // a tick, for picking something
  Success = 1,       // a pleasant double beat
  Warning = 2,       // a firm double beat
  Failure = 3,       // a long heavy buzz
  LightImpact = 4,   // a light knock
  MediumImpact = 5,  // a medium knock
  HeavyImpact = 6,   // a heavy knock
  RigidImpact = 7,   // a short, sharp knock
  SoftImpact = 8,    // a dull, cushioned knock
  None = 9,          // nothing
};
inline constexpr int kHapticPulseCount = 10;

// The pulse with that index (0..9); nullopt otherwise.
std::optional<HapticPulse> HapticPulseFromIndex(int index);
const char* HapticPulseName(HapticPulse pulse);

class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  virtual void Pulse(HapticPulse pulse) = 0;
  // intensity and sharpness in 0..1 (clamped), duration in seconds.
  virtual void StartContinuous(float intensity, float sharpness, float duration) = 0;
  virtual void StopContinuous() = 0;
  // The device's model text ("iPad8,1" on a tablet; the platform's name on a desktop).
  virtual std::string DeviceModel() const = 0;
};

}  // namespace Quorvel::Platform
