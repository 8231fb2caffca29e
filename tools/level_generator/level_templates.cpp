/*
 * Hand-placed data for five level templates, L1 to L5. Each function fills a fresh LevelLayout
 * with a course, a finish and the rows along the road, and LevelTemplates gathers the results for
 * the builder. Every row's first value is a distance along the path, not a world coordinate, so
 * moving a course point shifts whatever stands beyond it. Nothing is checked here; BuildLevel
 * throws on a layout it cannot make sound. Fields no template sets, such as rampLength and
 * padLength, keep their LevelLayout defaults.
 */
#include "level_layout.h"

namespace Quorvel::Tools {
namespace {

// Goes third in a pickup row, after distance and lane. The rows are filled by position, and a bool
// put in an int slot still compiles, as 1 or 0.
constexpr bool M = true;   // a "More" anchor: receives the pickup that agrees with the way
constexpr bool L = false;  // a "Less" anchor: receives the other one

// L1: a gentle S straight ahead; single pickups in clear pairs, short strings, wide boards.
LevelLayout Meadow() {
  LevelLayout s;
  s.name = "L1";
  // The straight legs add up to about 30 + 25.3 + 25.3 + 15 = 95.6 m, so the last gate at 85 still
  // fits on the flat course. The last two points share x = 0 while z falls, as MinusZ needs.
  s.points = {{0, 0, 0}, {0, 0, -30}, {4, 0, -55}, {0, 0, -80}, {0, 0, -95}};
  s.axis = FinishAxis::MinusZ;
  // The fly boards' base lies flyDrop + 3 below the launch height: 8 - (8 + 3) puts it at y = -3.
  // Changing rampHeight alone moves the boards too.
  s.rampHeight = 8, s.boardSpacing = 5, s.flyGap = 6, s.flyDrop = 8;
  s.swimDistance = 18, s.swimSpacing = 1.8f;
  // Count and spacing may be left out: {8, -1, M} is a single anchor, while {57, 0, M, 2, 3} is a
  // group of two, 3 m apart.
  s.pickups = {{8, -1, M},     {8, 1, L},   {13, 0, M, 3}, {29, 1, M},  {29, -1, L},
               {34, -1, M, 3}, {48, 0, L},  {48, 1, M},    {53, -1, M}, {57, 0, M, 2, 3},
               {69, 1, M, 3},  {69, -1, L}, {80, 0, M},    {80, 1, L}};
  // With the default 1.8 m spacing, a string of four covers 5.4 m of its lane.
  s.coins = {{4, 0, 3}, {25, 0, 3}, {44, -1, 4}, {64, 0, 3}, {76, -1, 3}};
  s.gates = {{22, GateKind::Choose, true},
             {42, GateKind::PlusLeft},
             {63, GateKind::PlusRight},
             {85, GateKind::PlusOnlyLeft}};
  return s;
}

// L2: a wide right turn onto the x axis; zigzag strings across the lanes, narrow boards.
LevelLayout Bend() {
  LevelLayout s;
  s.name = "L2";
  // The last three points hold z at 56 while x grows, so the road is already straight along +x
  // where the ramp is added.
  s.points = {{0, 0, 0},   {0, 0, 25},  {8, 0, 45},   {28, 0, 54},
              {52, 0, 50}, {75, 0, 56}, {100, 0, 56}, {120, 0, 56}};
  s.axis = FinishAxis::PlusX;
  s.rampHeight = 7, s.boardSpacing = 4, s.flyGap = 6, s.flyDrop = 8;
  s.swimDistance = 16, s.swimSpacing = 1.6f;
  s.pickups = {{7, 0, M},        {12, -1, L},         {12, 1, M},     {26, -1, M, 2, 3},
               {26, 1, L, 2, 3}, {40, 0, M, 4, 2.5f}, {55, -1, L},    {55, 0, M},
               {55, 1, L},       {68, 1, M, 3},       {76, -1, M, 3}, {90, 0, L, 2},
               {97, -1, M},      {97, 1, M},          {112, 0, M, 3}, {126, -1, L},
               {126, 1, M},      {136, 0, M, 2, 3}};
  s.coins = {{5, 1, 3}, {30, 0, 4}, {60, 0, 3}, {82, 1, 5}, {104, 0, 4}, {131, -1, 3}};
  // The false stands the fly gate on the right. Only the Choose group uses this value, so the
  // other gates leave it out.
  s.gates = {{18, GateKind::Choose, false},
             {48, GateKind::PlusRight},
             {86, GateKind::PlusLeft},
             {120, GateKind::PlusOnlyRight},
             {142, GateKind::PlusLeft}};
  return s;
}

// L3: out and back round a hairpin; long strings on the outside of the turn, wide spacing.
LevelLayout Hairpin() {
  LevelLayout s;
  s.name = "L3";
  // The way back passes z = 0 again at x = 40, about 136 m along the path, so the last gate at 137
  // stands just beyond that point.
  s.points = {{0, 0, 0},   {0, 0, 30},  {6, 0, 50}, {20, 0, 60},
              {34, 0, 50}, {40, 0, 30}, {40, 0, 0}, {40, 0, -20}};
  s.axis = FinishAxis::MinusZ;
  s.rampHeight = 9, s.boardSpacing = 6, s.flyGap = 7, s.flyDrop = 9;
  s.swimDistance = 20, s.swimSpacing = 2.0f;
  s.pickups = {
      {9, -1, M, 2, 3},     {9, 1, L},      {30, 0, M},     {30, -1, L},  {36, 1, M, 5, 2.2f},
      {52, -1, M, 4, 2.2f}, {52, 1, L},     {68, 0, L},     {68, -1, M},  {68, 1, M},
      {84, 1, M, 3},        {84, -1, L, 2}, {104, 0, M, 3}, {118, -1, L}, {118, 1, M},
      {128, 0, M, 2, 4}};
  s.coins = {{5, 0, 4}, {46, 0, 5}, {60, -1, 4}, {77, 0, 3}, {98, 1, 4}, {122, 0, 3}};
  s.gates = {{22, GateKind::Choose, true},
             {64, GateKind::PlusOnlyRight},
             {93, GateKind::PlusLeft},
             {112, GateKind::PlusRight},
             {137, GateKind::PlusLeft}};
  return s;
}

// L4: a short zigzag along x; dense pickups in blocks of three lanes, close boards.
LevelLayout Zigzag() {
  LevelLayout s;
  s.name = "L4";
  s.points = {{0, 0, 0}, {25, 0, 0}, {45, 0, 8}, {65, 0, -6}, {85, 0, 8}, {105, 0, 0}, {125, 0, 0}};
  s.axis = FinishAxis::PlusX;
  s.rampHeight = 6, s.boardSpacing = 4.5f, s.flyGap = 5, s.flyDrop = 7;
  s.swimDistance = 14, s.swimSpacing = 1.6f;
  s.pickups = {{10, -1, L},       {10, 0, M},       {10, 1, L},     {13, 0, M, 2, 2},
               {27, -1, M},       {27, 0, L},       {27, 1, M},     {33, 0, M, 3, 2},
               {48, -1, L, 3, 2}, {48, 1, M, 3, 2}, {62, -1, M},    {62, 0, M},
               {62, 1, L},        {76, 1, L, 2},    {76, -1, M, 2}, {92, 0, M, 4, 2},
               {108, -1, M},      {108, 1, L},      {118, 0, M}};
  s.coins = {{4.5f, -1, 3}, {40, 0, 4}, {56, 0, 3}, {84, 1, 4}, {100, -1, 3}, {113, 0, 3}};
  s.gates = {{18, GateKind::Choose, false},
             {44, GateKind::PlusLeft},
             {70, GateKind::PlusRight},
             {88, GateKind::PlusOnlyLeft},
             {104, GateKind::PlusRight}};
  return s;
}

// L5: the long one, two S bends heading -z; everything at once, deep swim, high launch.
LevelLayout Marathon() {
  LevelLayout s;
  s.name = "L5";
  // Keep x equal in the closing points when reshaping the bends, or the road no longer ends along
  // -z.
  s.points = {{0, 0, 0},     {0, 0, -25},  {-10, 0, -45}, {-10, 0, -65}, {5, 0, -85},
              {12, 0, -105}, {0, 0, -125}, {-6, 0, -145}, {-6, 0, -165}, {-6, 0, -185}};
  s.axis = FinishAxis::MinusZ;
  s.rampHeight = 10, s.boardSpacing = 5.5f, s.flyGap = 6, s.flyDrop = 10;
  s.swimDistance = 22, s.swimSpacing = 2.2f;
  s.pickups = {{8, 0, M, 3},         {14, -1, L},   {14, 1, L},          {30, -1, M},
               {30, 1, M},           {36, 0, L, 2}, {44, 1, M, 4, 2.2f}, {44, -1, L, 2, 3},
               {62, 0, M},           {62, -1, L},   {62, 1, L},          {72, -1, M, 5, 2},
               {90, 0, L},           {90, 1, M, 2}, {104, -1, M, 3},     {104, 1, L, 3},
               {122, 0, M, 3},       {136, -1, L},  {136, 0, M},         {136, 1, M},
               {150, 1, M, 4, 2.2f}, {160, -1, M},  {166, 0, L}};
  s.coins = {{6, 1, 4}, {26, 0, 3}, {56, 0, 4}, {82, -1, 5}, {98, 0, 4}, {116, 1, 4}, {142, 0, 5}};
  s.gates = {{20, GateKind::Choose, true},  {52, GateKind::PlusRight},
             {68, GateKind::PlusOnlyLeft},  {86, GateKind::PlusLeft},
             {112, GateKind::PlusRight},    {130, GateKind::PlusLeft},
             {172, GateKind::PlusOnlyRight}};
  return s;
}

}  // namespace

std::vector<LevelLayout> LevelTemplates() {
  // The list order is the order callers receive. Each call builds all five layouts anew, and the
  // caller owns the vector.
  return {Meadow(), Bend(), Hairpin(), Zigzag(), Marathon()};
}

}  // namespace Quorvel::Tools
