#pragma once
// GameSounds: the game's sound effects and its music loop, synthesised once per process (the
// game ships no sound files). Each clip's name is the one a test sees played.
//
// Synthesis takes a while, so Prepare() starts it on a thread of its own as the program starts
// and the window, the renderer and the scene come up meanwhile; Get() waits for what is left.

#include <memory>

#include "platform/audio/audio_clip.h"

namespace Quorvel::Behaviour {

struct GameSounds {
  std::shared_ptr<const Platform::AudioClip> pickup;       // "Pickup": pitched by the stage
  std::shared_ptr<const Platform::AudioClip> wrongPickup;  // "WrongPickup": against the way
  std::shared_ptr<const Platform::AudioClip> gate;         // "Gate": a whoosh
  std::shared_ptr<const Platform::AudioClip> coin;         // "Coin": a two-note chime
  std::shared_ptr<const Platform::AudioClip> launch;       // "Launch": the finale's take-off
  std::shared_ptr<const Platform::AudioClip> boardHit;     // "BoardHit"
  std::shared_ptr<const Platform::AudioClip> success;      // "Success": a fanfare
  std::shared_ptr<const Platform::AudioClip> fail;         // "Fail"
  std::shared_ptr<const Platform::AudioClip> music;        // "Music": loops quietly

  // Starts building the clips on a worker thread (once; later calls do nothing).
  static void Prepare();
  // For a process that plays no sound (headless): the clips are named and empty, and nothing
  // is synthesised. Only before the first Prepare or Get; after them it does nothing.
  static void PrepareSilent();
  // The clips, built by the worker (started here if Prepare() was not called); waits for it
  // to finish. The same clips for the rest of the process.
  static const GameSounds& Get();
};

}  // namespace Quorvel::Behaviour
