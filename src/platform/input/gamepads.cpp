/*
 * Keeps the open controllers and merges their buttons and sticks into one InputState. Refresh
 * matches the list of pads to what is attached, Apply feeds in one event at a time, and both use
 * Write to work out the merged state. Apply may refuse an event, which the caller must then offer
 * again in a later step. The pad that last played is shared through an atomic, which
 * LastPlayedGamepad reads.
 */
#include "platform/input/gamepads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "platform/log/log.h"

namespace Quorvel::Platform {
namespace {

std::atomic<SDL_JoystickID> gLastPlayed{-1};

// The order is that of PadKeyIndex's results and of the bits in a pad's held set; change them
// together.
constexpr KeyCode kPadKeys[] = {KeyCode::PadA, KeyCode::PadStart, KeyCode::PadLeft,
                                KeyCode::PadRight};

// The index into kPadKeys of a button, or -1 for a button the game does not use.
int PadKeyIndex(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return 0;
    case SDL_CONTROLLER_BUTTON_START:
      return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

SDL_JoystickID LastPlayedGamepad() { return gLastPlayed.load(); }

float Gamepads::StickShare(int axis) {
  const int past = std::abs(axis) - kStickDeadZone;
  if (past <= 0) return 0;
  // The share starts from 0 at the dead zone's edge, so the stick does not jump on leaving it. The
  // negative end, -32768, lies one beyond the positive maximum, and the limit holds it at -1.
  const float share = std::min(
      static_cast<float>(past) / static_cast<float>(SDL_JOYSTICK_AXIS_MAX - kStickDeadZone), 1.0f);
  return axis < 0 ? -share : share;
}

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
    // Clears the last-played id only if it is still this pad's. The exchange overwrites its first
    // argument on failure, hence the copy.
    gLastPlayed.compare_exchange_strong(expected, -1);
  }
  // Closes the pads before the subsystem they depend on is shut down.
  pads_.clear();
  if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The pointer is good only until pads_ next changes.
Gamepads::Pad* Gamepads::Find(SDL_JoystickID id) {
  const auto it =
      std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  return it == pads_.end() ? nullptr : &*it;
}

void Gamepads::Refresh(InputState& state) {
  if (!ready_) return;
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
    // Pads already open keep their entry, and with it the buttons and stick they hold.
    if (Find(id)) continue;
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
  // Written even when no pad came or went, so whatever a removed pad still held is released.
  Write(state);
}

void Gamepads::Write(InputState& state) const {
  std::bitset<4> held;
  float stick = 0;
  for (const Pad& pad : pads_) {
    held |= pad.held;
    // The stick pushed furthest wins; on a tie the earlier pad keeps it.
    if (std::abs(pad.stick) > std::abs(stick)) stick = pad.stick;
  }
  for (std::size_t i = 0; i < std::size(kPadKeys); ++i) state.SetKey(kPadKeys[i], held[i]);
  state.stick = stick;
}

bool Gamepads::Reads(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return PadKeyIndex(event.cbutton.button) >= 0;
    case SDL_CONTROLLERAXISMOTION:
      return event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
    default:
      return false;
  }
}

// Returns false when the event must wait for the next step. One step can show only one change per
// key: if A is pressed and released within a step, the press is taken and the release refused, so
// the press is not lost.
bool Gamepads::Apply(const SDL_Event& event, InputState& state, InputState& changed) {
  const bool button =
      event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP;
  Pad* pad = Find(button ? event.cbutton.which : event.caxis.which);
  // Also keeps PadKeyIndex's -1 from being used as a bit index below.
  if (!pad || !Reads(event)) return true;  // a pad pulled since, or a control not played
  const std::bitset<4> heldBefore = pad->held;
  const float stickBefore = pad->stick;
  if (button)
    pad->held[static_cast<std::size_t>(PadKeyIndex(event.cbutton.button))] =
        event.type == SDL_CONTROLLERBUTTONDOWN;
  else
    pad->stick = StickShare(event.caxis.value);

  InputState next = state;  // what all pads together hold with the event applied
  Write(next);
  // Only leaving or reaching rest counts as a stick change, so plain movement is never held back.
  // In "changed" the stick is just a flag for this.
  const bool stickRestChanged = (next.stick != 0) != (state.stick != 0);
  bool again = stickRestChanged && changed.stick != 0;
  // The merged states are compared, so a release on one pad while another holds the same key is no
  // change.
  for (KeyCode key : kPadKeys) again |= next.key(key) != state.key(key) && changed.key(key);
  if (again) {  // this step has seen that change already: the event waits for the next one
    // Undo the pad's change, so that offering the event again finds the same starting point.
    pad->held = heldBefore;
    pad->stick = stickBefore;
    return false;
  }
  for (KeyCode key : kPadKeys)
    if (next.key(key) != state.key(key)) changed.SetKey(key, true);
  if (stickRestChanged) changed.stick = 1;
  // A new press or a stick leaving rest makes this the last-played pad; releases do not.
  if ((pad->held & ~heldBefore).any() || (pad->stick != 0 && stickBefore == 0))
    gLastPlayed = pad->id;
  state = next;
  return true;
}

}  // namespace Quorvel::Platform
