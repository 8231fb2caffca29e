#include "platform/audio/sdl_audio_backend.h"

#include <SDL2/SDL.h>

#include <stdexcept>
#include <string>

namespace Quorvel::Platform {
namespace {
constexpr int kRate = 48000;
}

SdlAudioBackend::SdlAudioBackend() : mixer_(kRate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    throw std::runtime_error(std::string("audio: SDL audio cannot start: ") + SDL_GetError());
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 11 ms: a pickup is heard in the frame it happens
  want.callback = &SdlAudioBackend::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    std::string reason = std::string("audio: no sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw std::runtime_error(reason);
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioBackend::~SdlAudioBackend() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SdlAudioBackend*>(self)->mixer_.Mix(reinterpret_cast<float*>(stream),
                                                  bytes / static_cast<int>(sizeof(float)));
}

VoiceId SdlAudioBackend::Play(std::shared_ptr<const AudioClip> clip, const PlayOptions& options) {
  SDL_LockAudioDevice(device_);
  const VoiceId id = mixer_.Play(std::move(clip), options);
  SDL_UnlockAudioDevice(device_);
  return id;
}

void SdlAudioBackend::Stop(VoiceId voice) {
  SDL_LockAudioDevice(device_);
  mixer_.Stop(voice);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::SetMuted(bool muted) {
  SDL_LockAudioDevice(device_);
  mixer_.SetMuted(muted);
  SDL_UnlockAudioDevice(device_);
}

}  // namespace Quorvel::Platform
