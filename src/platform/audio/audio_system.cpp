#include "platform/audio/audio_system.h"

#include <exception>

#include "platform/audio/sdl_audio_backend.h"
#include "platform/kernel/system_registry.h"
#include "platform/log/log.h"

namespace Quorvel::Platform {

QUORVEL_ENGINE_SYSTEM(AudioSystem, 65);

AudioSystem::AudioSystem(Engine& engine) {
  if (!engine.options().headless) {
    try {
      backend_ = std::make_unique<SdlAudioBackend>();
    } catch (const std::exception& e) {
      Log::Warning(std::string(e.what()) + "; playing without sound");
    }
  }
  if (!backend_) backend_ = std::make_unique<RecordingAudioBackend>();
}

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
  backend_->SetMuted(!enabled_);
}

}  // namespace Quorvel::Platform
