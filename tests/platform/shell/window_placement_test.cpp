#include "platform/shell/window_placement.h"

#include <gtest/gtest.h>

namespace Quorvel::Platform {
namespace {

// A 1366x768 laptop with a 32-pixel panel at the top, and a 1920x1080 screen to its right.
const DisplayArea kLaptop{{0, 0, 1366, 768}, {0, 32, 1366, 736}};
const DisplayArea kWide{{1366, 0, 1920, 1080}, {1366, 0, 1920, 1080}};
const std::vector<DisplayArea> kTwo{kLaptop, kWide};
constexpr glm::ivec2 kGame{540, 960};

TEST(WindowPlacement, AFirstWindowFitsNinetyPercentOfTheUsableHeightAtThePortraitShape) {
  const struct {
    const char* name;
    DisplayArea display;
    glm::ivec2 game;
    PixelRect expected;
  } cases[] = {
      // 0.9 * 736 = 662 high, 372 wide, centred in the usable area below the panel.
      {"laptop", kLaptop, kGame, {497, 69, 372, 662}},
      // Room for the game's own size: never larger than it.
      {"large screen", {{0, 0, 2560, 1440}, {0, 0, 2560, 1440}}, kGame, {1010, 240, 540, 960}},
      // A narrow portrait screen: the width decides.
      {"narrow", {{0, 0, 300, 2000}, {0, 0, 300, 2000}}, kGame, {0, 733, 300, 533}},
      // Another shape (from --replay's header).
      {"square game", kLaptop, {600, 600}, {383, 100, 600, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelRect r = FitFirstWindow(c.display, c.game);
    EXPECT_EQ(r, c.expected);
    EXPECT_LE(r.height, c.display.usable.height * kFirstWindowHeightShare);
    EXPECT_GE(r.y, c.display.usable.y);
  }
}

TEST(WindowPlacement, TheFirstWindowOpensOnTheDisplayThePointerIsOn) {
  const struct {
    glm::ivec2 pointer;
    int display;
  } cases[] = {{{10, 10}, 0}, {{1365, 767}, 0}, {{1366, 0}, 1}, {{3000, 900}, 1}, {{-5, 5}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pointer.x) + "," + std::to_string(c.pointer.y));
    EXPECT_EQ(DisplayAt(kTwo, c.pointer), c.display);
    const WindowPlacement p = PlaceWindow(std::nullopt, std::nullopt, kTwo, c.pointer, kGame);
    EXPECT_EQ(p.display, c.display);
    EXPECT_EQ(p.rect, FitFirstWindow(kTwo[static_cast<std::size_t>(c.display)], kGame));
    EXPECT_FALSE(p.fullscreen);
  }
}

TEST(WindowPlacement, TheRememberedPlaceIsUsedWhileItIsOnADisplayAndTheGivenSizeWins) {
  using P = std::optional<WindowPlacement>;
  using S = std::optional<glm::ivec2>;
  const glm::ivec2 pointerOnWide{2000, 500};
  const struct {
    const char* name;
    P remembered;
    S size;
    WindowPlacement expected;
  } cases[] = {
      {"kept", P({{1500, 100, 400, 700}, 1, true}), {}, {{1500, 100, 400, 700}, 1, true}},
      {"size given",
       P({{1500, 100, 400, 700}, 1, false}),
       S({270, 480}),
       {{1500, 100, 270, 480}, 1, false}},
      {"no memory, size given", {}, S({270, 480}), {{2191, 300, 270, 480}, 1, false}},
      // The second screen is gone: a first window where the pointer is.
      {"display gone", P({{1500, 100, 400, 700}, 2, false}), {}, {{2056, 60, 540, 960}, 1, false}},
      // Moved off its display since: back to its middle, same size.
      {"off screen", P({{-900, 100, 400, 700}, 0, false}), {}, {{483, 50, 400, 700}, 0, false}},
      {"above the top", P({{100, -56, 540, 700}, 0, false}), {}, {{413, 50, 540, 700}, 0, false}},
      // Left on a larger screen: fitted to this one.
      {"too large now", P({{0, 0, 900, 1600}, 0, false}), {}, {{497, 69, 372, 662}, 0, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceWindow(c.remembered, c.size, kTwo, pointerOnWide, kGame), c.expected);
  }
}

}  // namespace
}  // namespace Quorvel::Platform
