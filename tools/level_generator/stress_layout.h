#pragma once
// A benchmark level, not a game level: the largest template's pickups, coins and gates laid
// out `times` over, one copy after another down a long swaying road, so the frame cost can be
// measured against the object count with the same density around the runner.

#include "level_layout.h"

namespace Quorvel::Tools {

// Named "Stress<times>"; `times` >= 1. Only the first copy keeps the way-choosing pair, the
// later copies stand a ±10 pair in its place, so there are `times` × as many gate groups.
LevelLayout StressLayout(int times);

}  // namespace Quorvel::Tools
