/*
 * Checks the widgets drawn on a canvas: the part of an image a fill shows, the tweens that drive
 * colours, positions and outlines, a sprite's rectangles, the draw order and the copying of
 * widgets. Tween tests start a tween, step the engine a fixed number of frames and compare the
 * value reached; 60 frames make one second. Elements made with an empty layout are 100 x 100 and
 * centred on the canvas.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "gui_fixture.h"
#include "platform/gui/gui_tweens.h"
#include "platform/gui/image.h"
#include "platform/gui/sprite.h"
#include "platform/gui/text.h"
#include "platform/scene/instantiate.h"
#include "platform/tween/tweens.h"

namespace Quorvel::Platform {
namespace {

// One fill setting with the rectangle it leaves and the matching part of the texture. Both must be
// cut by the same share, or the picture would be squeezed instead of cropped.
struct FillCase {
  const char* name;
  Image::FillMethod method;
  Image::FillOrigin origin;
  float amount;
  UiRect rect;  // of a 200 x 100 image centred on its pivot
  UiRect uv;
};

// For RightQuarter, 0.25 of 200 is 50 wide, so the rectangle starts at 100 - 50 = 50 and its uv at
// 1 - 0.25 = 0.75. An amount of 0 keeps the full height with no width, and at 1 the origin makes
// no difference.
const FillCase kFills[] = {
    {"LeftQuarter",
     Image::FillMethod::Horizontal,
     Image::FillOrigin::Start,
     0.25f,
     {{-100, -50}, {50, 100}},
     {{0, 0}, {0.25f, 1}}},
    {"RightQuarter",
     Image::FillMethod::Horizontal,
     Image::FillOrigin::End,
     0.25f,
     {{50, -50}, {50, 100}},
     {{0.75f, 0}, {0.25f, 1}}},
    {"BottomTenth",
     Image::FillMethod::Vertical,
     Image::FillOrigin::Start,
     0.1f,
     {{-100, -50}, {200, 10}},
     {{0, 0}, {1, 0.1f}}},
    {"TopHalf",
     Image::FillMethod::Vertical,
     Image::FillOrigin::End,
     0.5f,
     {{-100, 0}, {200, 50}},
     {{0, 0.5f}, {1, 0.5f}}},
    {"Empty",
     Image::FillMethod::Horizontal,
     Image::FillOrigin::Start,
     0.0f,
     {{-100, -50}, {0, 100}},
     {{0, 0}, {0, 1}}},
    {"Full",
     Image::FillMethod::Vertical,
     Image::FillOrigin::End,
     1.0f,
     {{-100, -50}, {200, 100}},
     {{0, 0}, {1, 1}}},
};

class ImageFill : public GuiTest, public ::testing::WithParamInterface<FillCase> {};

// Compares the lower-left corner and the size, within ExpectNear's tolerance.
void ExpectRect(const UiRect& actual, const UiRect& expected) {
  ExpectNear(actual.min, expected.min);
  ExpectNear(actual.size, expected.size);
}

TEST_P(ImageFill, ShowsThePartFromItsOrigin) {
  const FillCase& c = GetParam();
  Image& image = Element("Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}})
                     .gameObject()
                     .AddComponent<Image>();
  // Without this type the fill settings are stored but cut nothing.
  image.SetType(Image::Type::Filled);
  image.SetFillMethod(c.method);
  image.SetFillOrigin(c.origin);
  image.SetFillAmount(c.amount);
  const Image::Visible part = image.VisiblePart();
  ExpectRect(part.rect, c.rect);
  ExpectRect(part.uv, c.uv);
}

INSTANTIATE_TEST_SUITE_P(Fills, ImageFill, ::testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTest, FillAmountStaysWithinZeroAndOneAndOnlyFilledImagesCut) {
  Image& image = Element("Bar", {}).gameObject().AddComponent<Image>();
  // NaN compares false with both bounds, so a plain clamp could let it through; it has to end up
  // as 0. The last value, 0.3, stays set for the check after the loop.
  for (auto [given, kept] : std::vector<std::pair<float, float>>{
           {-0.5f, 0}, {1.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.3f, 0.3f}}) {
    image.SetFillAmount(given);
    EXPECT_FLOAT_EQ(image.fillAmount(), kept) << given;
  }
  ExpectRect(image.VisiblePart().rect, {{-50, -50}, {100, 100}});  // simple: the whole
}

TEST_F(GuiTest, FillTweenReachesItsClampedEnd) {
  Image& image = Element("Bar", {}).gameObject().AddComponent<Image>();
  image.SetFillAmount(0.9f);
  Tweens::Fill(image, 0.1f, 0.2f).SetEase(Ease::Linear);
  // Six frames are 0.1 s, half of the tween. With linear easing that is midway from 0.9 to 0.1,
  // which is 0.5.
  engine().StepFrames(6);
  EXPECT_NEAR(image.fillAmount(), 0.5f, 1e-4f);
  engine().StepFrames(6);
  EXPECT_FLOAT_EQ(image.fillAmount(), 0.1f);

  Tweens::Fill(image, 3.0f, 0.2f).SetEase(Ease::Linear);  // clamped to 1: halfway is 0.55
  engine().StepFrames(6);
  // The tween starts from the 0.1 left by the first one, so halfway is (0.1 + 1) / 2. If only the
  // setter clamped, the halfway value would be 1.55, stored as 1.
  EXPECT_NEAR(image.fillAmount(), 0.55f, 1e-4f);
}

TEST_F(GuiTest, ColourAndFadeTweensOfLabelsAndSprites) {
  Text& label = Element("Sign", {}).gameObject().AddComponent<Text>();
  label.SetColor({0, 1, 0, 1});
  // A fade changes alpha alone, so the green must survive it.
  Tweens::Fade(label, 0.0f, 1.0f);
  engine().StepFrames(60);
  EXPECT_EQ(label.color(), glm::vec4(0, 1, 0, 0));

  // Starts from the faded label: this tween runs all four channels, so it brings alpha back to 1
  // as well.
  Tweens::Color(label, {1, 0, 0, 1}, 0.5f);
  engine().StepFrames(30);
  EXPECT_EQ(label.color(), glm::vec4(1, 0, 0, 1));

  GameObject& coin = GameObject::Create("Coin2D");
  Sprite& sprite = coin.AddComponent<Sprite>();
  sprite.SetColor({1, 1, 1, 1});
  Tweens::Fade(sprite, 0.25f, 0.1f);
  engine().StepFrames(6);
  EXPECT_EQ(sprite.color(), glm::vec4(1, 1, 1, 0.25f));
}

TEST_F(GuiTest, AnchorPosTweenMovesTheElementOnTheScreen) {
  RectTransform& bar = Element("Progress", {});
  // No ease is set, so the value is read only at the end, after 6 frames, where the curve no
  // longer matters.
  Tweens::AnchorPos(bar, {220, -75}, 0.1f);
  engine().StepFrames(6);
  ExpectNear(bar.anchoredPosition(), {220, -75});
  // The default anchors are at the canvas centre, so the anchored position and the canvas point
  // are the same.
  ExpectNear(canvas().WorldToCanvas(bar.transform().position()), {220, -75});
}

TEST_F(GuiTest, OutlineWidthIsTheLabelsOwnMaterialFloat) {
  auto font = std::make_shared<Material>("Text");
  font->SetFloat(Text::kOutlineWidth, 0.3f);
  Text& tip = Element("Tip", {}).gameObject().AddComponent<Text>();
  Text& other = Element("Other", {}).gameObject().AddComponent<Text>();
  tip.SetSharedMaterial(font);
  other.SetSharedMaterial(font);
  tip.SetRichText(true);
  // Nothing has been written to the label yet, so the width comes from the shared material.
  EXPECT_FLOAT_EQ(tip.outlineWidth(), 0.3f);

  // Breathing: to 0 over 1 s and back, without end.
  Tweens::OutlineWidth(tip, 0.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  engine().StepFrames(30);
  // Half a second of a linear second: 0.3 has dropped to 0.15.
  EXPECT_NEAR(tip.outlineWidth(), 0.15f, 1e-4f);
  engine().StepFrames(60);
  // 90 frames in all, or 1.5 s: the tween reached 0 at 1 s and is halfway back up, so the value is
  // 0.15 again.
  EXPECT_NEAR(tip.outlineWidth(), 0.15f, 1e-4f);
  EXPECT_FLOAT_EQ(other.outlineWidth(), 0.3f);  // the shared material is untouched
  EXPECT_FLOAT_EQ(font->GetFloat(Text::kOutlineWidth), 0.3f);
  // Writing the width has given this label a material of its own, which must be the one handed out
  // from now on, or effects on one label would show on all that share the font.
  EXPECT_EQ(tip.fontMaterial(), tip.material());  // what text effects animate
  EXPECT_NE(tip.fontMaterial(), font);

  // A label without a material gets one with the property.
  Text& plain = Element("Plain", {}).gameObject().AddComponent<Text>();
  EXPECT_FLOAT_EQ(plain.outlineWidth(), 0.0f);
  plain.SetOutlineWidth(0.2f);
  EXPECT_FLOAT_EQ(plain.outlineWidth(), 0.2f);
}

TEST_F(GuiTest, TweenDiesWithItsWidget) {
  Image& image = Element("Bar", {}).gameObject().AddComponent<Image>();
  // The handle is held by value and can still be asked after the image is gone; the image
  // reference must not be used once Destroy has run.
  Tween tween = Tweens::Fill(image, 0.0f, 1.0f);
  engine().StepFixed();
  scene().Destroy(image.gameObject());
  engine().StepFrames(2);
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(GuiTest, SpriteCoversItsTextureAroundItsPivot) {
  auto texture = std::make_shared<Texture>(128, 64, std::vector<std::uint8_t>(128 * 64 * 4));
  GameObject& coin = GameObject::Create("Coin2D");
  coin.SetLayer(kUiLayer);
  Sprite& sprite = coin.AddComponent<Sprite>();
  sprite.SetSprite(texture, {0, 0, 128, 64}, {0.5f, 0.5f});
  // 100 texture pixels make one unit: 128 x 64 becomes 1.28 x 0.64, and the middle pivot puts half
  // of it on either side of the origin.
  ExpectRect(sprite.localRect(), {{-0.64f, -0.32f}, {1.28f, 0.64f}});
  ExpectRect(sprite.uvRect(), {{0, 0}, {1, 1}});
  // The rectangle is x, y, width, height in pixels. Starting at 64 of 128 gives u 0.5, and 32 of
  // 64 rows gives a v size of 0.5. The pivot at (0, 0) puts the lower-left corner on the origin.
  sprite.SetSprite(texture, {64, 0, 64, 32}, {0, 0});
  ExpectRect(sprite.localRect(), {{0, 0}, {0.64f, 0.32f}});
  ExpectRect(sprite.uvRect(), {{0.5f, 0}, {0.5f, 0.5f}});
}

TEST_F(GuiTest, DrawOrderIsHierarchyOrderWithSpritesOnTheInterfaceLayer) {
  RectTransform& back = Element("Back", {});
  back.gameObject().AddComponent<Image>();
  RectTransform& label = Element("Label", {}, &back);
  label.gameObject().AddComponent<Text>();
  RectTransform& front = Element("Front", {});
  front.gameObject().AddComponent<Image>();
  RectTransform& hidden = Element("Hidden", {});
  hidden.gameObject().AddComponent<Image>();
  hidden.gameObject().SetActive(false);

  GameObject& coin = GameObject::Create("Coin2D");
  coin.AddComponent<Sprite>();
  // This layer is what gets the sprite drawn with the canvas; the next sprite has the same parent
  // but keeps its default layer and must be left out.
  coin.SetLayer(kUiLayer);
  coin.transform().SetParent(&back.transform(), true);
  GameObject& world = GameObject::Create("NotOnTheInterfaceLayer");
  world.AddComponent<Sprite>();
  world.transform().SetParent(&back.transform(), true);

  // Records the names in the order the canvas visits them, graphics and sprites in one list, so
  // that their order relative to each other is checked too.
  struct Order final : CanvasDrawVisitor {
    std::vector<std::string> names;
    void VisitGraphic(Graphic& g, RectTransform&) override {
      names.push_back(g.gameObject().name());
    }
    void VisitSprite(Sprite& s) override { names.push_back(s.gameObject().name()); }
  } order;
  canvas().VisitInDrawOrder(order);
  // A parent comes before its children and siblings go in the order they were added, so Back's
  // whole subtree precedes Front. The inactive element is skipped.
  EXPECT_EQ(order.names, (std::vector<std::string>{"Back", "Label", "Coin2D", "Front"}));
}

TEST_F(GuiTest, InstantiatedWidgetsKeepTheirDeclaredFields) {
  RectTransform& bar = Element("Bar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-20, 80}});
  Image& image = bar.gameObject().AddComponent<Image>();
  image.SetType(Image::Type::Filled);
  image.SetFillOrigin(Image::FillOrigin::End);
  image.SetFillAmount(0.4f);
  Text& text = bar.gameObject().AddComponent<Text>();
  text.SetText("Level 3");
  text.SetAlignment(TextAlignment::UpperRight);
  text.SetFontSize(64);

  // The copy is made directly under the canvas, so its stretched width has a parent to be measured
  // from.
  GameObject& copy = Instantiate(bar.gameObject(), canvas().transform());
  auto* copyRect = copy.GetComponent<RectTransform>();
  ExpectNear(copyRect->anchoredPosition(), {0, -40});
  // The anchors span the full 1080 width, less the 20 in sizeDelta; the height is sizeDelta alone
  // because both anchors are at the top.
  ExpectNear(copyRect->size(), {1060, 80});
  auto* copyImage = copy.GetComponent<Image>();
  EXPECT_EQ(copyImage->fillOrigin(), Image::FillOrigin::End);
  EXPECT_FLOAT_EQ(copyImage->fillAmount(), 0.4f);
  auto* copyText = copy.GetComponent<Text>();
  EXPECT_EQ(copyText->text(), "Level 3");
  EXPECT_EQ(copyText->alignment(), TextAlignment::UpperRight);
  EXPECT_FLOAT_EQ(copyText->fontSize(), 64);
}

}  // namespace
}  // namespace Quorvel::Platform
