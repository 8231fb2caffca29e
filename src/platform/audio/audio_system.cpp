#include "platform/audio/audio_system.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <exception>

#include "platform/app/system_registry.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/log/log.h"

namespace Quorvel::Platform {

QUORVEL_ENGINE_SYSTEM(AudioSystem, 65);

AudioSystem::AudioSystem(Engine& engine) {
  if (!engine.options().headless) {
    // Offscreen nobody listens: where there is nothing to play through, do not probe for it.
    const char* video = SDL_GetCurrentVideoDriver();
    const bool offscreen = video && std::strcmp(video, "offscreen") == 0;
    if (offscreen && !SdlAudioBackend::AnyOutputPresent())
      Log::Info("audio: offscreen, with no sound card or sound server; playing without sound");
    else
      backend_ = std::make_unique<SdlAudioBackend>();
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
