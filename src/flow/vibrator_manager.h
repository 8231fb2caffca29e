#pragma once
// VibratorManager: the haptics switch and the way to the engine's haptics. Everything is
// class-wide. The switch is persisted under "VibratorEnable" (1 on, 0 off; a fresh install
// reads 1), read from the store once and then kept; every change goes through the private
// property, which updates the cache and the store together and tells the bound listeners.

#include <functional>
#include <string_view>
#include <vector>

#include "flow/haptic_kind.h"
#include "platform/scene/component_registry.h"

class VibratorManager final : public Quorvel::Platform::Component {
  QUORVEL_COMPONENT(VibratorManager)

 public:
  static constexpr std::string_view kEnableKey = "VibratorEnable";

  // One pulse of `level` while the switch is on. A failing haptics back end is logged as
  // "Error:<message>" and swallowed.
  static void Trigger(HapticKind level);
  // One pulse at most every `interval` seconds of engine time.
  static void UpdateTrigger(HapticKind level = HapticKind::Selection, float interval = 0.05f);
  // Flips the switch.
  static void Switch();
  // Subscribes `callback` to every change of the switch and calls it at once with the
  // current value.
  static void BindEvent(std::function<void(bool)> callback);

  // A continuous haptic through the back end; the switch is not consulted. The back end has
  // no older-device path, so `fallbackOldiOS` is not played; `host` is not needed either.
  static void StartContinuousVibration(float intensity, float sharpness, float duration,
                                       HapticKind fallbackOldiOS = HapticKind::None,
                                       Quorvel::Platform::Component* host = nullptr);
  static void StopContinuousVibration();

  // The device is a tablet or a music player: its model text contains "Pad" or "Pod".
  static bool IsiPadOriPod();

  // Forgets the cached switch, the listeners and the rate limit, as a new process would
  // (tests run several engines in one process).
  static void ResetState();

 private:
  static bool VibratorEnable();
  static void VibratorEnable(bool value);

  inline static std::vector<std::function<void(bool)>> _onSwitch;
  inline static bool _vibratorEnable = false;
  inline static bool _isGotEnableState = false;
  inline static float _lastTriggerTime = 0;
};
