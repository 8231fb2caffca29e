/*
 * Checks two static helpers of PlayController that need no scene: one turns growth into the index
 * of a board, the other reads a board's name as its multiplier.
 */
#include "runner/play_controller.h"

#include <gtest/gtest.h>

namespace Quorvel::Behaviour {
namespace {

TEST(PlayControllerTarget, OneBoardPerTwentyPointsAndTheLastWhenTheRowIsShort) {
  struct Case {
    int progress;
    std::size_t boards, index;
  } cases[] = {{1, 10, 0},   {20, 10, 0},  {21, 10, 1}, {40, 10, 1}, {181, 10, 9},
               {200, 10, 9}, {-35, 10, 1}, {200, 4, 3}, {61, 3, 2},  {5, 1, 0}};
  // The index is (|progress| - 1) / 20, capped at the last board: 21 gives 1, -35 gives 34 / 20 =
  // 1, and 200 gives 9, or 3 when there are four boards.
  for (const Case& c : cases)
    EXPECT_EQ(PlayController::TargetBoard(c.progress, c.boards), c.index) << c.progress;
  EXPECT_THROW(PlayController::TargetBoard(20, 0), std::invalid_argument);
}

TEST(PlayControllerTarget, ABoardsMultiplierIsItsNameInDecimalDigits) {
  EXPECT_EQ(PlayController::Multiplier("10"), 10);
  EXPECT_EQ(PlayController::Multiplier("3"), 3);
  // The last name is all digits but does not fit a 32-bit int.
  for (const char* bad : {"", "chazi", "3x", " 3", "Board7", "99999999999"})
    EXPECT_FALSE(PlayController::Multiplier(bad)) << bad;
}

}  // namespace
}  // namespace Quorvel::Behaviour
