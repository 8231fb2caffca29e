// The input of a person at the window: the window's events reach the engine's input, mapped
// through the window's letterbox, for as long as the engine lives.

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/input/input.h"
#include "platform/shell/backend_sets.h"
#include "platform/shell/window.h"
#include "support/gl_driver_pin.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

SDL_Event Button(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  return e;
}

TEST(WindowInputTest, TheWindowsEventsArriveThroughItsLetterboxWhileTheEngineLives) {
  std::optional<Window> window;
  try {
    window.emplace(WindowOptions{.width = 90, .height = 160, .offscreen = true});
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no window can be made here: " << e.what();
  }
  Testing::PinLoadedGlDrivers();  // see gl_driver_pin.h
  {
    EngineBackends set = WindowBackends(*window);
    set.input = WindowInput(*window);  // as for a person at a window that is shown
    Engine engine(EngineOptions{.assetsDir = Testing::AssetsDir()}, std::move(set));

    Push(Button(SDL_MOUSEBUTTONDOWN, 30, 40));
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    window->PollEvents();
    engine.StepFixed();
    const Input& input = engine.Get<Input>();
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_EQ(input.pointerPosition(), window->PointerToScreen({30, 40}));
    EXPECT_TRUE(input.GetTapDown());
  }
  // With the engine gone, the window's next events reach no one.
  Push(Button(SDL_MOUSEBUTTONUP, 30, 40));
  window->PollEvents();
}

}  // namespace
}  // namespace Quorvel::Platform
