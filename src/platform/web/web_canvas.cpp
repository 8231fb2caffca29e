#include "platform/web/web_canvas.h"

#include <emscripten/html5.h>

#include <cmath>

namespace Quorvel::Platform {

WindowPlacement WebCanvasPlacement(glm::ivec2 fallback) {
  double width = 0, height = 0;
  if (emscripten_get_element_css_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS ||
      width < 1 || height < 1)
    return {{0, 0, fallback.x, fallback.y}, 0, false};
  return {{0, 0, static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))},
          0,
          false};
}

}  // namespace Quorvel::Platform
