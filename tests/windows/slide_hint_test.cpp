/*
 * Checks the hand that slides to and fro on the start window, first through the Offset function
 * alone, then in the live window, where 120 frames are stepped and the furthest points on both
 * sides are kept.
 */
#include "windows/slide_hint.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gui/rect_transform.h"
#include "windows/main_panel.h"
#include "windows/window_fixture.h"

namespace Quorvel::UIFramework {
namespace {

TEST(SlideHintOffsetTest, SwaysFromTheMiddleToBothEndsAndBack) {
  const std::pair<float, float> cases[] = {{0.0f, 0.0f},    {0.5f, 100.0f}, {1.0f, 0.0f},
                                           {1.5f, -100.0f}, {2.0f, 0.0f},   {2.5f, 100.0f}};
  for (const auto& [seconds, offset] : cases)
    EXPECT_NEAR(SlideHint::Offset(seconds, 100, 2), offset, 0.05f) << seconds << " s";
  // It lingers near the ends: a tenth of the way past an end, still most of the reach.
  EXPECT_GT(SlideHint::Offset(0.6f, 100, 2), 90.0f);
  // A sway time of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(SlideHint::Offset(1.0f, 100, 0), 0.0f);
}

class SlideHintTest : public Testing::WindowTest {};

TEST_F(SlideHintTest, TheStartWindowsHandSlidesAndStartsFromTheMiddleEachTimeItShows) {
  LoadMain();
  auto main = Window<MainPanel>(Enum::WinEnum::Main);
  ASSERT_TRUE(main);
  Platform::Transform* hand = main->transform()->Find("Hand");
  ASSERT_TRUE(hand);
  auto* rect = hand->gameObject().GetComponent<Platform::RectTransform>();
  const float home = rect->anchoredPosition().x;
  float lo = home, hi = home;
  for (int f = 0; f < 120; ++f) {
    engine().StepFixed();
    lo = std::min(lo, rect->anchoredPosition().x);
    hi = std::max(hi, rect->anchoredPosition().x);
  }
  EXPECT_LT(lo, home - 100);
  EXPECT_GT(hi, home + 100);

  HoldRunner();
  ClickNow(*main->Mask);
  ASSERT_FALSE(Visible(Enum::WinEnum::Main));
  Send(Enum::MessageType::ReTry);
  ASSERT_TRUE(Visible(Enum::WinEnum::Main));
  // No frame has run since the window came back, so the reset cannot wait for the next update.
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, home);
}

}  // namespace
}  // namespace Quorvel::UIFramework
