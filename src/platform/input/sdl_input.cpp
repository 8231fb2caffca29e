#include "platform/input/sdl_input.h"

#include <SDL.h>

namespace Quorvel::Platform {
namespace {

constexpr SDL_Scancode kScancodes[] = {
    SDL_SCANCODE_SPACE, SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F11,
    SDL_SCANCODE_A,     SDL_SCANCODE_D,      SDL_SCANCODE_O,      SDL_SCANCODE_P,
    SDL_SCANCODE_LEFT,  SDL_SCANCODE_RIGHT,  SDL_SCANCODE_UP,     SDL_SCANCODE_DOWN,
    SDL_SCANCODE_F1,
};
static_assert(std::size(kScancodes) == static_cast<std::size_t>(KeyCode::kCount),
              "one scancode per key code");

glm::vec2 FlipInFocusWindow(const glm::vec2& p) {
  int height = 0;
  if (SDL_Window* window = SDL_GetMouseFocus()) SDL_GetWindowSize(window, nullptr, &height);
  return {p.x, static_cast<float>(height) - p.y};
}

}  // namespace

SdlInput::SdlInput(PointerMapping mapping)
    : mapping_(mapping ? std::move(mapping) : PointerMapping(FlipInFocusWindow)) {}

void SdlInput::Sample(InputState& state) {
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (std::size_t i = 0; i < std::size(kScancodes); ++i) {
    const int code = kScancodes[i];
    state.SetKey(static_cast<KeyCode>(i), keys && code < count && keys[code] != 0);
  }
  int x = 0, y = 0;
  const Uint32 buttons = SDL_GetMouseState(&x, &y);
  state.pointerHeld = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
  state.pointerPosition = mapping_({static_cast<float>(x), static_cast<float>(y)});
}

}  // namespace Quorvel::Platform
