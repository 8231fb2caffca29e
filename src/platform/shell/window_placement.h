#pragma once
// Where the game's window opens: the place it was left in last time when that is still on a
// display, else a first window that fits the display the pointer is on. Pure arithmetic on
// display rects, so it can be checked without a display.

#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/shell/letterbox.h"

namespace Quorvel::Platform {

// A window's place between launches: its windowed rect in screen units (the title bar and
// frame are the desktop's, outside it), the display it was on, and whether it was fullscreen.
struct WindowPlacement {
  PixelRect rect;
  int display = 0;
  bool fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

struct DisplayArea {
  PixelRect bounds;  // the whole display
  PixelRect usable;  // without the desktop's panels and docks
};

// A first window's share of the usable height at most; the rest keeps the title bar and the
// desktop's panels in view.
inline constexpr float kFirstWindowHeightShare = 0.9f;

// The display holding `point`, else the first (0 when there are none).
int DisplayAt(const std::vector<DisplayArea>& displays, glm::ivec2 point);

// The first window on `display`: the game's shape (`gameSize`), no larger than the game's own
// size, at most kFirstWindowHeightShare of the usable height and as wide as the usable width,
// centred in the usable area.
PixelRect FitFirstWindow(const DisplayArea& display, glm::ivec2 gameSize);

// The window's place at start-up. `remembered`, when its display is still there and its top
// is still inside that display's usable area (else centred there); otherwise a first window on the
// display at `pointer`. `sizeGiven` (the command line's) replaces the size either way, centred
// where no remembered place applies. A remembered window too large for its display now is fitted.
WindowPlacement PlaceWindow(const std::optional<WindowPlacement>& remembered,
                            const std::optional<glm::ivec2>& sizeGiven,
                            const std::vector<DisplayArea>& displays, glm::ivec2 pointer,
                            glm::ivec2 gameSize);

}  // namespace Quorvel::Platform
