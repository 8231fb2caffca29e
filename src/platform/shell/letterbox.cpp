#include "platform/shell/letterbox.h"

#include <cstdint>

namespace Quorvel::Platform {

PixelRect Letterbox(int outerWidth, int outerHeight, int aspectWidth, int aspectHeight) {
  if (outerWidth <= 0 || outerHeight <= 0 || aspectWidth <= 0 || aspectHeight <= 0) return {};
  // Compare outer aspect with the game's in integers, so 540x960 in 540x960 fits exactly.
  const std::int64_t lhs = static_cast<std::int64_t>(outerWidth) * aspectHeight;
  const std::int64_t rhs = static_cast<std::int64_t>(outerHeight) * aspectWidth;
  int w = outerWidth, h = outerHeight;
  if (lhs > rhs)  // wider than the game: bars left and right
    w = static_cast<int>(rhs / aspectHeight);
  else if (lhs < rhs)  // taller: bars above and below
    h = static_cast<int>(lhs / aspectWidth);
  return {(outerWidth - w) / 2, (outerHeight - h) / 2, w, h};
}

std::optional<glm::vec2> WindowPointToGame(glm::vec2 windowPoint, glm::ivec2 windowSize,
                                           glm::ivec2 drawableSize, const PixelRect& game) {
  if (windowSize.x <= 0 || windowSize.y <= 0 || game.width <= 0 || game.height <= 0)
    return std::nullopt;
  const glm::vec2 scale = glm::vec2(drawableSize) / glm::vec2(windowSize);
  const glm::vec2 p = windowPoint * scale - glm::vec2(game.x, game.y);
  if (p.x < 0 || p.y < 0 || p.x >= static_cast<float>(game.width) ||
      p.y >= static_cast<float>(game.height))
    return std::nullopt;
  return p;
}

}  // namespace Quorvel::Platform
