#include "runner/game_sounds.h"

#include <array>
#include <future>

#include "platform/audio/synth.h"

namespace Quorvel::Behaviour {
namespace {

using Platform::AudioClip;
using Platform::Semitones;
using Platform::Synth;
using Platform::Wave;

Synth Pickup() {
  // Two quick rising square notes; the player pitches it up stage by stage.
  return Synth("Pickup")
      .Note({.wave = Wave::Square, .startHz = 660, .endHz = 990, .seconds = 0.06f, .volume = 0.22f})
      .Note({.wave = Wave::Square,
             .startHz = 990,
             .endHz = 1320,
             .seconds = 0.08f,
             .at = 0.05f,
             .volume = 0.2f});
}

Synth WrongPickup() {
  // A low buzz that sinks: clearly not the pickup blip.
  return Synth("WrongPickup")
      .Note({.wave = Wave::Saw,
             .startHz = 220,
             .endHz = 110,
             .seconds = 0.22f,
             .volume = 0.3f,
             .release = 0.08f,
             .vibratoHz = 30,
             .vibratoDepth = 0.04f});
}

Synth Whoosh(const char* name, float fromHz, float toHz, float seconds, float volume) {
  return Synth(name).Note({.wave = Wave::Noise,
                           .startHz = fromHz,
                           .endHz = toHz,
                           .seconds = seconds,
                           .volume = volume,
                           .attack = seconds * 0.35f,
                           .release = seconds * 0.5f});
}

Synth Coin() {
  return Synth("Coin")
      .Note({.wave = Wave::Sine,
             .startHz = 1318.5f,
             .endHz = 1318.5f,
             .seconds = 0.09f,
             .volume = 0.3f})
      .Note({.wave = Wave::Sine,
             .startHz = 1975.5f,
             .endHz = 1975.5f,
             .seconds = 0.3f,
             .at = 0.07f,
             .volume = 0.3f,
             .release = 0.25f})
      .Note({.wave = Wave::Triangle,
             .startHz = 3951,
             .endHz = 3951,
             .seconds = 0.2f,
             .at = 0.07f,
             .volume = 0.06f,
             .release = 0.18f});
}

Synth BoardHit() {
  return Synth("BoardHit")
      .Note({.wave = Wave::Sine,
             .startHz = 180,
             .endHz = 60,
             .seconds = 0.25f,
             .volume = 0.6f,
             .attack = 0.002f,
             .release = 0.2f})
      .Note({.wave = Wave::Noise,
             .startHz = 3000,
             .endHz = 400,
             .seconds = 0.08f,
             .volume = 0.3f,
             .attack = 0.001f,
             .release = 0.06f});
}

Synth Success() {
  // A rising major arpeggio and a held chord.
  Synth s("Success");
  const std::array<float, 4> notes{523.25f, 659.25f, 783.99f, 1046.5f};
  for (std::size_t i = 0; i < notes.size(); ++i)
    s.Note({.wave = Wave::Square,
            .startHz = notes[i],
            .endHz = notes[i],
            .seconds = 0.14f,
            .at = 0.12f * static_cast<float>(i),
            .volume = 0.16f});
  for (float hz : {523.25f, 659.25f, 783.99f, 1046.5f})
    s.Note({.wave = Wave::Triangle,
            .startHz = hz,
            .endHz = hz,
            .seconds = 0.7f,
            .at = 0.5f,
            .volume = 0.12f,
            .release = 0.4f,
            .vibratoHz = 6,
            .vibratoDepth = 0.004f});
  return s;
}

Synth Fail() {
  // Three falling notes, the last one drooping.
  Synth s("Fail");
  const std::array<float, 3> notes{392.0f, 349.23f, 311.13f};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const bool last = i + 1 == notes.size();
    s.Note({.wave = Wave::Triangle,
            .startHz = notes[i],
            .endHz = last ? notes[i] * 0.8f : notes[i],
            .seconds = last ? 0.6f : 0.2f,
            .at = 0.22f * static_cast<float>(i),
            .volume = 0.3f,
            .release = last ? 0.4f : 0.05f});
  }
  return s;
}

Synth Music() {
  // Eight seconds, four chords (C, A minor, F, G): a soft arpeggio over a sine bass. Every
  // note ends inside the loop, so it wraps without a click.
  Synth s("Music");
  const std::array<std::array<float, 4>, 4> chords{{{261.63f, 329.63f, 392.0f, 523.25f},
                                                    {220.0f, 261.63f, 329.63f, 440.0f},
                                                    {174.61f, 220.0f, 261.63f, 349.23f},
                                                    {196.0f, 246.94f, 293.66f, 392.0f}}};
  const std::array<int, 8> pattern{0, 1, 2, 3, 2, 1, 2, 1};
  for (std::size_t c = 0; c < chords.size(); ++c) {
    const float bar = 2.0f * static_cast<float>(c);
    const float bass = chords[c][0] / 2;
    s.Note({.wave = Wave::Sine,
            .startHz = bass,
            .endHz = bass,
            .seconds = 1.9f,
            .at = bar,
            .volume = 0.12f,
            .attack = 0.05f,
            .release = 0.5f});
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const float hz = chords[c][static_cast<std::size_t>(pattern[i])];
      s.Note({.wave = Wave::Triangle,
              .startHz = hz,
              .endHz = hz,
              .seconds = 0.22f,
              .at = bar + 0.25f * static_cast<float>(i),
              .volume = 0.07f,
              .attack = 0.01f,
              .release = 0.15f});
    }
  }
  s.Note({.seconds = 0.01f, .at = 7.99f, .volume = 0});  // pads the loop to exactly 8 s
  return s;
}

// With `synthesise` false the clips keep their names but no samples: for a process that plays
// no sound, whose back end only notes what is played.
GameSounds Build(bool synthesise) {
  const auto make = [synthesise](const Synth& synth) {
    return std::make_shared<const AudioClip>(synthesise ? synth.Build() : synth.Silent());
  };
  return {
      .pickup = make(Pickup()),
      .wrongPickup = make(WrongPickup()),
      .gate = make(Whoosh("Gate", 300, 4000, 0.35f, 0.45f)),
      .coin = make(Coin()),
      .launch = make(Whoosh("Launch", 200, 6000, 0.7f, 0.55f)),
      .boardHit = make(BoardHit()),
      .success = make(Success()),
      .fail = make(Fail()),
      .music = make(Music()),
  };
}

// The clips of the process: the first of Prepare, PrepareSilent or Get decides which. The
// static's initialisation is thread-safe and the future's get() happens after the worker's
// writes, so readers on any thread see whole clips; nothing writes the clips after that.
const std::shared_future<GameSounds>& Building(bool synthesise = true) {
#ifdef __EMSCRIPTEN__
  // The browser build has no threads: the clips are made when first asked for.
  constexpr auto kAside = std::launch::deferred;
#else
  constexpr auto kAside = std::launch::async;
#endif
  static const std::shared_future<GameSounds> sounds =
      synthesise ? std::async(kAside, Build, true).share()
                 : std::async(std::launch::deferred, Build, false).share();
  return sounds;
}

}  // namespace

void GameSounds::Prepare() { Building(); }

void GameSounds::PrepareSilent() { Building(false); }

const GameSounds& GameSounds::Get() { return Building().get(); }

}  // namespace Quorvel::Behaviour
