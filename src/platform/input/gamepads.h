#pragma once
// Gamepads: SDL game controllers as input. Controllers are opened as they are plugged in and
// closed as they are pulled (each Sample looks for changes, so no event needs routing here).
// The d-pad's left and right and the left stick past its dead zone give PadLeft / PadRight,
// A gives PadA and Start PadStart; with several pads, a button counts as held when any pad
// holds it.
//
// The pad that last went from rest to a pressed button or a pushed stick is the one that last
// played; rumble goes to it (LastPlayedGamepad).

#include <SDL2/SDL.h>

#include <bitset>
#include <memory>
#include <vector>

#include "platform/input/input_state.h"

namespace Quorvel::Platform {

class Gamepads {
 public:
  // Starts SDL's game controller subsystem; without it (a warning) no pad is ever seen.
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Opens and closes pads as they come and go, then sets the pad keys of `state`.
  void Sample(InputState& state);
  std::size_t count() const { return pads_.size(); }

  // Stick deflection, out of 32767, below which the stick is at rest.
  static constexpr int kStickDeadZone = 12000;

 private:
  struct Close {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
  };
  struct Pad {
    SDL_JoystickID id = -1;
    std::unique_ptr<SDL_GameController, Close> controller;
    std::bitset<4> held;  // PadA, PadStart, PadLeft, PadRight
  };
  void Refresh();

  bool ready_ = false;
  std::vector<Pad> pads_;
};

// The instance id of the pad that last played, or -1 when none has (or it was pulled).
SDL_JoystickID LastPlayedGamepad();

}  // namespace Quorvel::Platform
