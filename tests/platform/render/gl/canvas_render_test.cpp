// The canvas drawn over the scene: text labels from signed-distance glyphs, filled images,
// sprites, draw order, the outline width of the text material.

#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/assets/texture.h"
#include "platform/gui/canvas.h"
#include "platform/gui/image.h"
#include "platform/gui/rect_transform.h"
#include "platform/gui/sprite.h"
#include "platform/gui/text.h"
#include "platform/render/material.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace Quorvel::Platform {
namespace {

// A quarter of the reference resolution: one canvas unit is a quarter pixel.
constexpr int kWidth = 270, kHeight = 480;
// Pixels per canvas unit. It has to change together with kWidth and kHeight, since PixelBox uses
// it to predict where an element lands: 600 units come out 150 pixels wide.
constexpr float kScale = 0.25f;
const glm::vec4 kBackground{0.45f, 0.65f, 0.9f, 1};  // the render system's clear colour

// Gives each test a Canvas on the UI layer. Tests add elements in canvas units, draw with Frame(),
// and count or sample pixels inside the box that PixelBox predicts for the same position and size.
class CanvasRenderTest : public GlFrameTest {
 protected:
  CanvasRenderTest() : GlFrameTest(kWidth, kHeight) {}

  void SetUp() override {
    GlFrameTest::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the canvas
    // would still be built after the test was skipped.
    if (IsSkipped()) return;
    GameObject& object = GameObject::Create("Canvas");
    object.SetLayer(kUiLayer);
    canvas_ = &object.AddComponent<Canvas>();
  }

  // An element of `size` canvas units centred at `position` (from the canvas centre).
  RectTransform& Element(const std::string& name, glm::vec2 position, glm::vec2 size) {
    GameObject& object = GameObject::Create(name);
    object.SetLayer(kUiLayer);
    object.transform().SetParent(&canvas_->transform(), false);
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
  }

  // The element's rectangle in frame pixels (y from the top): x0, y0, x1, y1.
  static glm::ivec4 PixelBox(glm::vec2 position, glm::vec2 size) {
    // Canvas y grows upwards and frame y downwards, so the top edge comes from centre.y + half.y.
    // Position (-150, 300) with size (600, 200) has its centre at (97.5, 315) and half size (75,
    // 25), which gives the box 22, 140, 172, 190 after the casts drop the fractions.
    const glm::vec2 centre = glm::vec2(kWidth, kHeight) * 0.5f + position * kScale;
    const glm::vec2 half = size * kScale * 0.5f;
    return {static_cast<int>(centre.x - half.x), static_cast<int>(kHeight - (centre.y + half.y)),
            static_cast<int>(centre.x + half.x), static_cast<int>(kHeight - (centre.y - half.y))};
  }

  // Opaque red text of size 120, about 30 pixels at this scale. Red stands well apart from the
  // blue background, and the colour checks of the tests rely on that. The Text is returned so that
  // a test can change it before or between frames.
  Text& Label(const std::string& text, glm::vec2 position, glm::vec2 size) {
    auto& label = Element("Label", position, size).gameObject().AddComponent<Text>();
    label.SetText(text);
    label.SetFontSize(120);
    label.SetColor({1, 0, 0, 1});
    return label;
  }

  Canvas* canvas_ = nullptr;
};

TEST_F(CanvasRenderTest, TextGlyphsShowInTheLabelsRectAndNotFarOutside) {
  const glm::vec2 position{-150, 300}, size{600, 200};
  Label("Level 12", position, size);
  const FrameImage frame = Frame();
  const glm::ivec4 box = PixelBox(position, size);
  // The box is 150 by 50 pixels, an area of 7500, so the two limits ask for more than 625 and
  // fewer than 5000 changed pixels.
  const int inside = CountDiffering(frame, kBackground, box.x, box.y, box.z, box.w);
  const int area = (box.z - box.x) * (box.w - box.y);
  EXPECT_GT(inside, area / 12) << "the caption's glyphs should cover part of its rect";
  EXPECT_LT(inside, area * 2 / 3) << "glyphs, not a filled box";
  // Red glyphs: some pixel in the rect is clearly red.
  bool red = false;
  for (int y = box.y; y < box.w && !red; ++y)
    for (int x = box.x; x < box.z && !red; ++x) {
      const glm::vec4 p = frame.Pixel(x, y);
      red = p.r > 0.8f && p.g < 0.3f && p.b < 0.3f;
    }
  EXPECT_TRUE(red);
  // Everything a few pixels away from the rect is still background.
  const int margin = 4;
  // The whole frame contains the widened box, so the two counts can only be equal when no pixel
  // outside that box differs from the background. The margin leaves room for soft glyph edges.
  const int all = CountDiffering(frame, kBackground, 0, 0, kWidth, kHeight);
  const int nearRect = CountDiffering(frame, kBackground, box.x - margin, box.y - margin,
                                      box.z + margin, box.w + margin);
  EXPECT_EQ(all, nearRect) << "no glyph is drawn away from the label";
}

TEST_F(CanvasRenderTest, AlignmentPlacesTheTextInItsCorner) {
  const glm::vec2 size{800, 400};
  Label("AB", {0, 0}, size).SetAlignment(TextAlignment::UpperLeft);
  const FrameImage frame = Frame();
  const glm::ivec4 box = PixelBox({0, 0}, size);
  const int midX = (box.x + box.z) / 2, midY = (box.y + box.w) / 2;
  // The box is 35, 190, 235, 290 with its middle at (135, 240). The three regions cover it without
  // overlap: the upper left quarter must hold the glyphs, while the right half and the lower left
  // quarter stay empty.
  EXPECT_GT(CountDiffering(frame, kBackground, box.x, box.y, midX, midY), 50);
  EXPECT_EQ(CountDiffering(frame, kBackground, midX, box.y, box.z, box.w), 0);
  EXPECT_EQ(CountDiffering(frame, kBackground, box.x, midY, box.z, box.w), 0);
}

TEST_F(CanvasRenderTest, OutlineWidthOfTheTextMaterialWidensTheGlyphsInItsColour) {
  const glm::vec2 position{0, 0}, size{900, 300};
  Text& label = Label("OOO", position, size);
  label.material()->SetColor("_OutlineColor", {0, 0, 0, 1});
  const glm::ivec4 box = PixelBox(position, size);
  // Counts nearly black pixels in the label's box. Pure red has length 1 and the background about
  // 1.2, and even a blend of the two stays near 0.9, so only the outline colour can fall below
  // 0.2.
  const auto dark = [&](const FrameImage& f) {
    int n = 0;
    for (int y = box.y; y < box.w; ++y)
      for (int x = box.x; x < box.z; ++x) n += glm::length(glm::vec3(f.Pixel(x, y))) < 0.2f;
    return n;
  };
  // The plain frame is captured before the width is set, because the same label is drawn both
  // times and this frame is the baseline for the later counts. The black outline colour is already
  // set here, yet no dark pixel may show.
  const FrameImage plain = Frame();
  const int coveredPlain = CountDiffering(plain, kBackground, box.x, box.y, box.z, box.w);
  label.SetOutlineWidth(0.8f);
  const FrameImage outlined = Frame();
  EXPECT_EQ(dark(plain), 0);
  EXPECT_GT(dark(outlined), coveredPlain / 4) << "a black outline rings the glyphs";
  EXPECT_GT(CountDiffering(outlined, kBackground, box.x, box.y, box.z, box.w),
            coveredPlain + coveredPlain / 4);
}

TEST_F(CanvasRenderTest, FilledImageShowsItsFillAndLaterSiblingsLieOnTop) {
  const glm::vec2 size{400, 200};
  auto& bar = Element("Bar", {0, -200}, size).gameObject().AddComponent<Image>();
  bar.SetColor({0, 1, 0, 1});
  bar.SetType(Image::Type::Filled);
  bar.SetFillAmount(0.5f);
  const glm::ivec4 box = PixelBox({0, -200}, size);
  // The bar covers 100 by 50 pixels, so half a fill is 2500 with a tolerance of 250. The checks on
  // the two halves stay a pixel clear of the fill's edge at midX, where rounding may go either
  // way.
  const int area = (box.z - box.x) * (box.w - box.y);
  const int midX = (box.x + box.z) / 2;
  FrameImage frame = Frame();
  const int covered = CountDiffering(frame, kBackground, box.x, box.y, box.z, box.w);
  EXPECT_NEAR(covered, area / 2, area / 20);
  EXPECT_GT(CountDiffering(frame, kBackground, box.x, box.y, midX - 1, box.w), area / 2 - area / 20)
      << "a horizontal fill from the left shows the left half";
  EXPECT_EQ(CountDiffering(frame, kBackground, midX + 1, box.y, box.z, box.w), 0);

  // A half-transparent white image laid over the left part: drawn after, so on top.
  auto& veil = Element("Veil", {-100, -200}, {200, 200}).gameObject().AddComponent<Image>();
  // The veil covers just the filled half of the bar. White at half alpha over green gives red 0.5
  // * 1 + 0.5 * 0 = 0.5 and leaves green at 1; if the opaque bar were drawn last, red would be 0.
  veil.SetColor({1, 1, 1, 0.5f});
  frame = Frame();
  const glm::vec4 mixed = frame.Pixel((box.x + midX) / 2, (box.y + box.w) / 2);
  EXPECT_NEAR(mixed.r, 0.5f, 0.05f);
  EXPECT_NEAR(mixed.g, 1.0f, 0.05f);
}

TEST_F(CanvasRenderTest, SpritesAndImagesDrawTheirTextures) {
  // A 2x1 texture: red on the left, blue on the right.
  auto texture =
      std::make_shared<Texture>(2, 1, std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255});
  auto& picture = Element("Picture", {-200, 400}, {400, 200}).gameObject().AddComponent<Image>();
  picture.SetSprite(texture);

  GameObject& coin = GameObject::Create("Coin");
  coin.SetLayer(kUiLayer);
  coin.transform().SetParent(&canvas_->transform(), false);
  auto& sprite = coin.AddComponent<Sprite>();
  sprite.SetSprite(texture);
  // Size in units is texels divided by this value: 2 / 0.01 = 200 wide and 1 / 0.01 = 100 high.
  // The coinBox below relies on it.
  sprite.SetPixelsPerUnit(0.01f);  // 200 x 100 canvas units
  coin.transform().SetLocalPosition({200, -400, 0});

  const FrameImage frame = Frame();
  const glm::ivec4 box = PixelBox({-200, 400}, {400, 200});
  // At the centres of the two texels.
  const int quarter = (box.z - box.x) / 4;
  // A quarter of the width in from either side is the middle of a texel, where filtering mixes in
  // none of the other colour. For the picture these are x 60 and 110 in a box from 35 to 135.
  const glm::vec4 left = frame.Pixel(box.x + quarter, (box.y + box.w) / 2);
  const glm::vec4 right = frame.Pixel(box.z - quarter, (box.y + box.w) / 2);
  EXPECT_GT(left.r, 0.8f);
  EXPECT_LT(left.b, 0.2f);
  EXPECT_GT(right.b, 0.8f);
  EXPECT_LT(right.r, 0.2f);
  const glm::ivec4 coinBox = PixelBox({200, -400}, {200, 100});
  const int coinQuarter = (coinBox.z - coinBox.x) / 4;
  EXPECT_GT(frame.Pixel(coinBox.x + coinQuarter, (coinBox.y + coinBox.w) / 2).r, 0.8f);
  EXPECT_GT(frame.Pixel(coinBox.z - coinQuarter, (coinBox.y + coinBox.w) / 2).b, 0.8f);
}

TEST_F(CanvasRenderTest, ATextureDrawnSmallShowsTheMeanOfItsTexels) {
  // A 64x64 checkerboard of red and blue texels drawn 16 pixels wide: its mip levels must all
  // be there (a texture missing one samples black) and average the texels (purple).
  std::vector<std::uint8_t> checker(64 * 64 * 4, 255);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Four bytes a texel, rows of 64. The alpha byte is not written here and keeps the 255 it
      // was filled with, so the image stays opaque.
      std::uint8_t* p = &checker[static_cast<std::size_t>(y * 64 + x) * 4];
      const bool red = (x + y) % 2 == 0;
      p[0] = red ? 255 : 0;
      p[1] = 0;
      p[2] = red ? 0 : 255;
    }
  // 64 units are 16 pixels, so a pixel spans 4 by 4 texels, 8 red and 8 blue, whose mean is 0.5 in
  // red and in blue.
  auto& picture = Element("Picture", {0, 0}, {64, 64}).gameObject().AddComponent<Image>();
  picture.SetSprite(std::make_shared<Texture>(64, 64, std::move(checker)));
  const glm::vec4 centre = Frame().Pixel(kWidth / 2, kHeight / 2);
  EXPECT_NEAR(centre.r, 0.5f, 0.1f);
  EXPECT_NEAR(centre.g, 0.0f, 0.1f);
  EXPECT_NEAR(centre.b, 0.5f, 0.1f);
}

TEST_F(CanvasRenderTest, InactiveElementsAndDisabledCanvasesDrawNothing) {
  // The same box is drawn hidden, shown and then under a disabled canvas. The middle frame proves
  // that the box can be seen at all, since about 10000 pixels should change; without it the two
  // zero counts would mean little.
  auto& box = Element("Box", {0, 0}, {400, 400}).gameObject().AddComponent<Image>();
  box.SetColor({0, 0, 0, 1});
  box.gameObject().SetActive(false);
  EXPECT_EQ(CountDiffering(Frame(), kBackground, 0, 0, kWidth, kHeight), 0);
  box.gameObject().SetActive(true);
  EXPECT_GT(CountDiffering(Frame(), kBackground, 0, 0, kWidth, kHeight), 1000);
  canvas_->SetEnabled(false);
  EXPECT_EQ(CountDiffering(Frame(), kBackground, 0, 0, kWidth, kHeight), 0);
}

}  // namespace
}  // namespace Quorvel::Platform
