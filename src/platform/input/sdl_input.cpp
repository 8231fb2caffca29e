#include "platform/input/sdl_input.h"

#include <SDL.h>

#include "platform/input/gamepads.h"
#include "platform/input/sdl_key_map.h"

namespace Quorvel::Platform {
namespace {

glm::vec2 FlipInFocusWindow(const glm::vec2& p) {
  int height = 0;
  if (SDL_Window* window = SDL_GetMouseFocus()) SDL_GetWindowSize(window, nullptr, &height);
  return {p.x, static_cast<float>(height) - p.y};
}

}  // namespace

SdlInput::SdlInput(PointerMapping mapping)
    : mapping_(mapping ? std::move(mapping) : PointerMapping(FlipInFocusWindow)),
      gamepads_(std::make_unique<Gamepads>()) {}

SdlInput::~SdlInput() = default;

void SdlInput::Sample(InputState& state) {
  SampleSdlKeyboard(state);
  gamepads_->Sample(state);
  int x = 0, y = 0;
  const Uint32 buttons = SDL_GetMouseState(&x, &y);
  state.pointerHeld = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
  state.pointerPosition = mapping_({static_cast<float>(x), static_cast<float>(y)});
}

}  // namespace Quorvel::Platform
