/*
 * Plays pulses and vibrations as two-motor rumble on an SDL game controller. Every request ends in
 * Rumble or a direct stop, and both ask Controller anew for the pad, so unplugging or switching
 * pads between requests needs no handling elsewhere. The SDL subsystem is started by the first
 * request that needs it.
 */
#include "platform/haptics/sdl_rumble_haptics.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/input/gamepads.h"
#include "platform/log/log.h"

namespace Quorvel::Platform {

RumbleShape RumbleFor(HapticPulse pulse) {
  switch (pulse) {
    case HapticPulse::Selection:
      return {0.00f, 0.25f, 15};
    case HapticPulse::Success:
      return {0.25f, 0.60f, 110};
    case HapticPulse::Warning:
      return {0.45f, 0.50f, 140};
    case HapticPulse::Failure:
      return {0.70f, 0.60f, 250};
    case HapticPulse::LightImpact:
      return {0.15f, 0.35f, 30};
    case HapticPulse::MediumImpact:
      return {0.35f, 0.55f, 45};
    case HapticPulse::HeavyImpact:
      return {0.75f, 0.80f, 60};
    case HapticPulse::RigidImpact:
      return {0.20f, 0.90f, 25};
    case HapticPulse::SoftImpact:
      return {0.50f, 0.15f, 60};
    case HapticPulse::None:
      return {};
  }
  return {};
}

void SdlRumbleHaptics::CloseController::operator()(_SDL_GameController* c) const {
  SDL_GameControllerClose(c);
}

SdlRumbleHaptics::SdlRumbleHaptics() = default;

SdlRumbleHaptics::~SdlRumbleHaptics() {
  // The controller must be closed while its subsystem is still running. The subsystem is quit only
  // if this object started it, which balances SDL's count of users.
  controller_.reset();
  if (subsystemReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// May return null. The result is borrowed: it belongs either to the input code or to controller_,
// so callers must not close or keep it.
_SDL_GameController* SdlRumbleHaptics::Controller() {
  if (!subsystemReady_) {
    // After a failure the flag stays false, so the next request tries again.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      Log::Warning(std::string("haptics: no game controller support: ") + SDL_GetError());
      return nullptr;
    }
    subsystemReady_ = true;
  }
  // The pad that last played, as the input opened it.
  if (const SDL_JoystickID last = LastPlayedGamepad(); last >= 0)
    if (SDL_GameController* c = SDL_GameControllerFromInstanceID(last)) return c;
  if (controller_ && SDL_GameControllerGetAttached(controller_.get())) return controller_.get();
  // Closes the unplugged pad before looking for another.
  controller_.reset();
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    controller_.reset(SDL_GameControllerOpen(i));
    if (controller_) break;
  }
  return controller_.get();
}

void SdlRumbleHaptics::Rumble(float low, float high, int milliseconds) {
  SDL_GameController* c = Controller();
  if (!c) return;  // no controller: a device without haptics
  auto strength = [](float v) {
    // Maps 0..1 to SDL's 16-bit range, so 0.5 becomes 32768. Clamping first keeps the cast from
    // wrapping.
    return static_cast<Uint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 0xFFFF));
  };
  // A controller without motors reports an error here; it simply plays nothing.
  SDL_GameControllerRumble(c, strength(low), strength(high),
                           static_cast<Uint32>(std::max(0, milliseconds)));
}

void SdlRumbleHaptics::Pulse(HapticPulse pulse) {
  const RumbleShape shape = RumbleFor(pulse);
  // None has length 0 and ends here, without starting the subsystem or opening a pad.
  if (shape.milliseconds > 0) Rumble(shape.low, shape.high, shape.milliseconds);
}

void SdlRumbleHaptics::StartContinuous(float intensity, float sharpness, float duration) {
  // The two strengths add up to the intensity: 0.8 at sharpness 0.25 drives the low motor at 0.6
  // and the high one at 0.2.
  Rumble(intensity * (1 - sharpness), intensity * sharpness,
         static_cast<int>(std::lround(duration * 1000)));
}

void SdlRumbleHaptics::StopContinuous() {
  // Without the subsystem nothing was ever started, so a stop does not start it.
  if (SDL_GameController* c = subsystemReady_ ? Controller() : nullptr)
    SDL_GameControllerRumble(c, 0, 0, 0);
}

std::string SdlRumbleHaptics::DeviceModel() const { return SDL_GetPlatform(); }

}  // namespace Quorvel::Platform
