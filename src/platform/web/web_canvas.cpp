/*
 * Rounds the canvas's CSS size to whole pixels, 799.6 to 800, with the fallback replacing both
 * sides if either is below one.
 */
#include "platform/web/web_canvas.h"

#include <emscripten/html5.h>

#include <cmath>

namespace Quorvel::Platform {

glm::ivec2 WebCanvasSize(glm::ivec2 fallback) {
  double width = 0, height = 0;
  if (emscripten_get_element_css_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS ||
      width < 1 || height < 1)
    return fallback;
  return {static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
}

}  // namespace Quorvel::Platform
