#pragma once
// SoundManager: the sound switch, beside the haptics switch. Class-wide, like the haptics
// facade: persisted under "SoundEnable" (1 on, 0 off; a fresh install reads 1), read from the
// store once and then kept; every change updates the store, the engine's audio and the bound
// listeners together.

#include <functional>
#include <string_view>
#include <vector>

namespace Quorvel::Manager {

class SoundManager {
 public:
  static constexpr std::string_view kEnableKey = "SoundEnable";

  static bool SoundEnable();
  static void Switch();
  // Subscribes `callback` to every change and calls it at once with the current value.
  static void BindEvent(std::function<void(bool)> callback);
  // Hands the switch to the running engine's audio (the sound controller does at start).
  static void Apply();
  // Forgets the cached switch and the listeners, as a new process would (tests).
  static void ResetState();

 private:
  static void SetSoundEnable(bool value);

  inline static std::vector<std::function<void(bool)>> _onSwitch;
  inline static bool _soundEnable = false;
  inline static bool _isGotEnableState = false;
};

}  // namespace Quorvel::Manager
