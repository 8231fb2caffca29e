/*
 * Toggles the engine's pause on Escape and calls FocusLost when the game's window loses focus. The
 * constructor hooks the window's events unless the run is headless or offscreen, and the
 * destructor removes that hook.
 */
#include "platform/app/pause_control.h"

#include <SDL2/SDL.h>

#include "platform/app/system_registry.h"
#include "platform/app/window.h"
#include "platform/input/input.h"

namespace Quorvel::Platform {

// After Input (100), before the canvases (200).
QUORVEL_ENGINE_SYSTEM(PauseControl, 150, FramePhase::Input);

PauseControl::PauseControl(Engine& engine) : engine_(engine) {
  Window* window = engine.options().headless ? nullptr : Window::CurrentOrNull();
  if (window && !window->offscreen())
    windowListener_ = window->AddEventListener([this](const SDL_Event& event) {
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        FocusLost();
    });
}

PauseControl::~PauseControl() {
  // 0 means no listener was added. The window is looked up again because it may already be gone.
  if (windowListener_ != 0)
    if (Window* window = Window::CurrentOrNull()) window->RemoveEventListener(windowListener_);
}

void PauseControl::Step(FramePhase) {
  const Input* input = engine_.Find<Input>();
  if (input && input->GetKeyDown(KeyCode::Escape)) engine_.SetPaused(!engine_.paused());
}

}  // namespace Quorvel::Platform
