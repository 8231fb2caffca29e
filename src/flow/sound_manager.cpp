/*
 * Keeps one cached sound flag for the whole process. A change sets the flag first, because Apply()
 * reads it back through SoundEnable(); the store, the engine's audio and the listeners then follow
 * in that order.
 */
#include "flow/sound_manager.h"

#include "core/save_extend.h"
#include "platform/audio/audio_system.h"

namespace Quorvel::Manager {

using Util::Tools::SaveExtend;

bool SoundManager::SoundEnable() {
  if (!_isGotEnableState) {
    // Only a stored 1 counts as on.
    _soundEnable = SaveExtend::Get<int>(kEnableKey, 1) == 1;
    _isGotEnableState = true;
  }
  return _soundEnable;
}

void SoundManager::SetSoundEnable(bool value) {
  _soundEnable = value;
  _isGotEnableState = true;
  SaveExtend::Save<int>(value ? 1 : 0, kEnableKey);
  Apply();
  const auto listeners = _onSwitch;  // a listener may bind another while it is told
  for (const auto& listener : listeners) listener(value);
}

void SoundManager::Switch() { SetSoundEnable(!SoundEnable()); }

void SoundManager::BindEvent(std::function<void(bool)> callback) {
  if (!callback) return;
  _onSwitch.push_back(callback);
  callback(SoundEnable());
}

void SoundManager::Apply() {
  // Without a running engine or an audio system this does nothing; the flag stays cached for a
  // later Apply().
  if (Platform::Engine* engine = Platform::Engine::CurrentOrNull())
    if (auto* audio = engine->Find<Platform::AudioSystem>()) audio->SetEnabled(SoundEnable());
}

void SoundManager::ResetState() {
  _onSwitch.clear();
  _soundEnable = false;
  _isGotEnableState = false;
}

}  // namespace Quorvel::Manager
