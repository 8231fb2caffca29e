#pragma once
// Synth: builds short sounds from oscillators, noise and envelopes, so a game needs no sound
// files. A sound is written as notes placed on a timeline; each note is a tone (a wave whose
// pitch glides from one frequency to another) or a filtered noise burst, shaped by an attack
// and a decay, and the notes are summed into one clip.
//
//     AudioClip blip = Synth("Blip").Note({.wave = Wave::Square, .startHz = 880, .endHz = 1320,
//                                          .seconds = 0.08f}).Build();

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace Quorvel::Platform {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct SynthNote {
  Wave wave = Wave::Sine;
  float startHz = 440;  // noise: the low-pass cut-off at the start
  float endHz = 440;    // ...and at the end (an exponential glide)
  float seconds = 0.1f;
  float at = 0;         // start on the timeline, seconds
  float volume = 0.5f;  // peak, 0..1
  float attack = 0.005f;
  float release = 0.05f;   // fade at the end; the middle holds at `volume`
  float vibratoHz = 0;     // pitch wobble
  float vibratoDepth = 0;  // in fractions of the pitch
};

class Synth {
 public:
  explicit Synth(std::string name, int sampleRate = 48000);

  Synth& Note(const SynthNote& note);
  // The clip with every note summed; peaks above 1 are softly limited.
  AudioClip Build() const;
  // The clip's name and rate without its samples, for back ends that play nothing.
  AudioClip Silent() const { return {.name = name_, .sampleRate = sampleRate_, .samples = {}}; }

 private:
  std::string name_;
  int sampleRate_;
  std::vector<SynthNote> notes_;
};

// A note's frequency `semitones` above (or below, when negative) `hz`.
float Semitones(float hz, float semitones);

}  // namespace Quorvel::Platform
