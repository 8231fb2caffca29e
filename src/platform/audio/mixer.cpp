/*
 * Turns play requests into output samples. Play fills a slot with a clip, a start position and a
 * step; Mix walks each position through its clip and empties the slot when a one-shot ends. A slot
 * is free exactly when its clip pointer is null. The recording back end's Play only logs the
 * request under a new id.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Platform {

VoiceId RecordingAudioBackend::Play(std::shared_ptr<const AudioClip> clip,
                                    const PlayOptions& options) {
  const VoiceId id = next_++;
  Remember(played_, Played{clip ? clip->name : std::string(), options, id});
  return id;
}

VoiceId Mixer::Play(std::shared_ptr<const AudioClip> clip, const PlayOptions& options) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
  Voice* slot = nullptr;
  for (Voice& v : voices_)
    if (!v.clip) {
      slot = &v;
      break;
    }
  if (!slot) {  // all busy: replace the one-shot closest to its end
    // What is left is counted in clip samples, not seconds; a delayed voice, its position
    // negative, has more left than its whole clip.
    double leastLeft = 0;
    for (Voice& v : voices_) {
      if (v.loop) continue;
      const double left = static_cast<double>(v.clip->samples.size()) - v.position;
      if (!slot || left < leastLeft) {
        slot = &v;
        leastLeft = left;
      }
    }
    if (!slot) return 0;  // every voice loops
  }
  // Read before the clip is moved from. A 24000 Hz clip on a 48000 Hz output at pitch 1 steps 0.5;
  // a 0.5 s delay starts it at -12000, so 24000 frames pass before it sounds.
  const double step =
      static_cast<double>(clip->sampleRate) / outputRate_ * std::max(options.pitch, 0.01f);
  *slot =
      Voice{.clip = std::move(clip),
            .id = next_++,
            .position = -static_cast<double>(std::max(options.delay, 0.0f)) * outputRate_ * step,
            .step = step,
            .volume = std::clamp(options.volume, 0.0f, 1.0f),
            .loop = options.loop};
  // 0 means no voice, so the counter skips it on wrapping.
  if (next_ == 0) next_ = 1;
  return slot->id;
}

void Mixer::Stop(VoiceId voice) {
  for (Voice& v : voices_)
    if (v.clip && v.id == voice) v.clip.reset();
}

int Mixer::activeVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [](const Voice& v) { return v.clip != nullptr; }));
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  for (Voice& v : voices_) {
    if (!v.clip) continue;
    const std::vector<float>& s = v.clip->samples;
    const auto size = static_cast<double>(s.size());
    for (int i = 0; i < frames; ++i) {
      if (v.position >= 0) {
        if (v.position >= size) {
          if (!v.loop) {
            v.clip.reset();
            break;
          }
          // The overshoot is kept so a loop stays in time: 100.5 in a 100-sample clip becomes 0.5.
          v.position = std::fmod(v.position, size);
        }
        const auto index = static_cast<std::size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(index));
        const float a = s[index];
        const float b = index + 1 < s.size() ? s[index + 1] : (v.loop ? s[0] : 0.0f);
        if (!muted_) out[i] += (a + (b - a) * frac) * v.volume;
      }
      v.position += v.step;
    }
  }
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace Quorvel::Platform
