#include "platform/input/gamepads.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/log/log.h"

namespace Quorvel::Platform {
namespace {

std::atomic<SDL_JoystickID> gLastPlayed{-1};

constexpr KeyCode kPadKeys[] = {KeyCode::PadA, KeyCode::PadStart, KeyCode::PadLeft,
                                KeyCode::PadRight};

std::bitset<4> HeldOn(SDL_GameController* c) {
  auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
  const int stick = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
  std::bitset<4> held;
  held[0] = button(SDL_CONTROLLER_BUTTON_A);
  held[1] = button(SDL_CONTROLLER_BUTTON_START);
  held[2] = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || stick < -Gamepads::kStickDeadZone;
  held[3] = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || stick > Gamepads::kStickDeadZone;
  return held;
}

}  // namespace

SDL_JoystickID LastPlayedGamepad() { return gLastPlayed.load(); }

Gamepads::Gamepads() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("gamepads: no game controller support: ") + SDL_GetError());
    return;
  }
  ready_ = true;
}

Gamepads::~Gamepads() {
  for (const Pad& pad : pads_) {
    SDL_JoystickID expected = pad.id;
    gLastPlayed.compare_exchange_strong(expected, -1);
  }
  pads_.clear();
  if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::Refresh() {
  std::erase_if(pads_, [](const Pad& pad) {
    const bool gone = !SDL_GameControllerGetAttached(pad.controller.get());
    if (gone) {
      Log::Info("gamepads: controller " + std::to_string(pad.id) + " removed");
      SDL_JoystickID expected = pad.id;
      gLastPlayed.compare_exchange_strong(expected, -1);
    }
    return gone;
  });
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; }))
      continue;
    Pad pad;
    pad.id = id;
    pad.controller.reset(SDL_GameControllerOpen(i));
    if (!pad.controller) {
      Log::Warning("gamepads: cannot open controller " + std::to_string(i) + ": " + SDL_GetError());
      continue;
    }
    const char* name = SDL_GameControllerName(pad.controller.get());
    Log::Info(std::string("gamepads: controller ") + std::to_string(id) + " added (" +
              (name ? name : "unnamed") + ")");
    pads_.push_back(std::move(pad));
  }
}

void Gamepads::Sample(InputState& state) {
  for (KeyCode key : kPadKeys) state.SetKey(key, false);
  if (!ready_) return;
  Refresh();
  for (Pad& pad : pads_) {
    const std::bitset<4> held = HeldOn(pad.controller.get());
    if ((held & ~pad.held).any()) gLastPlayed = pad.id;
    pad.held = held;
    for (std::size_t i = 0; i < std::size(kPadKeys); ++i)
      if (held[i]) state.SetKey(kPadKeys[i], true);
  }
}

}  // namespace Quorvel::Platform
