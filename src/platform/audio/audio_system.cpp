/*
 * Holds the engine's one sound back end, taken at construction and replaceable later, and keeps
 * the on/off choice outside it.
 */
#include "platform/audio/audio_system.h"

#include "platform/backends/engine_backends.h"
#include "platform/kernel/system_registry.h"

namespace Quorvel::Platform {

QUORVEL_ENGINE_SYSTEM(AudioSystem, 65);

AudioSystem::AudioSystem(Engine&, EngineBackends& backends)
    : backend_(TakeBackend(backends.audio, "audio")) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  backend_->SetMuted(!enabled);
}

RecordingAudioBackend* AudioSystem::recording() const {
  return dynamic_cast<RecordingAudioBackend*>(backend_.get());
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = std::move(backend);
  // The choice outlives the back end: without this call a replacement would not learn that sound
  // is off.
  backend_->SetMuted(!enabled_);
}

}  // namespace Quorvel::Platform
