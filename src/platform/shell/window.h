#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, or an offscreen surface
// (SDL's offscreen driver: EGL, no display needed) when asked for one.
//
// The window is portrait (the requested size's aspect, 9:16 by default), resizable, and
// letterboxes the game into whatever shape it is given; its viewport is in drawable pixels,
// so high-DPI screens draw at full resolution. F11 toggles fullscreen; closing it or Ctrl+Q
// asks to quit. A shown window opens where it was left last time (see WindowPlacement), or
// fitted to the display the pointer is on. Vsync is asked for unless a frame cap is; with a
// cap, or where the swap interval cannot be set (then at 60 Hz), SwapBuffers waits out the
// rest of the frame instead.
//
// PollEvents is the one place that reads SDL's event queue: it handles the window's own
// events and hands every event to the listeners (the input source).

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/render_backend.h"
#include "platform/shell/letterbox.h"
#include "platform/shell/window_placement.h"

struct SDL_Window;
union SDL_Event;

namespace Quorvel::Platform {

struct WindowOptions {
  int width = 540;  // the game's screen in pixels; also the window's first size
  int height = 960;
  bool offscreen = false;
  bool vsync = true;
  int fpsCap = 0;  // frames a second at most, paced by the window; 0: vsync where it can be set
  std::string title = "Quorvel";
  // Where a shown window opens (see PlaceWindow): the place it was left in last time, and a
  // size asked for, which wins over the remembered and the fitted size.
  std::optional<WindowPlacement> remembered{};
  std::optional<glm::ivec2> windowSize{};
  std::string iconFile{};  // a PNG for the title bar and task bar; empty: the desktop's default
};

// Thrown when a window was asked for and no display can show one.
class NoDisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Window final : public PresentTarget {
 public:
  // Opens the window and makes its GL context current. Throws NoDisplayError when a window
  // is asked for and there is no display, std::runtime_error with SDL's reason otherwise.
  explicit Window(const WindowOptions& options);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The open window, or nullptr.
  static Window* CurrentOrNull();

  bool offscreen() const { return options_.offscreen; }
  bool vsync() const { return vsync_; }
  const WindowOptions& options() const { return options_; }

  // The game area in drawable pixels (offscreen: the requested size).
  PixelRect gameArea() const;
  glm::ivec2 windowSize() const;
  glm::ivec2 drawableSize() const;
  // A pointer position in window units to game pixels (y from the top); nothing in the bars.
  std::optional<glm::vec2> PointerToGame(glm::vec2 windowPoint) const;
  // The same in screen pixels (origin at the lower left), held to the game area's edge.
  glm::vec2 PointerToScreen(glm::vec2 windowPoint) const;

  void PollEvents();
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }
  void ToggleFullscreen();
  bool fullscreen() const;
  // The shown window's place now, to open there next time: its windowed rect (also while
  // fullscreen), its display and whether it is fullscreen.
  WindowPlacement placement() const;

  // For libraries that draw into the window themselves (the developer UI).
  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }
  // Called in SwapBuffers right before the swap, over the presented frame (nullptr: none).
  void SetBeforeSwap(std::function<void()> hook) { beforeSwap_ = std::move(hook); }

  using EventListener = std::function<void(const SDL_Event&)>;
  int AddEventListener(EventListener listener);
  void RemoveEventListener(int id);

  // PresentTarget
  bool presents() const override { return !options_.offscreen; }
  Rect drawableRect() const override;
  Rect gameViewport() const override;
  void SwapBuffers() override;

 private:
  void HandleOwnEvent(const SDL_Event& event);
  void SetIcon(const std::string& file);
  // Remembers the windowed rect while the window is not fullscreen.
  void NoteWindowedRect();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool vsync_ = false;
  double framePeriodSeconds_ = 1.0 / 60.0;  // the pace of SwapBuffers without vsync
  bool quitRequested_ = false;
  PixelRect windowedRect_;
  std::uint64_t lastSwapTicks_ = 0;
  std::vector<std::pair<int, EventListener>> listeners_;
  std::function<void()> beforeSwap_;
  int nextListener_ = 1;
  Window* previous_ = nullptr;
};

}  // namespace Quorvel::Platform
