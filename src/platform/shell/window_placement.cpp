/*
 * Works out the opening rect from display rects alone, without calling SDL. PlaceWindow tries the
 * remembered place first, resizing it if needed and centring it when Reachable says too little
 * would show; without one it takes the display under the pointer and sizes a window with
 * FitFirstWindow.
 */
#include "platform/shell/window_placement.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Platform {
namespace {

// The right and bottom edges are outside, so a point on the border of two adjoining displays
// belongs to just one.
bool Contains(const PixelRect& r, glm::ivec2 p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

PixelRect Centred(const PixelRect& area, int width, int height) {
  return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

// How much of a window must stay in its display's usable area for the remembered place to
// count: its top inside, and enough of it to grab.
constexpr int kGrabWidth = 64, kGrabHeight = 32;

// On a display starting at x = 0, a window 540 wide at x = -480 shows only 60 units and fails the
// 64 needed; at x = -470 it shows 70 and passes. A window smaller than the grab size must be
// wholly visible. The top edge may not lie above the display, where the title bar would be out of
// reach.
bool Reachable(const PixelRect& window, const PixelRect& display) {
  const int left = std::max(window.x, display.x);
  const int right = std::min(window.x + window.width, display.x + display.width);
  const int top = std::max(window.y, display.y);
  const int bottom = std::min(window.y + window.height, display.y + display.height);
  return right - left >= std::min(kGrabWidth, window.width) &&
         bottom - top >= std::min(kGrabHeight, window.height) && window.y >= display.y;
}

}  // namespace

int DisplayAt(const std::vector<DisplayArea>& displays, glm::ivec2 point) {
  for (std::size_t i = 0; i < displays.size(); ++i)
    if (Contains(displays[i].bounds, point)) return static_cast<int>(i);
  return 0;
}

PixelRect FitFirstWindow(const DisplayArea& display, glm::ivec2 gameSize) {
  const PixelRect& usable = display.usable;
  // Empty sizes would divide by zero below, so they get at least 1x1 without fitting.
  if (gameSize.x <= 0 || gameSize.y <= 0 || usable.width <= 0 || usable.height <= 0)
    return Centred(usable, std::max(gameSize.x, 1), std::max(gameSize.y, 1));
  const double aspect = static_cast<double>(gameSize.x) / gameSize.y;
  // For a 540x960 game on a usable area of 1920x1045, the height is 940 (0.9 of 1045, rounded
  // down) and the width 940 * 0.5625 = 528.75, rounded to 529.
  double height = std::min<double>(gameSize.y, std::floor(usable.height * kFirstWindowHeightShare));
  if (height * aspect > usable.width) height = usable.width / aspect;
  const int h = std::max(1, static_cast<int>(height));
  const int w = std::max(1, static_cast<int>(std::lround(h * aspect)));
  // Rounding can push the width one past the usable area, hence the last limit.
  return Centred(usable, std::min(w, usable.width), h);
}

WindowPlacement PlaceWindow(const std::optional<WindowPlacement>& remembered,
                            const std::optional<glm::ivec2>& sizeGiven,
                            const std::vector<DisplayArea>& displays, glm::ivec2 pointer,
                            glm::ivec2 gameSize) {
  if (displays.empty()) {
    const glm::ivec2 size = sizeGiven.value_or(gameSize);
    return {{0, 0, size.x, size.y}, 0, false};
  }
  // The saved display number may belong to a screen since unplugged, and a saved rect may be
  // empty; either falls through to a first window.
  if (remembered && remembered->display >= 0 &&
      remembered->display < static_cast<int>(displays.size()) && remembered->rect.width > 0 &&
      remembered->rect.height > 0) {
    const DisplayArea& display = displays[static_cast<std::size_t>(remembered->display)];
    // Starting from a copy keeps the display and the fullscreen flag, even when the rect is
    // resized or centred.
    WindowPlacement place = *remembered;
    if (sizeGiven) {
      place.rect.width = sizeGiven->x;
      place.rect.height = sizeGiven->y;
    } else if (place.rect.width > display.usable.width ||
               place.rect.height > display.usable.height) {
      // Left on a larger screen than this one is now: a first window's size, where it was.
      const PixelRect fit = FitFirstWindow(display, {place.rect.width, place.rect.height});
      place.rect.width = fit.width;
      place.rect.height = fit.height;
    }
    if (Reachable(place.rect, display.usable)) return place;
    const PixelRect centred = Centred(display.usable, place.rect.width, place.rect.height);
    place.rect = centred;
    return place;
  }
  const int index = DisplayAt(displays, pointer);
  const DisplayArea& display = displays[static_cast<std::size_t>(index)];
  const PixelRect rect = sizeGiven ? Centred(display.usable, sizeGiven->x, sizeGiven->y)
                                   : FitFirstWindow(display, gameSize);
  return {rect, index, false};
}

}  // namespace Quorvel::Platform
