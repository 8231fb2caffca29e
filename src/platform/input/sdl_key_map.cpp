/*
 * Translates scancodes to key codes through a table in which an entry's index is the key code's
 * value.
 */
#include "platform/input/sdl_key_map.h"

#include <SDL.h>

#include <iterator>

namespace Quorvel::Platform {
namespace {

// Keep this in KeyCode's order: SDL_SCANCODE_A is at index 4, the value of KeyCode::A. The assert
// checks only the length, so swapped entries would still compile.
constexpr SDL_Scancode kScancodes[] = {
    SDL_SCANCODE_SPACE, SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F11,
    SDL_SCANCODE_A,     SDL_SCANCODE_D,      SDL_SCANCODE_O,      SDL_SCANCODE_P,
    SDL_SCANCODE_LEFT,  SDL_SCANCODE_RIGHT,  SDL_SCANCODE_UP,     SDL_SCANCODE_DOWN,
    SDL_SCANCODE_F1,
};
static_assert(std::size(kScancodes) == static_cast<std::size_t>(kFirstPadKey),
              "one scancode per keyboard key code");

}  // namespace

std::optional<KeyCode> KeyOfScancode(int scancode) {
  if (scancode == SDL_SCANCODE_KP_ENTER) scancode = SDL_SCANCODE_RETURN;
  for (std::size_t i = 0; i < std::size(kScancodes); ++i)
    if (kScancodes[i] == scancode) return static_cast<KeyCode>(i);
  return std::nullopt;
}

}  // namespace Quorvel::Platform
