#pragma once
// The window of the browser build is the page's canvas, at the CSS size the page laid it out
// with.

#include <glm/vec2.hpp>

namespace Quorvel::Platform {

// The canvas's CSS size in whole pixels; `fallback` when the page gave it none.
glm::ivec2 WebCanvasSize(glm::ivec2 fallback);

}  // namespace Quorvel::Platform
