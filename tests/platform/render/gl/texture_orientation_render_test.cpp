// Pictures keep their top at the top on screen: a texture read from a PNG and one made in
// memory, drawn on a mesh quad in the world and on a canvas image, and the glyphs of a label.

#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/assets/asset_store.h"
#include "platform/assets/texture.h"
#include "platform/gui/canvas.h"
#include "platform/gui/image.h"
#include "platform/gui/rect_transform.h"
#include "platform/gui/text.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace Quorvel::Platform {
namespace {

// A quarter of the reference resolution, as in the canvas tests: a canvas unit is a quarter pixel.
constexpr int kWidth = 270, kHeight = 480;
constexpr int kSide = 8;

// Red in the top-left quadrant, blue elsewhere; rows from the top.
FrameImage Marked() {
  FrameImage image{kSide, kSide, std::vector<std::uint8_t>(kSide * kSide * 4, 255)};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      std::uint8_t* p = &image.rgba[static_cast<std::size_t>(y * kSide + x) * 4];
      const bool red = x < kSide / 2 && y < kSide / 2;
      p[0] = red ? 255 : 0;
      p[1] = 0;
      p[2] = red ? 0 : 255;
    }
  return image;
}

enum class Source { Png, Memory };
enum class Surface { WorldQuad, CanvasImage };

struct Case {
  const char* name;
  Source source;
  Surface surface;
};

class TextureOrientationTest : public GlFrameTest, public ::testing::WithParamInterface<Case> {
 protected:
  TextureOrientationTest() : GlFrameTest(kWidth, kHeight) {}

  std::shared_ptr<Texture> MarkedTexture() {
    const FrameImage image = Marked();
    if (GetParam().source == Source::Memory)
      return std::make_shared<Texture>(image.width, image.height, image.rgba);
    WritePng(image, dir_.path() / "marked.png");
    store_.emplace(dir_.path());
    return store_->Load<Texture>("marked");
  }

  // Draws the texture and returns its on-screen square (x0, y0, x1, y1; y from the top).
  glm::ivec4 Draw(const std::shared_ptr<Texture>& texture) {
    if (GetParam().surface == Surface::WorldQuad) {
      auto material = std::make_shared<Material>("Unlit");
      material->SetTexture("_MainTex", texture);
      GameObject& quad = GameObject::Create("Quad");
      auto& renderer = quad.AddComponent<MeshRenderer>();
      renderer.SetMesh(MeshKind::Quad);
      renderer.SetSharedMaterial(material);
      quad.transform().SetLocalScale({2, 2, 1});
      // The quad's face looks towards -z; at 3 units with a 60 degree view it spans
      // 2 / (2 * 3 * tan 30) of the frame's height.
      RenderSystem& render = engine().Get<RenderSystem>();
      render.SetDefaultView(RenderSystem::LookAtView({0, 0, -3}, {0, 0, 0}, 60.0f,
                                                     static_cast<float>(kWidth) / kHeight));
      const int half = static_cast<int>(kHeight / (2 * 3 * std::tan(glm::radians(30.0f))));
      return {kWidth / 2 - half, kHeight / 2 - half, kWidth / 2 + half, kHeight / 2 + half};
    }
    GameObject& root = GameObject::Create("Canvas");
    root.SetLayer(kUiLayer);
    Canvas& canvas = root.AddComponent<Canvas>();
    GameObject& picture = GameObject::Create("Picture");
    picture.SetLayer(kUiLayer);
    picture.transform().SetParent(&canvas.transform(), false);
    picture.AddComponent<RectTransform>().SetSizeDelta({400, 400});
    picture.AddComponent<Image>().SetSprite(texture);
    return {kWidth / 2 - 50, kHeight / 2 - 50, kWidth / 2 + 50, kHeight / 2 + 50};
  }

  Testing::TempDir dir_;
  std::optional<AssetStore> store_;
};

TEST_P(TextureOrientationTest, TheTopLeftOfThePictureIsTheTopLeftOnScreen) {
  auto texture = MarkedTexture();
  ASSERT_NE(texture, nullptr);
  const glm::ivec4 box = Draw(texture);
  const FrameImage frame = Frame();
  const int qx = (box.z - box.x) / 4, qy = (box.w - box.y) / 4;
  const glm::vec4 topLeft = frame.Pixel(box.x + qx, box.y + qy);
  EXPECT_GT(topLeft.r, 0.8f);
  EXPECT_LT(topLeft.b, 0.2f);
  for (glm::ivec2 at : {glm::ivec2(box.z - qx, box.y + qy), glm::ivec2(box.x + qx, box.w - qy),
                        glm::ivec2(box.z - qx, box.w - qy)}) {
    const glm::vec4 p = frame.Pixel(at.x, at.y);
    EXPECT_GT(p.b, 0.8f) << "at " << at.x << ", " << at.y;
    EXPECT_LT(p.r, 0.2f) << "at " << at.x << ", " << at.y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    SourcesAndSurfaces, TextureOrientationTest,
    ::testing::Values(Case{"PngOnWorldQuad", Source::Png, Surface::WorldQuad},
                      Case{"MemoryOnWorldQuad", Source::Memory, Surface::WorldQuad},
                      Case{"PngOnCanvasImage", Source::Png, Surface::CanvasImage},
                      Case{"MemoryOnCanvasImage", Source::Memory, Surface::CanvasImage}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class GlyphOrientationTest : public GlFrameTest {
 protected:
  GlyphOrientationTest() : GlFrameTest(kWidth, kHeight) {}
};

TEST_F(GlyphOrientationTest, ATIsWideAtTheTopAndNarrowAtTheFoot) {
  GameObject& root = GameObject::Create("Canvas");
  root.SetLayer(kUiLayer);
  Canvas& canvas = root.AddComponent<Canvas>();
  GameObject& object = GameObject::Create("Label");
  object.SetLayer(kUiLayer);
  object.transform().SetParent(&canvas.transform(), false);
  object.AddComponent<RectTransform>().SetSizeDelta({800, 800});
  Text& label = object.AddComponent<Text>();
  label.SetText("T");
  label.SetFontSize(600);
  label.SetColor({0, 0, 0, 1});
  const FrameImage frame = Frame();
  // The widest dark run of a row, over the rows of the label's box.
  const auto widest = [&](int y0, int y1) {
    int best = 0;
    for (int y = y0; y < y1; ++y) {
      int n = 0;
      for (int x = kWidth / 2 - 100; x < kWidth / 2 + 100; ++x)
        n += glm::length(glm::vec3(frame.Pixel(x, y))) < 0.3f;
      best = std::max(best, n);
    }
    return best;
  };
  const int top = kHeight / 2 - 100, bottom = kHeight / 2 + 100;
  const int upper = widest(top, kHeight / 2), lower = widest(kHeight / 2, bottom);
  EXPECT_GT(upper, 2 * lower) << "the bar of the T is at the top";
  EXPECT_GT(lower, 0) << "the stem shows below";
}

}  // namespace
}  // namespace Quorvel::Platform
