#pragma once
// The sound card through SDL2's audio: one mono float device at 48 kHz fed by a Mixer from
// SDL's audio thread. Throws std::runtime_error with SDL's reason when no device opens.

#include <cstdint>

#include "platform/audio/mixer.h"

namespace Quorvel::Platform {

class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  std::string_view name() const override { return "sdl"; }
  VoiceId Play(std::shared_ptr<const AudioClip> clip, const PlayOptions& options) override;
  void Stop(VoiceId voice) override;
  void SetMuted(bool muted) override;

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  Mixer mixer_;
  std::uint32_t device_ = 0;
};

}  // namespace Quorvel::Platform
