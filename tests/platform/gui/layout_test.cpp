/*
 * Checks how a canvas maps its units to screen pixels and how the RectTransforms under it are
 * placed, resized, turned, reparented and loaded from a prefab. Elements are built with the
 * fixture's Element, and world positions are turned back into canvas units with WorldToCanvas, so
 * the expected numbers do not depend on the pixel scale. Canvas points are measured from the
 * centre with y up: a 1080 x 1920 canvas has its edges at 540 and 960 either way.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <glm/gtc/quaternion.hpp>

#include "gui_fixture.h"
#include "platform/assets/asset_store.h"
#include "platform/gui/image.h"
#include "platform/scene/euler.h"
#include "platform/scene/instantiate.h"

namespace Quorvel::Platform {
namespace {

// One screen and the mapping it must give. The last three fields have to agree: canvasSize times
// scale is the area covered in pixels, and it starts at screenMin.
struct ScreenCase {
  const char* name;
  int width, height;
  float scale;           // screen pixels per canvas unit
  glm::vec2 canvasSize;  // canvas units
  glm::vec2 screenMin;   // lower-left corner of the canvas on the screen
};

// Up to 9:16 the width sets the scale and a taller screen adds canvas height: 720 / 1080 is 2/3,
// and 1600 / (2/3) gives 2400 units. On a wider screen the height sets it: 1080 / 1920 is 0.5625,
// so the canvas covers 1080 * 0.5625 = 607.5 pixels and starts 656.25 from the left.
const ScreenCase kScreens[] = {
    {"Reference", 1080, 1920, 1.0f, {1080, 1920}, {0, 0}},
    {"HalfSize", 540, 960, 0.5f, {1080, 1920}, {0, 0}},
    {"Taller", 1080, 2340, 1.0f, {1080, 2340}, {0, 0}},
    {"TallerSmaller", 720, 1600, 720.0f / 1080, {1080, 2400}, {0, 0}},
    // Wider than 9:16: the reference shape at full height, centred between side bands.
    {"WiderLetterboxed", 1920, 1080, 1080.0f / 1920, {1080, 1920}, {(1920 - 607.5f) / 2, 0}},
};

class CanvasScreens : public GuiTest, public ::testing::WithParamInterface<ScreenCase> {};

// A canvas point (from the centre, in canvas units) where the case says it is on the screen.
glm::vec2 Expected(const ScreenCase& c, const glm::vec2& canvasPoint) {
  // Half the canvas size goes in first because canvas points count from the centre while screenMin
  // is a corner. In the HalfSize case (0, 0) becomes (540, 960), then (270, 480) pixels.
  return c.screenMin + (canvasPoint + c.canvasSize * 0.5f) * c.scale;
}

TEST_P(CanvasScreens, ScalesTheReferenceLayoutToTheScreen) {
  const ScreenCase& c = GetParam();
  canvas().SetScreenSize(c.width, c.height);

  EXPECT_NEAR(canvas().scaleFactor(), c.scale, 1e-5f);
  ExpectNear(canvas().size(), c.canvasSize);
  ExpectNear(canvas().rectTransform().sizeDelta(), c.canvasSize);
  ExpectNear(canvas().screenRect().min, c.screenMin);
  ExpectNear(canvas().screenRect().size, c.canvasSize * c.scale);

  // Centre and corners, both ways.
  const glm::vec2 half = c.canvasSize * 0.5f;
  for (const glm::vec2& p :
       {glm::vec2(0), -half, half, glm::vec2(-half.x, half.y), glm::vec2(half.x, -half.y)}) {
    ExpectNear(canvas().CanvasToScreen(p), Expected(c, p));
    ExpectNear(canvas().ScreenToCanvas(Expected(c, p)), p);
    // World units under the canvas are screen pixels, so a screen point with z 0 serves as a world
    // point, here and in the tests below.
    ExpectNear(canvas().WorldToCanvas(glm::vec3(Expected(c, p), 0)), p);
  }
  // Holds with side bands too, as they are equally wide: 656.25 + 540 * 0.5625 = 960.
  ExpectNear(canvas().CanvasToScreen({0, 0}), glm::vec2(c.width, c.height) * 0.5f);
}

TEST_P(CanvasScreens, AnchorsPivotAndSizeDeltaPlaceElements) {
  const ScreenCase& c = GetParam();
  canvas().SetScreenSize(c.width, c.height);
  const glm::vec2 half = c.canvasSize * 0.5f;

  // A bar hung 50 units below the top edge.
  RectTransform& top = Element("Top", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {400, 100}});
  // The pivot is the middle of the top edge, at half.y - 50, so a height of 100 reaches down to
  // half.y - 150.
  auto corners = top.GetWorldCorners();
  ExpectNear(glm::vec2(corners[0]), Expected(c, {-200, half.y - 150}));  // lower left
  ExpectNear(glm::vec2(corners[2]), Expected(c, {200, half.y - 50}));    // upper right

  // Stretched over the canvas with a margin of 50 left and right, 100 top and bottom.
  RectTransform& full = Element("Full", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}});
  // With the anchors apart, sizeDelta is added to the span between them, so a negative value is a
  // margin: 1080 - 100 = 980 wide on the reference canvas.
  ExpectNear(full.size(), c.canvasSize - glm::vec2(100, 200));
  corners = full.GetWorldCorners();
  ExpectNear(glm::vec2(corners[0]), Expected(c, -half + glm::vec2(50, 100)));
  ExpectNear(glm::vec2(corners[2]), Expected(c, half - glm::vec2(50, 100)));

  // Pinned to the lower-left corner by its own lower-left corner.
  RectTransform& corner = Element("Corner", {{0, 0}, {0, 0}, {0, 0}, {20, 30}, {50, 60}});
  ExpectNear(glm::vec2(corner.GetWorldCorners()[0]), Expected(c, -half + glm::vec2(20, 30)));
  // The transform's position is the pivot, which is corner 0 for this element, so both checks
  // expect the same point.
  ExpectNear(glm::vec2(corner.transform().position()), Expected(c, -half + glm::vec2(20, 30)));

  // A child in the bar's lower-right corner, placed from the bar's rectangle.
  RectTransform& badge = Element("Badge", {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {10, 10}}, &top);
  // Corner 3 is the lower right, which is also the badge's pivot and its anchor on the bar. The
  // bar spans 200 either side of the centre and ends at half.y - 150.
  ExpectNear(glm::vec2(badge.GetWorldCorners()[3]), Expected(c, {200, half.y - 150}));
  ExpectNear(canvas().WorldToCanvas(badge.transform().position()), {200, half.y - 150});
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScreens, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTest, CanvasTakesTheEngineScreenSizeUntilOneIsSet) {
  EXPECT_EQ(canvas().screenSize(),
            glm::vec2(engine().options().screenWidth, engine().options().screenHeight));
  ExpectNear(canvas().size(), {1080, 1920});
}

TEST_F(GuiTest, ScreenChangeReLaysOutWhatIsAlreadyPlaced) {
  RectTransform& top = Element("Top", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {400, 100}});
  RectTransform& full = Element("Full", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  RectTransform& inner = Element("Inner", {{0, 1}, {0, 1}, {0, 1}, {10, -10}, {20, 20}}, &full);
  // The top edge is at 960, less the 50 of the anchored position.
  ExpectNear(canvas().WorldToCanvas(top.transform().position()), {0, 910});

  canvas().SetScreenSize(1080, 2340);
  // The canvas is now 2340 high with its top at 1170, so the bar moves to 1170 - 50 while its
  // anchored position stays as it was.
  ExpectNear(canvas().WorldToCanvas(top.transform().position()), {0, 1120});
  ExpectNear(top.anchoredPosition(), {0, -50});
  ExpectNear(full.size(), {1080, 2340});
  // Two levels down: the stretched parent grew, its top-left child followed.
  ExpectNear(canvas().WorldToCanvas(inner.transform().position()), {-540 + 10, 1170 - 10});

  canvas().SetScreenSize(0, 0);  // a minimised window keeps the last layout
  ExpectNear(full.size(), {1080, 2340});
  canvas().UseEngineScreenSize();
  ExpectNear(full.size(), {1080, 1920});
  ExpectNear(canvas().WorldToCanvas(top.transform().position()), {0, 910});
}

TEST_F(GuiTest, RotationAndScaleTurnTheRectangleAroundItsPivot) {
  RectTransform& bar = Element("Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {100, 0}, {200, 20}});
  bar.SetLocalRotation(EulerToQuat({0, 0, 90}));
  bar.SetLocalScale({2, 1, 1});
  const auto corners = bar.GetWorldCorners();
  // Lower left (0, -10) -> scaled (0, -10) -> turned a quarter left (10, 0), from the pivot.
  ExpectNear(canvas().WorldToCanvas(corners[0]), {110, 0});
  // Lower right (200, -10) -> (400, -10) -> (10, 400).
  ExpectNear(canvas().WorldToCanvas(corners[3]), {110, 400});
  // Scaled and turned, the bar covers x 90 to 110 and y 0 to 400. The second point, (300, 5),
  // would be inside only if the rotation were ignored.
  EXPECT_TRUE(bar.ContainsWorldPoint(canvas().CanvasToScreen({100, 390})));
  EXPECT_FALSE(bar.ContainsWorldPoint(canvas().CanvasToScreen({300, 5})));
}

TEST_F(GuiTest, ReparentingKeepsAnchoredPositionOrWorldPlaceAsAsked) {
  RectTransform& left = Element("Left", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {300, 0}});
  RectTransform& right = Element("Right", {{1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {300, 0}});
  RectTransform& item =
      Element("Item", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -20}, {50, 50}}, &left);
  // The left column spans -540 to -240, so its centre is -390; the top edge at 960 less 20 gives
  // 940.
  ExpectNear(canvas().WorldToCanvas(item.transform().position()), {-390, 940});

  // Local values kept: same anchored position, now in the right column.
  item.transform().SetParent(&right.transform(), false);
  ExpectNear(item.anchoredPosition(), {0, -20});
  ExpectNear(canvas().WorldToCanvas(item.transform().position()), {390, 940});

  // World place kept: the anchored position becomes the offset that keeps it there.
  item.transform().SetParent(&left.transform(), true);
  ExpectNear(canvas().WorldToCanvas(item.transform().position()), {390, 940});
  // The anchor is back at -390 while the item stays at 390, and the difference is 780.
  ExpectNear(item.anchoredPosition(), {780, -20});
}

TEST_F(GuiTest, MovingTheTransformDirectlyIsTheNewAnchoredPosition) {
  RectTransform& holder = Element("Holder", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  RectTransform& item =
      Element("Item", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {10, 10}}, &holder);
  item.transform().SetPosition(glm::vec3(canvas().CanvasToScreen({0, 0}), 0));
  // The item is anchored to the lower-left corner, from which the canvas centre is (540, 960)
  // away.
  ExpectNear(item.anchoredPosition(), {540, 960});
  // ... and it is what a later re-layout keeps.
  canvas().SetScreenSize(1080, 2340);
  ExpectNear(item.anchoredPosition(), {540, 960});
  // The lower-left corner is now (-540, -1170), and adding (540, 960) gives (0, -210).
  ExpectNear(canvas().WorldToCanvas(item.transform().position()), {0, -210});
}

TEST_F(GuiTest, WindowTemplateFromAPrefabHangsUnderTheCanvasWithItsLayout) {
  Testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "UI");
  // The stream is a temporary, so the file is closed at the end of this statement, before the
  // restart below can read from the folder.
  std::ofstream(dir.path() / "UI" / "Panel.json") << R"({
    "kind": "prefab",
    "root": {
      "name": "Panel", "layer": 5,
      "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                        "sizeDelta": [0, 0] } ],
      "children": [
        { "name": "Title", "layer": 5,
          "components": [
            { "type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
              "pivot": [0.5, 1], "anchoredPosition": [0, -100], "sizeDelta": [600, 120] },
            { "type": "Image", "color": "#FF000080", "imageType": 1, "fillAmount": 0.25 } ] }
      ]
    }
  })";
  RestartWith(dir.path());
  // The canvas is made anew after the restart; the fixture's canvas() refers to the one SetUp made
  // before it.
  GameObject& canvasObject = GameObject::Create("Canvas");
  Canvas& canvas = canvasObject.AddComponent<Canvas>();
  canvas.SetScreenSize(1080, 2340);

  GameObject* prefab = assets().LoadPrefab("UI/Panel");
  ASSERT_NE(prefab, nullptr);
  GameObject& panel = Instantiate(*prefab);
  // With false the local values are kept, so the panel's anchors stretch it over this canvas
  // instead of holding its old world place.
  panel.transform().SetParent(&canvas.transform(), false);

  Transform* title = panel.transform().Find("Title");
  ASSERT_NE(title, nullptr);
  auto* rect = title->gameObject().GetComponent<RectTransform>();
  ExpectNear(rect->size(), {600, 120});
  // The panel fills the canvas, so the title's top anchor is the canvas edge at 2340 / 2 = 1170.
  ExpectNear(canvas.WorldToCanvas(title->position()), {0, 1170 - 100});
  auto* image = title->gameObject().GetComponent<Image>();
  EXPECT_EQ(image->type(), Image::Type::Filled);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
  // The last two hex digits of the colour are alpha: 80 is 128 of 255.
  EXPECT_FLOAT_EQ(image->alpha(), 128.0f / 255.0f);
}

}  // namespace
}  // namespace Quorvel::Platform
