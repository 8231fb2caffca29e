/*
 * Opens an SDL window with an OpenGL context, reads its events, paces its frames and converts
 * pointer positions to game pixels. The constructor settles the video driver first, then the GL
 * attributes, the window and the context, since each step depends on the one before. PollEvents
 * updates the window's own state and then calls the listeners; SwapBuffers ends a frame and does
 * the waiting itself when vsync is not in force. Offscreen the real surface is only 1x1, so the
 * size queries answer from the options.
 */
#include "platform/shell/window.h"

#include <SDL2/SDL.h>
#include <stb/stb_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/log/log.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_canvas.h"
#endif

namespace Quorvel::Platform {
namespace {
Window* gCurrent = nullptr;

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

PixelRect FromSdl(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

[[maybe_unused]] std::vector<DisplayArea> Displays() {
  std::vector<DisplayArea> displays;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds, usable;
    // Stops instead of skipping, because a position in this list is used as SDL's display number;
    // leaving one out would shift those after it.
    if (SDL_GetDisplayBounds(i, &bounds) != 0) break;
    if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = bounds;
    displays.push_back({FromSdl(bounds), FromSdl(usable)});
  }
  return displays;
}

std::string Describe(const WindowPlacement& p) {
  return std::to_string(p.rect.width) + "x" + std::to_string(p.rect.height) + " at " +
         std::to_string(p.rect.x) + "," + std::to_string(p.rect.y) + " on display " +
         std::to_string(p.display) + (p.fullscreen ? ", fullscreen" : "");
}

// Wayland's client library prints its own error line when XDG_RUNTIME_DIR is missing, and no
// Wayland display can be reached without it; say so once here and let SDL try the others.
[[maybe_unused]] void SkipWaylandWithoutRuntimeDir() {
  // A driver named in the environment is the user's choice and is left alone.
  if (SDL_getenv("SDL_VIDEODRIVER")) return;
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  if (dir && *dir && ::stat(dir, &info) == 0 && S_ISDIR(info.st_mode)) return;
  Log::Warning(
      "window: XDG_RUNTIME_DIR is not set or not a folder, so no Wayland display can be "
      "reached; trying X11");
  // SDL tries these in order. Ending up on one of the last two means nothing can be shown, which
  // the constructor detects and reports as NoDisplayError.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,offscreen,dummy");
}
// OpenGL ES 3.0 in the browser (WebGL 2), and on the desktop when QUORVEL_GL_ES=1: the render
// tests run the browser's back end there too.
bool WantsOpenGlEs() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  const char* value = std::getenv("QUORVEL_GL_ES");
  return value && std::strcmp(value, "1") == 0;
#endif
}
}  // namespace

// A constructor that throws never runs its destructor, so each failure below first undoes what has
// been opened so far: the video subsystem, then also the window. SDL's error text is copied into
// the reason before that clean-up, which could change it.
Window::Window(const WindowOptions& options) : options_(options) {
  if (options_.width <= 0 || options_.height <= 0)
    throw std::invalid_argument("window: size " + std::to_string(options_.width) + "x" +
                                std::to_string(options_.height) + " is empty");
  // The hint outlives the window: a window after an offscreen one in the same process goes
  // back to the driver SDL would choose.
  if (options_.offscreen)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else {
#ifdef __EMSCRIPTEN__
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "emscripten");  // the page's canvas
#else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SkipWaylandWithoutRuntimeDir();
#endif
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::string reason = SdlError("window: SDL video cannot start");
    if (options_.offscreen) throw std::runtime_error(reason);
    throw NoDisplayError(reason);
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool headlessDriver =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (!options_.offscreen && headlessDriver) {
    // With no display SDL quietly picks a driver that shows nothing; a window nobody sees is
    // not what was asked for.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw NoDisplayError(std::string("window: no display to open a window on (SDL chose '") +
                         driver + "'); use --offscreen to render without one");
  }
  if (headlessDriver) options_.offscreen = true;  // SDL_VIDEODRIVER=offscreen asks for it too

  const bool es = WantsOpenGlEs();
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  // Frames are drawn into the renderer's own frame buffer; the window's buffers only take the
  // finished frame, and offscreen nothing: there a 1x1 surface without depth saves their
  // megabytes.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, options_.offscreen ? 0 : 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options_.offscreen ? 0 : 24);
  Uint32 flags = SDL_WINDOW_OPENGL;
  WindowPlacement place{{0, 0, 1, 1}, 0, false};
  if (!options_.offscreen) {
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    const glm::ivec2 canvas = WebCanvasSize({options_.width, options_.height});
    place = {{0, 0, canvas.x, canvas.y}, 0, false};
#else
    // The pointer's position picks the display for a first window; a usable remembered place takes
    // precedence.
    glm::ivec2 pointer{0, 0};
    SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
    place = PlaceWindow(options_.remembered, options_.windowSize, Displays(), pointer,
                        {options_.width, options_.height});
#endif
    if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  window_ = SDL_CreateWindow(options_.title.c_str(), place.rect.x, place.rect.y, place.rect.width,
                             place.rect.height, flags);
  if (!window_) {
    std::string reason = SdlError("window: cannot be created");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(reason);
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    std::string reason =
        SdlError(es ? "window: no OpenGL ES 3.0 context" : "window: no OpenGL 3.3 core context");
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(reason);
  }
  SDL_GL_MakeCurrent(window_, context_);
  if (!options_.offscreen) {
    SDL_SetWindowMinimumSize(window_, 90, 160);
    // Seeded from the chosen place because NoteWindowedRect does nothing when the window opens
    // fullscreen; otherwise placement() would have no windowed rect to give. For a windowed start
    // the next line replaces it with what the desktop really granted.
    windowedRect_ = place.rect;
    NoteWindowedRect();
    Log::Info("window: " + Describe(placement()));
    if (!options_.iconFile.empty()) SetIcon(options_.iconFile);
#ifdef __EMSCRIPTEN__
    vsync_ = true;  // the browser's animation frames pace the drawing
#else
    // A cap turns the swap interval off so that only SwapBuffers paces the frames; a cap of 30
    // gives a period of 1/30 s. vsync_ stays false, which is what makes SwapBuffers wait.
    if (options_.fpsCap > 0) {
      SDL_GL_SetSwapInterval(0);
      framePeriodSeconds_ = 1.0 / options_.fpsCap;
      Log::Info("window: drawing at most " + std::to_string(options_.fpsCap) +
                " frames per second");
    } else {
      // The interval is read back because a successful call alone does not show that it took
      // effect. If vsync_ ends up false, the default period of 1/60 s applies.
      vsync_ = options_.vsync && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1;
      if (options_.vsync && !vsync_)
        Log::Info("window: vsync cannot be set here; limiting frames to 60 per second");
    }
#endif
  }
  // Nothing below can throw, so gCurrent never points at a window whose construction failed.
  lastSwapTicks_ = SDL_GetPerformanceCounter();
  previous_ = gCurrent;
  gCurrent = this;
}

// Restores the window that was current before this one, so nested windows must be destroyed in the
// reverse order of their creation. The context goes before the window it was made for.
Window::~Window() {
  gCurrent = previous_;
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window* Window::CurrentOrNull() { return gCurrent; }

glm::ivec2 Window::windowSize() const {
  if (options_.offscreen) return {options_.width, options_.height};
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::drawableSize() const {
  if (options_.offscreen) return {options_.width, options_.height};
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

PixelRect Window::gameArea() const {
  if (options_.offscreen) return {0, 0, options_.width, options_.height};
  const glm::ivec2 d = drawableSize();
  return Letterbox(d.x, d.y, options_.width, options_.height);
}

std::optional<glm::vec2> Window::PointerToGame(glm::vec2 windowPoint) const {
  return WindowPointToGame(windowPoint, windowSize(), drawableSize(), gameArea());
}

// Scales window units to drawable pixels, moves the origin to the game area, clamps, then flips y.
// With a 540x960 window, a 1080x1920 drawable and a game area filling it, the point (270, 100)
// becomes (540, 200) from the top and so (540, 1719) from the bottom. An empty window size falls
// back to a scale of 1 to avoid dividing by zero.
glm::vec2 Window::PointerToScreen(glm::vec2 windowPoint) const {
  const PixelRect game = gameArea();
  const glm::ivec2 window = windowSize(), drawable = drawableSize();
  const glm::vec2 scale =
      window.x > 0 && window.y > 0 ? glm::vec2(drawable) / glm::vec2(window) : glm::vec2(1.0f);
  glm::vec2 p = windowPoint * scale - glm::vec2(game.x, game.y);
  p = glm::clamp(p, glm::vec2(0.0f), glm::vec2(game.width - 1, game.height - 1));
  return {p.x, static_cast<float>(game.height - 1) - p.y};
}

PresentTarget::Rect Window::drawableRect() const {
  const glm::ivec2 d = drawableSize();
  return {0, 0, d.x, d.y};
}

// In a drawable 1000 pixels high, a game area 700 high that starts 100 from the top gets y = 1000
// - 100 - 700 = 200, the height of the bar beneath it.
PresentTarget::Rect Window::gameViewport() const {
  const PixelRect g = gameArea();
  const glm::ivec2 d = drawableSize();
  // Letterbox rects count y from the top; GL counts from the bottom.
  return {g.x, d.y - g.y - g.height, g.width, g.height};
}

void Window::SwapBuffers() {
  if (beforeSwap_) beforeSwap_();
  SDL_GL_SwapWindow(window_);
  if (!vsync_) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto period = static_cast<std::uint64_t>(framePeriodSeconds_ * frequency);
    // The deadline counts from the last scheduled swap, not from now, so time spent drawing
    // shortens the wait.
    const std::uint64_t due = lastSwapTicks_ + period;
    std::uint64_t now = SDL_GetPerformanceCounter();
    // Whether or not it waits, now is at least due afterwards, so the unsigned now - due further
    // down cannot wrap.
    if (now < due) {
      const double wait = static_cast<double>(due - now) / frequency;
      // SDL_Delay may sleep longer than asked, so it gets whole milliseconds ending at least 1 ms
      // early, and the loop below spins through the rest. A wait of 10.5 ms sleeps 9 ms and spins
      // for about 1.5 ms.
      if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000.0));
      while ((now = SDL_GetPerformanceCounter()) < due) {
      }
    }
    // Keep to the schedule so frames average the period; a frame late by more than a
    // whole period restarts it instead of rushing to catch up.
    lastSwapTicks_ = now - due > period ? now : due;
  }
}

bool Window::fullscreen() const {
  // The mask contains SDL's plain fullscreen bit as well, so either kind of fullscreen counts.
  return !options_.offscreen && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// A fullscreen, minimized or maximized window keeps the last ordinary rect, which is the one worth
// reopening with.
void Window::NoteWindowedRect() {
  if (options_.offscreen || fullscreen() ||
      (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0)
    return;
  SDL_GetWindowPosition(window_, &windowedRect_.x, &windowedRect_.y);
  SDL_GetWindowSize(window_, &windowedRect_.width, &windowedRect_.height);
}

WindowPlacement Window::placement() const {
  if (options_.offscreen) return {{0, 0, options_.width, options_.height}, 0, false};
  // SDL returns a negative index on failure; display 0 stands in for it.
  return {windowedRect_, std::max(SDL_GetWindowDisplayIndex(window_), 0), fullscreen()};
}

// An icon is optional, so either failure only logs a warning and the window carries on without it.
void Window::SetIcon(const std::string& file) {
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes every image RGBA, matching the w * 4 row length and pixel format
  // below. The surface borrows these pixels without copying, so they are declared first and
  // therefore freed after it.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(file.c_str(), &w, &h, &channels, 4),
                                                   stbi_image_free);
  if (!pixels) {
    Log::Warning("window: the icon '" + file + "' cannot be read: " + stbi_failure_reason());
    return;
  }
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32),
      SDL_FreeSurface);
  if (!surface) {
    Log::Warning(SdlError(("window: the icon '" + file + "' cannot be used").c_str()));
    return;
  }
  SDL_SetWindowIcon(window_, surface.get());  // SDL keeps its own copy
}

void Window::ToggleFullscreen() {
  if (options_.offscreen) return;
  // Taken before the switch, while the windowed rect can still be read; on the way out of
  // fullscreen this call changes nothing.
  NoteWindowedRect();
  const bool full = fullscreen();
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning(SdlError("window: fullscreen cannot be switched"));
}

// Quitting is only recorded here; the window stays open until its owner acts on quitRequested().
void Window::HandleOwnEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quitRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) quitRequested_ = true;
      if (event.window.event == SDL_WINDOWEVENT_MOVED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        NoteWindowedRect();
      break;
    case SDL_KEYDOWN:
      // Without this a held F11 would flip fullscreen back and forth with each key repeat.
      if (event.key.repeat) break;
      if (event.key.keysym.sym == SDLK_F11) ToggleFullscreen();
      if (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL))
        quitRequested_ = true;
      break;
    default:
      break;
  }
}

// Drains the whole queue. The window handles each event first, so listeners see its updated state.
// A listener must not add or remove listeners while it is being called, as that would change the
// vector under this loop.
void Window::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    HandleOwnEvent(event);
    for (auto& [id, listener] : listeners_) listener(event);
  }
}

// Ids count up from 1 and are not reused after removal, so callers can keep 0 to mean no listener,
// as PauseControl does.
int Window::AddEventListener(EventListener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void Window::RemoveEventListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace Quorvel::Platform
