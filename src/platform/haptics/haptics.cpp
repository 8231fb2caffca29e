/*
 * Passes haptic requests on to the one back end it owns, and maps pulse kinds from numbers and to
 * names. The constructor takes the back end out of the engine's set, and SetBackend can swap it
 * later but never for null, so the forwarding calls use it without a check.
 */
#include "platform/haptics/haptics.h"

#include <algorithm>

#include "platform/backends/engine_backends.h"
#include "platform/kernel/system_registry.h"

namespace Quorvel::Platform {

QUORVEL_ENGINE_SYSTEM(Haptics, 60);

// The range check comes before the cast, so a number from outside never becomes an unnamed kind.
std::optional<HapticPulse> HapticPulseFromIndex(int index) {
  if (index < 0 || index >= kHapticPulseCount) return std::nullopt;
  return static_cast<HapticPulse>(index);
}

const char* HapticPulseName(HapticPulse pulse) {
  switch (pulse) {
    case HapticPulse::Selection:
      return "Selection";
    case HapticPulse::Success:
      return "Success";
    case HapticPulse::Warning:
      return "Warning";
    case HapticPulse::Failure:
      return "Failure";
    case HapticPulse::LightImpact:
      return "LightImpact";
    case HapticPulse::MediumImpact:
      return "MediumImpact";
    case HapticPulse::HeavyImpact:
      return "HeavyImpact";
    case HapticPulse::RigidImpact:
      return "RigidImpact";
    case HapticPulse::SoftImpact:
      return "SoftImpact";
    case HapticPulse::None:
      return "None";
  }
  // Reached only by a value cast from outside the enum.
  return "?";
}

Haptics::Haptics(Engine&, EngineBackends& backends)
    : backend_(TakeBackend(backends.haptics, "haptics")) {}

Haptics::~Haptics() = default;

void Haptics::StartContinuous(float intensity, float sharpness, float duration) {
  // Limits are applied here, so each back end gets values in range from this path.
  backend_->StartContinuous(std::clamp(intensity, 0.0f, 1.0f), std::clamp(sharpness, 0.0f, 1.0f),
                            std::max(0.0f, duration));
}

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
  // Thrown before the assignment, so the old back end stays in use.
  if (!backend) throw std::invalid_argument("haptics need a back end");
  backend_ = std::move(backend);
}

}  // namespace Quorvel::Platform
