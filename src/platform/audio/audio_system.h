#pragma once
// AudioSystem: the engine's sound, played by the back end the engine was given: the sound
// card through SDL, or the silent recording back end (headless runs, tests, benchmarks,
// replays, and a window without a sound card). Reached as Engine::Current().Get<AudioSystem>().

#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

class AudioSystem final : public EngineSystem {
 public:
  // Takes the sound back end of `backends` (throws std::logic_error when there is none).
  AudioSystem(Engine& engine, EngineBackends& backends);
  ~AudioSystem() override;
  void Step(FramePhase) override {}

  VoiceId Play(std::shared_ptr<const AudioClip> clip, const PlayOptions& options = {}) {
    return backend_->Play(std::move(clip), options);
  }
  void Stop(VoiceId voice) {
    if (voice != 0) backend_->Stop(voice);
  }
  // Off silences everything; what plays keeps playing, unheard.
  void SetEnabled(bool enabled);
  bool enabled() const { return enabled_; }

  AudioBackend& backend() { return *backend_; }
  // The recording back end, or nullptr when sound goes to the card.
  RecordingAudioBackend* recording() const;
  void SetBackend(std::unique_ptr<AudioBackend> backend);

 private:
  std::unique_ptr<AudioBackend> backend_;
  bool enabled_ = true;
};

}  // namespace Quorvel::Platform
