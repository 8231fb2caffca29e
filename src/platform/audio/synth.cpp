/*
 * Renders a list of notes into one clip. Note only stores its argument; Build sizes the buffer to
 * the latest note end, then runs each note through oscillator, noise filter and envelope and adds
 * it to what is there. Oscillator phase, filter and noise state start afresh for each note, so
 * equal input gives equal samples.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Quorvel::Platform {

Synth::Synth(std::string name, int sampleRate) : name_(std::move(name)), sampleRate_(sampleRate) {}

Synth& Synth::Note(const SynthNote& note) {
  notes_.push_back(note);
  return *this;
}

// Equal temperament: 12 semitones double the frequency, so 440 Hz becomes 880.
float Semitones(float hz, float semitones) { return hz * std::pow(2.0f, semitones / 12.0f); }

namespace {

float Oscillator(Wave wave, double phase, std::uint32_t& noise) {
  const double frac = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine:
      return static_cast<float>(std::sin(2.0 * std::numbers::pi * frac));
    case Wave::Square:
      return frac < 0.5 ? 1.0f : -1.0f;
    case Wave::Triangle:
      return static_cast<float>(frac < 0.5 ? 4.0 * frac - 1.0 : 3.0 - 4.0 * frac);
    case Wave::Saw:
      return static_cast<float>(2.0 * frac - 1.0);
    case Wave::Noise:
      noise = noise * 1664525u + 1013904223u;  // the same noise every build of the clip
      // The top 24 bits, 0 to 2^24 - 1, divided by 2^23 and less 1, span -1 to just under 1.
      return static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
  return 0;
}

}  // namespace

AudioClip Synth::Build() const {
  float length = 0;
  for (const SynthNote& n : notes_) length = std::max(length, n.at + n.seconds);
  AudioClip clip{.name = name_, .sampleRate = sampleRate_, .samples = {}};
  clip.samples.assign(static_cast<std::size_t>(std::ceil(length * sampleRate_)), 0.0f);
  const double dt = 1.0 / sampleRate_;
  for (const SynthNote& n : notes_) {
    const auto first = static_cast<std::size_t>(n.at * sampleRate_);
    const auto count = static_cast<std::size_t>(n.seconds * sampleRate_);
    double phase = 0;
    float lowPassed = 0;
    std::uint32_t noise = 0x2545F491u;
    // A zero or negative frequency at either end turns the glide off and the note stays at
    // startHz.
    const double ratio = n.startHz > 0 && n.endHz > 0 ? n.endHz / n.startHz : 1.0;
    // The glide is exponential (startHz * ratio^progress); stepping it by one factor per
    // sample spares a pow per sample, most of the cost of making the game's sounds at start.
    const double glideStep =
        count > 1 && ratio != 1.0 ? std::pow(ratio, 1.0 / static_cast<double>(count - 1)) : 1.0;
    // The factor is spread over count - 1 steps, so the last sample lands on endHz: 880 to 1320
    // multiplies by 1.5 in all.
    double glide = 1.0;
    for (std::size_t i = 0; i < count && first + i < clip.samples.size(); ++i, glide *= glideStep) {
      const double t = static_cast<double>(i) * dt;
      double hz = n.startHz * glide;
      if (n.vibratoHz > 0)
        hz *= 1.0 + n.vibratoDepth * std::sin(2.0 * std::numbers::pi * n.vibratoHz * t);
      float value = Oscillator(n.wave, phase, noise);
      if (n.wave == Wave::Noise) {
        // A one-pole low-pass whose cut-off follows the glide: a whoosh rises or falls.
        const float k = static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * hz * dt));
        lowPassed += k * (value - lowPassed);
        value = lowPassed * 2.0f;
      }
      // Phase is accumulated, not computed as hz * t, so a changing pitch bends the wave without
      // jumps.
      phase += hz * dt;
      const float remaining = n.seconds - static_cast<float>(t);
      float envelope = 1.0f;
      if (n.attack > 0 && t < n.attack) envelope = static_cast<float>(t) / n.attack;
      // Where attack and release overlap the lower one wins: a 0.03 s note with the default 0.005
      // attack and 0.05 release peaks near 0.55 of its volume.
      if (n.release > 0 && remaining < n.release)
        envelope = std::min(envelope, remaining / n.release);
      clip.samples[first + i] += value * n.volume * std::max(envelope, 0.0f);
    }
  }
  // Applied to every sample, not just the loud ones: 0.5 becomes about 0.46, and 1 about 0.76.
  for (float& s : clip.samples) s = std::tanh(s);  // soft limit where notes pile up
  return clip;
}

}  // namespace Quorvel::Platform
