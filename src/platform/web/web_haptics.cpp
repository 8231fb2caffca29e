#include "platform/web/web_haptics.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace Quorvel::Platform {
namespace {

// One buzz, or a pattern of buzz, pause, buzz (milliseconds); no buzz for 0.
void Vibrate(int on, int off = 0, int again = 0) {
  // clang-format off
  EM_ASM({
    if (typeof navigator === 'undefined' || !navigator.vibrate) return;
    try { navigator.vibrate($1 > 0 ? [$0, $1, $2] : $0); } catch (e) {}
  }, on, off, again);
  // clang-format on
}

}  // namespace

void WebVibrateHaptics::Pulse(HapticPulse pulse) {
  switch (pulse) {
    case HapticPulse::Selection:
      return Vibrate(8);
    case HapticPulse::Success:
      return Vibrate(20, 60, 30);
    case HapticPulse::Warning:
      return Vibrate(35, 70, 35);
    case HapticPulse::Failure:
      return Vibrate(120);
    case HapticPulse::LightImpact:
      return Vibrate(12);
    case HapticPulse::MediumImpact:
      return Vibrate(22);
    case HapticPulse::HeavyImpact:
      return Vibrate(40);
    case HapticPulse::RigidImpact:
      return Vibrate(10);
    case HapticPulse::SoftImpact:
      return Vibrate(28);
    case HapticPulse::None:
      return;
  }
}

void WebVibrateHaptics::StartContinuous(float intensity, float, float duration) {
  // A phone's motor has one strength: a weak buzz is a shorter one.
  const float strength = std::clamp(intensity, 0.0f, 1.0f);
  const int ms = static_cast<int>(std::lround(std::max(duration, 0.0f) * 1000.0f * strength));
  if (ms > 0) Vibrate(ms);
}

void WebVibrateHaptics::StopContinuous() { Vibrate(0); }

std::string WebVibrateHaptics::DeviceModel() const { return "Web"; }

}  // namespace Quorvel::Platform
