#pragma once
// GameSounds: the game's sound effects and its music loop, synthesised once per process at
// start-up (the game ships no sound files). Each clip's name is the one a test sees played.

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

  // Built on first use; the same clips for the rest of the process.
  static const GameSounds& Get();
};

}  // namespace Quorvel::Behaviour
