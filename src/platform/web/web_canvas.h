#pragma once
// The window of the browser build: the page's canvas, at the CSS size the page laid it out
// with (the game's size when the page gave it none).

#include <glm/vec2.hpp>

#include "platform/shell/window_placement.h"

namespace Quorvel::Platform {

WindowPlacement WebCanvasPlacement(glm::ivec2 fallback);

}  // namespace Quorvel::Platform
