#pragma once
// Mixer: sums the playing voices into an output buffer, resampling each clip to the output
// rate at its pitch. A fixed number of voices: when all are busy, a new sound takes the place
// of the one-shot voice nearest its end. Mixing allocates nothing; the caller serialises
// Play/Stop with Mix (the SDL back end locks its device around them).

#include <array>
#include <memory>

#include "platform/audio/audio_backend.h"

namespace Quorvel::Platform {

class Mixer {
 public:
  static constexpr int kVoices = 24;

  explicit Mixer(int outputRate) : outputRate_(outputRate) {}

  VoiceId Play(std::shared_ptr<const AudioClip> clip, const PlayOptions& options);
  void Stop(VoiceId voice);
  void SetMuted(bool muted) { muted_ = muted; }
  // Writes `frames` mono samples (the sum of all voices, limited to -1..1).
  void Mix(float* out, int frames);
  int activeVoices() const;

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceId id = 0;
    double position = 0;  // in clip samples; negative while delayed
    double step = 1;      // clip samples per output sample
    float volume = 1;
    bool loop = false;
  };
  int outputRate_;
  std::array<Voice, kVoices> voices_{};
  VoiceId next_ = 1;
  bool muted_ = false;
};

}  // namespace Quorvel::Platform
