#pragma once
// SdlInput: keyboard, game controllers (see Gamepads) and the primary pointer from SDL events. The
// mouse's left button is the pointer, and so is the first finger on a touch screen while it is down
// (later fingers do not steer). SDL's mouse events made up from touches are ignored, so a touch
// counts once.
//
// The window owner pumps SDL's events and hands each to Queue. Each simulation step's Sample
// applies queued events in order up to the first one that would change a key or the pointer
// a second time (or move the pointer after it went down or up), so a press and its release
// within one rendered frame are a down in one step and an up in a later one, each where it
// happened, and no event is seen by two steps. Game controllers' button and stick events go
// the same way (see Gamepads).

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/input/event_latency.h"
#include "platform/input/input_state.h"

union SDL_Event;

namespace Quorvel::Platform {

class Gamepads;

class SdlInput final : public InputSource {
 public:
  // Maps a pointer position in window units (origin at the upper left) to screen pixels
  // (origin at the lower left), e.g. through the letterbox. By default the window's height
  // flips y.
  using PointerMapping = std::function<glm::vec2(const glm::vec2& windowPixels)>;
  // The window's size in window units, to place touches (SDL gives them from 0 to 1). By
  // default the size of the window (by SDL's window id) the touch came from.
  using WindowSize = std::function<glm::vec2(std::uint32_t windowId)>;

  explicit SdlInput(PointerMapping mapping = {}, WindowSize windowSize = {});
  ~SdlInput() override;

  // Keeps the events that are input (others are let go).
  void Queue(const SDL_Event& event);
  std::size_t queuedEvents() const;
  void Sample(InputState& state) override;
  // How long the events taken so far waited for the step that took them.
  const EventLatency& latency() const { return latency_; }
  // Leaves events stamped before now out of latency() (those that waited through start-up).
  void MeasureLatencyFromNow();

 private:
  struct Events;
  std::unique_ptr<Events> events_;
  std::unique_ptr<Gamepads> gamepads_;
  EventLatency latency_;
  std::uint32_t latencyFrom_ = 0;  // SDL ticks
};

}  // namespace Quorvel::Platform
