#pragma once
// Fitting the game's portrait screen into a window of any shape: the largest centred rect
// of the game's aspect, black bars around it; and pointer positions mapped into it.

#include <glm/glm.hpp>
#include <optional>

namespace Quorvel::Platform {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The rect of aspect `aspectWidth : aspectHeight` that fills as much of `outerWidth x
// outerHeight` as it can, centred. Zero-sized outer sizes give an empty rect.
PixelRect Letterbox(int outerWidth, int outerHeight, int aspectWidth, int aspectHeight);

// A pointer at `windowPoint` (window units, y from the top) in a window of `windowSize`
// whose drawable is `drawableSize`: its place inside `game` (drawable pixels, y from the top
// of the game area), or nothing when it falls in a bar.
std::optional<glm::vec2> WindowPointToGame(glm::vec2 windowPoint, glm::ivec2 windowSize,
                                           glm::ivec2 drawableSize, const PixelRect& game);

}  // namespace Quorvel::Platform
