#pragma once
// The usual sets of back ends, for the program (which picks one) and for tests and tools.
//
//   HeadlessBackends()      the null renderer, silent recording sound and haptics, scripted
//                           input, Bullet physics, no window: touches no display, sound card
//                           or controller.
//   WindowBackends(window)  OpenGL on the window (open or offscreen), the sound card through
//                           SDL (silent recording sound, with one warning, when none opens),
//                           controller rumble (navigator.vibrate in the browser), Bullet
//                           physics, and as input the window's events (WindowInput) or,
//                           offscreen, a scripted source.
//
// The window must outlive the engine made with its set.

#include <memory>

#include "platform/backends/engine_backends.h"
#include "platform/input/sdl_input.h"

namespace Quorvel::Platform {

EngineBackends HeadlessBackends();
EngineBackends WindowBackends(Window& window);
// Whether WindowBackends on a window of this kind plays through a sound device: offscreen with
// nothing to play through, it only notes what is played.
bool WindowBackendsPlaySound(bool offscreen);

// The input of a person at the window: keyboard, pointer and touch from its events (SdlInput,
// through the letterbox) and the game controllers. Listens to the window while it lives.
std::unique_ptr<InputSource> WindowInput(Window& window);

// What WindowInput makes; the loop reads its events' latency through events().
class WindowEventInput final : public InputSource {
 public:
  explicit WindowEventInput(Window& window);
  ~WindowEventInput() override;
  WindowEventInput(const WindowEventInput&) = delete;
  WindowEventInput& operator=(const WindowEventInput&) = delete;

  void Sample(InputState& state) override { input_.Sample(state); }
  SdlInput& events() { return input_; }

 private:
  Window& window_;
  SdlInput input_;
  int listener_;
};

}  // namespace Quorvel::Platform
