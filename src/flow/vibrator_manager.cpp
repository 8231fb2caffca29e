/*
 * Holds the cached haptics switch and passes pulses to the engine's Haptics system. Single pulses
 * go through Trigger(), which consults the switch; UpdateTrigger() adds a rate limit in front of
 * it. A change of the switch updates cache and store before the listeners hear of it, so a
 * listener that asks back gets the new value.
 */
#include "flow/vibrator_manager.h"

#include <exception>
#include <string>

#include "core/save_extend.h"
#include "platform/haptics/haptics.h"
#include "platform/kernel/clock.h"
#include "platform/log/log.h"

using Quorvel::Platform::Engine;
using Quorvel::Platform::Haptics;
using Quorvel::Util::Tools::SaveExtend;

bool VibratorManager::VibratorEnable() {
  if (!_isGotEnableState) {
    _vibratorEnable = SaveExtend::Get<int>(kEnableKey, 1) == 1;
    _isGotEnableState = true;
  }
  return _vibratorEnable;
}

void VibratorManager::VibratorEnable(bool value) {
  _vibratorEnable = value;
  _isGotEnableState = true;
  SaveExtend::Save<int>(value ? 1 : 0, kEnableKey);
  // A copy: a listener may bind another while it is told.
  const auto listeners = _onSwitch;
  for (const auto& listener : listeners) listener(value);
}

void VibratorManager::Trigger(HapticKind level) {
  if (!VibratorEnable()) return;
  try {
    const auto pulse = Quorvel::Platform::HapticPulseFromIndex(static_cast<int>(level));
    if (!pulse) return;  // not one of the ten kinds: nothing to play
    // Inside the try, so an exception from looking up the engine or its haptics is logged like one
    // from the pulse.
    Engine::Current().Get<Haptics>().Pulse(*pulse);
  } catch (const std::exception& e) {
    Quorvel::Platform::Log::Info(std::string("Error:") + e.what());
  }
}

void VibratorManager::UpdateTrigger(HapticKind level, float interval) {
  const auto now = static_cast<float>(Quorvel::Platform::Time::time());
  // With interval 0.05 and a last call at 2.00, one at 2.03 is dropped and one at 2.06 passes. The
  // time is stamped even if the switch is off.
  if (now - _lastTriggerTime < interval) return;
  Trigger(level);
  _lastTriggerTime = static_cast<float>(Quorvel::Platform::Time::time());
}

void VibratorManager::Switch() { VibratorEnable(!VibratorEnable()); }

void VibratorManager::BindEvent(std::function<void(bool)> callback) {
  if (!callback) return;
  // There is no unbinding short of ResetState(), so a callback must cope with its owner being
  // gone.
  _onSwitch.push_back(callback);
  callback(VibratorEnable());
}

void VibratorManager::StartContinuousVibration(float intensity, float sharpness, float duration,
                                               HapticKind /*fallbackOldiOS*/,
                                               Quorvel::Platform::Component* /*host*/) {
  Engine::Current().Get<Haptics>().StartContinuous(intensity, sharpness, duration);
}

void VibratorManager::StopContinuousVibration() {
  Engine::Current().Get<Haptics>().StopContinuous();
}

bool VibratorManager::IsiPadOriPod() {
  const std::string model = Engine::Current().Get<Haptics>().DeviceModel();
  return model.find("Pad") != std::string::npos || model.find("Pod") != std::string::npos;
}

void VibratorManager::ResetState() {
  _onSwitch.clear();
  _vibratorEnable = false;
  _isGotEnableState = false;
  // A time left from an earlier clock would block pulses: now 1 minus last 100 is -99, below any
  // positive interval.
  _lastTriggerTime = 0;
}
