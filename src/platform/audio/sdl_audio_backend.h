#pragma once
// The sound card through SDL2's audio: one mono float device at 48 kHz fed by a Mixer from
// SDL's audio thread.
//
// Probing for a device can take tens of milliseconds (more on a machine without a sound card),
// so the device is opened on a thread of its own and the game starts without waiting: sounds
// played meanwhile go to the mixer and are heard once the device runs. When no device opens,
// one warning says why and sounds are dropped from then on. The mixer is shared with SDL's
// audio thread under mixMutex_; device_ is written by the opening thread only and read by
// the destructor after joining it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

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

  enum class State { Opening, Open, Failed };
  State state() const { return state_.load(std::memory_order_acquire); }

  // Whether this machine has anything SDL could play through: a sound server's socket or an
  // ALSA playback device.
  static bool AnyOutputPresent();

 private:
  void Open();
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::mutex mixMutex_;
  Mixer mixer_;
  std::atomic<State> state_{State::Opening};
  std::uint32_t device_ = 0;
  bool audioStarted_ = false;
  std::thread opener_;
};

}  // namespace Quorvel::Platform
