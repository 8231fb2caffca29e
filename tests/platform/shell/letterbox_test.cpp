#include "platform/shell/letterbox.h"

#include <gtest/gtest.h>

namespace Quorvel::Platform {
namespace {

TEST(Letterbox, FitsThePortraitGameIntoAnyWindowShape) {
  const struct {
    int w, h;
    PixelRect expected;
  } cases[] = {
      {540, 960, {0, 0, 540, 960}},       // exact
      {1080, 1920, {0, 0, 1080, 1920}},   // high-DPI drawable of the same window
      {1000, 960, {230, 0, 540, 960}},    // wide: bars left and right
      {540, 1200, {0, 120, 540, 960}},    // tall: bars above and below
      {1920, 1080, {656, 0, 607, 1080}},  // landscape fullscreen
      {0, 960, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(Letterbox(c.w, c.h, 540, 960), c.expected);
  }
}

TEST(Letterbox, PointerIsScaledToDrawablePixelsAndIgnoredInTheBars) {
  const PixelRect game = Letterbox(2000, 1920, 540, 960);  // {460, 0, 1080, 1920}
  // A window of 1000x960 units on a 2x display.
  const auto inside = WindowPointToGame({500, 480}, {1000, 960}, {2000, 1920}, game);
  ASSERT_TRUE(inside);
  EXPECT_FLOAT_EQ(inside->x, 540.0f);
  EXPECT_FLOAT_EQ(inside->y, 960.0f);
  EXPECT_FALSE(WindowPointToGame({100, 480}, {1000, 960}, {2000, 1920}, game)) << "left bar";
  EXPECT_FALSE(WindowPointToGame({900, 480}, {1000, 960}, {2000, 1920}, game)) << "right bar";
}

}  // namespace
}  // namespace Quorvel::Platform
