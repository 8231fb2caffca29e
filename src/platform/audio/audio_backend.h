#pragma once
// Where sounds go: the SDL back end plays them on the sound card; the recording back end of
// headless runs and tests plays nothing and keeps a list of what it was asked to play.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace Quorvel::Platform {

struct PlayOptions {
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed: 2 is an octave up
  float delay = 0;      // seconds of silence before it starts
  bool loop = false;    // until stopped
};

using VoiceId = std::uint32_t;  // 0: no voice

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;
  // The clip is shared with the caller, who keeps it alive for as long as it may play.
  virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, const PlayOptions& options) = 0;
  virtual void Stop(VoiceId voice) = 0;
  // Muting silences everything without stopping it: looped music keeps its place.
  virtual void SetMuted(bool muted) = 0;
};

// Plays nothing; remembers the latest requests, in order: at least kKept of them, at most
// twice as many, so a long headless session does not grow without bound.
class RecordingAudioBackend final : public AudioBackend {
 public:
  static constexpr std::size_t kKept = 1024;

  struct Played {
    std::string clip;
    PlayOptions options;
    VoiceId voice = 0;
  };

  // Room for the whole window of kept plays up front: a sound played in play never grows it.
  RecordingAudioBackend() {
    played_.reserve(2 * kKept);
    stopped_.reserve(2 * kKept);
  }

  std::string_view name() const override { return "recording"; }
  VoiceId Play(std::shared_ptr<const AudioClip> clip, const PlayOptions& options) override;
  void Stop(VoiceId voice) override { Remember(stopped_, voice); }
  void SetMuted(bool muted) override { muted_ = muted; }

  const std::vector<Played>& played() const { return played_; }
  const std::vector<VoiceId>& stopped() const { return stopped_; }
  bool muted() const { return muted_; }
  void Clear() {
    played_.clear();
    stopped_.clear();
  }

 private:
  template <class T>
  static void Remember(std::vector<T>& list, T item) {
    if (list.size() >= 2 * kKept) list.erase(list.begin(), list.begin() + kKept);
    list.push_back(std::move(item));
  }

  std::vector<Played> played_;
  std::vector<VoiceId> stopped_;
  VoiceId next_ = 1;
  bool muted_ = false;
};

}  // namespace Quorvel::Platform
