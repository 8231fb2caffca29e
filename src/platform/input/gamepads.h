#pragma once
// Gamepads: SDL game controllers as input. Controllers are opened as they are plugged in and
// closed as they are pulled (Refresh looks for changes each step; a pulled pad lets go of all
// it held). What they do arrives as SDL's controller events, which the window's event source
// (SdlInput) queues with the others and applies one change per step, so a quick tap of A
// within one drawn frame is a down in one step and an up in a later one.
//
// The d-pad's left and right give PadLeft / PadRight, A gives PadA and Start PadStart; with
// several pads a button counts as held when any pad holds it. The left stick's sideways
// deflection past its dead zone is InputState::stick, in proportion (the pad pushed furthest
// counts).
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

  // Opens and closes pads as they come and go, and sets the pad keys and the stick of `state`
  // to what the pads still there hold.
  void Refresh(InputState& state);
  // Whether `event` is a controller event that Apply reads.
  static bool Reads(const SDL_Event& event);
  // Applies a controller event to `state`; false (and nothing applied) when it would change a
  // pad key, or move the stick off or back to rest, a second time in this step (the marks of
  // what this step changed are in `changed`; a stick change marks changed.stick).
  bool Apply(const SDL_Event& event, InputState& state, InputState& changed);
  std::size_t count() const { return pads_.size(); }

  // Stick deflection, out of 32767, below which the stick is at rest.
  static constexpr int kStickDeadZone = 12000;
  // A stick axis as a share of its travel past the dead zone, -1..1.
  static float StickShare(int axis);

 private:
  struct Close {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
  };
  struct Pad {
    SDL_JoystickID id = -1;
    std::unique_ptr<SDL_GameController, Close> controller;
    std::bitset<4> held;  // PadA, PadStart, PadLeft, PadRight
    float stick = 0;
  };
  Pad* Find(SDL_JoystickID id);
  void Write(InputState& state) const;

  bool ready_ = false;
  std::vector<Pad> pads_;
};

// The instance id of the pad that last played, or -1 when none has (or it was pulled).
SDL_JoystickID LastPlayedGamepad();

}  // namespace Quorvel::Platform
