#pragma once
// Builds the JSON of a level template from its layout, placing everything by the level's own
// spline path so that anchors, gates and the finish sit on the road the runner follows.

#include "asset_writer.h"
#include "level_layout.h"

namespace Quorvel::Tools {

// Throws std::invalid_argument naming the level when its layout cannot make a sound level
// (a course too short for what stands on it, a finish that does not run along its axis).
Json BuildLevel(const LevelLayout& layout);

}  // namespace Quorvel::Tools
