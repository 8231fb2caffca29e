/*
 * Turns SDL events into one input state per step. Queue filters events into a first-in, first-out
 * queue, and Sample, after refreshing the gamepads, drains it through the gamepads' Apply or
 * Events::Apply until one of them refuses. Both write to the same state and the same record of
 * changes. A refused event stays at the front and is tried first in the next step, so events
 * behind it wait too and their order is kept.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <deque>
#include <optional>

#include "platform/input/gamepads.h"
#include "platform/input/sdl_key_map.h"

namespace Quorvel::Platform {
namespace {

// SDL counts y downwards from the top: in a window 600 high, y = 100 becomes 500.
glm::vec2 FlipInFocusWindow(const glm::vec2& p) {
  int height = 0;
  if (SDL_Window* window = SDL_GetMouseFocus()) SDL_GetWindowSize(window, nullptr, &height);
  return {p.x, static_cast<float>(height) - p.y};
}

glm::vec2 SizeOfWindow(std::uint32_t id) {
  int width = 0, height = 0;
  if (SDL_Window* window = SDL_GetWindowFromID(id)) SDL_GetWindowSize(window, &width, &height);
  return {static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace

struct SdlInput::Events {
  // Applies one event to `state`; false (and nothing applied) when it would change a button
  // already changed in this step.
  bool Apply(const SDL_Event& event, InputState& state, InputState& changed);
  static bool SetPointer(bool held, InputState& state, InputState& changed);

  PointerMapping mapping;
  WindowSize windowSize;
  std::deque<SDL_Event> queue;
  std::optional<SDL_FingerID> steeringFinger;  // the finger that is the pointer, while down
};

// Calling an empty std::function throws, so a missing mapping or size function is replaced by its
// default here.
SdlInput::SdlInput(PointerMapping mapping, WindowSize windowSize)
    : events_(std::make_unique<Events>(
          Events{mapping ? std::move(mapping) : PointerMapping(FlipInFocusWindow),
                 windowSize ? std::move(windowSize) : WindowSize(SizeOfWindow),
                 {},
                 {}})),
      gamepads_(std::make_unique<Gamepads>()) {}

SdlInput::~SdlInput() = default;

std::size_t SdlInput::queuedEvents() const { return events_->queue.size(); }

void SdlInput::Queue(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Apply dereferences KeyOfScancode's result without testing it, so scancodes with no key
      // code must be stopped here.
      if (event.key.repeat == 0 && KeyOfScancode(event.key.keysym.scancode))
        events_->queue.push_back(event);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
        events_->queue.push_back(event);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID) events_->queue.push_back(event);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      events_->queue.push_back(event);
      break;
    default:
      if (Gamepads::Reads(event)) events_->queue.push_back(event);
      break;
  }
}

void SdlInput::MeasureLatencyFromNow() { latencyFrom_ = SDL_GetTicks(); }

void SdlInput::Sample(InputState& state) {
  InputState changed;  // the buttons this step has changed already
  gamepads_->Refresh(state);
  auto& queue = events_->queue;
  const std::uint32_t now = SDL_GetTicks();
  while (!queue.empty()) {
    const SDL_Event& event = queue.front();
    const bool applied = Gamepads::Reads(event) ? gamepads_->Apply(event, state, changed)
                                                : events_->Apply(event, state, changed);
    if (!applied) break;
    // Only applied events are measured, so one held over to a later step counts its whole wait.
    // The event is a reference to the queue's front and must be read before pop_front.
    if (event.common.timestamp >= latencyFrom_) latency_.Add(event.common.timestamp, now);
    queue.pop_front();
  }
}

bool SdlInput::Events::SetPointer(bool held, InputState& state, InputState& changed) {
  // An event that changes nothing is accepted first, so a redundant one never holds up the queue.
  // For a press and release queued together, the press sets changed.pointerHeld, the release is
  // refused, and the next Sample accepts it because its record starts blank.
  if (state.pointerHeld == held) return true;
  if (changed.pointerHeld) return false;
  changed.pointerHeld = true;
  state.pointerHeld = held;
  return true;
}

bool SdlInput::Events::Apply(const SDL_Event& event, InputState& state, InputState& changed) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const KeyCode key = *KeyOfScancode(event.key.keysym.scancode);
      const bool held = event.type == SDL_KEYDOWN;
      if (state.key(key) == held) return true;
      if (changed.key(key)) return false;
      // In `changed` a set key means it was altered in this step, whether it went down or up.
      changed.SetKey(key, true);
      state.SetKey(key, held);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const glm::vec2 position =
          mapping({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      // The position is stored only after SetPointer accepts, so a refused release does not move
      // the pointer in the step that shows the press.
      if (!SetPointer(event.type == SDL_MOUSEBUTTONDOWN, state, changed)) return false;
      state.pointerPosition = position;
      return true;
    }
    case SDL_MOUSEMOTION:
      if (changed.pointerHeld) return false;  // the press is seen where it happened
      state.pointerPosition =
          mapping({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const SDL_TouchFingerEvent& touch = event.tfinger;
      if (event.type == SDL_FINGERDOWN && steeringFinger) return true;  // a second finger
      // An empty optional equals no finger id, so motions and lifts are also consumed while no
      // finger steers.
      if (event.type != SDL_FINGERDOWN && steeringFinger != touch.fingerId) return true;
      if (event.type == SDL_FINGERMOTION && changed.pointerHeld) return false;
      if (event.type != SDL_FINGERMOTION &&
          !SetPointer(event.type == SDL_FINGERDOWN, state, changed))
        return false;
      // The finger is recorded or forgotten only once SetPointer has accepted. Done earlier, a
      // refused touch would look like a second finger on its retry, and a refused lift would no
      // longer match its finger, leaving the pointer held.
      if (event.type == SDL_FINGERDOWN) steeringFinger = touch.fingerId;
      if (event.type == SDL_FINGERUP) steeringFinger.reset();
      // Touches come as shares of the window: x = 0.5 in a window 400 wide is 200 before mapping.
      state.pointerPosition = mapping(glm::vec2(touch.x, touch.y) * windowSize(touch.windowID));
      return true;
    }
    default:
      return true;
  }
}

}  // namespace Quorvel::Platform
