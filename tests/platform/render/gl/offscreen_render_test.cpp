// Frames drawn offscreen (SDL's offscreen driver on EGL; Mesa's software renderer on CI),
// checked by the colours of screen regions, not against a stored image.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "platform/assets/asset_store.h"
#include "platform/assets/texture.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/gl/gl_shader_library.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_system.h"
#include "platform/render/road_strip.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/shell/backend_sets.h"
#include "platform/shell/window.h"
#include "support/gl_driver_pin.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

constexpr int kWidth = 90, kHeight = 160;
const glm::vec4 kSky{0.1f, 0.3f, 0.9f, 1};
const glm::vec4 kEquator{0.95f, 0.95f, 0.8f, 1};
const glm::vec4 kGround{0.3f, 0.25f, 0.2f, 1};
const glm::vec4 kRoad{0.9f, 0.2f, 0.1f, 1};

void ExpectNear(const glm::vec4& actual, const glm::vec4& expected, float tolerance) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
}

class OffscreenRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      window_.emplace(WindowOptions{.width = kWidth, .height = kHeight, .offscreen = true});
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL context can be made here: " << e.what();
    }
    Testing::PinLoadedGlDrivers();  // see gl_driver_pin.h
    engine_ = std::make_unique<Engine>(
        EngineOptions{
            .assetsDir = Testing::AssetsDir(), .screenWidth = kWidth, .screenHeight = kHeight},
        WindowBackends(*window_));
  }
  void TearDown() override {
    engine_.reset();
    window_.reset();
  }

  RenderSystem& renderer() { return engine_->Get<RenderSystem>(); }

  // The small scene: a sky, a road along +z under the camera, a lit cube to the side.
  void BuildScene() {
    sky_ = std::make_shared<Material>("Sky");
    sky_->SetColor("_SkyColor", kSky);
    sky_->SetColor("_EquatorColor", kEquator);
    sky_->SetColor("_GroundColor", kGround);
    sky_->SetFloat("_EquatorHeight", 0.1f);
    sky_->SetFloat("_EquatorSmoothness", 0.5f);
    sky_->SetFloat("_EnablePatternOverlay", 0);
    sky_->SetFloat("_EnableSun", 0);
    engine_->Get<RenderSettings>().SetSkybox(sky_);

    auto road = std::make_shared<Material>("Road");
    road->SetColor("_Color", kRoad);
    road->SetColor("_RimColor", {0, 0, 0, 0});
    GameObject& roadObject = GameObject::Create("Road");
    auto& roadRenderer = roadObject.AddComponent<MeshRenderer>();
    roadRenderer.SetMesh(MeshKind::Road);
    roadRenderer.SetSharedMaterial(road);
    roadObject.AddComponent<RoadStrip>().SetPoints({{0, 0, -8}, {0, 0, 40}, {0, 0, 80}});

    auto grey = std::make_shared<Material>("Standard");
    grey->SetColor("_Color", {0.7f, 0.7f, 0.7f, 1});
    GameObject& cube = GameObject::Create("Cube");
    cube.AddComponent<MeshRenderer>().SetSharedMaterial(grey);
    cube.transform().SetPosition({2.5f, 0.5f, 4});

    GameObject& light = GameObject::Create("Light");
    light.AddComponent<Light>();
    light.transform().SetRotation(
        glm::quatLookAtLH(glm::normalize(glm::vec3(0.3f, -1, 0.5f)), {0, 1, 0}));

    // Eye above the road looking ahead and down: the horizon sits about 28% from the top.
    renderer().SetDefaultView(RenderSystem::LookAtView({0, 3, -6}, {0, 0.5f, 4}, 60.0f,
                                                       static_cast<float>(kWidth) / kHeight));
  }

  FrameImage Frame() {
    engine_->StepFixed();
    FrameImage image;
    EXPECT_TRUE(renderer().CaptureFrame(image));
    return image;
  }

  std::optional<Window> window_;
  std::unique_ptr<Engine> engine_;
  std::shared_ptr<Material> sky_;
};

TEST_F(OffscreenRenderTest, SceneShowsTheSkyGradientAboveAndTheRoadBelow) {
  BuildScene();
  const FrameImage frame = Frame();
  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);

  // Not blank: the frame holds clearly different colours.
  const glm::vec4 top = frame.MeanColor(0, 0, 1, 0.08f);
  const glm::vec4 nearHorizon = frame.MeanColor(0, 0.22f, 1, 0.25f);
  const glm::vec4 road = frame.MeanColor(0.42f, 0.8f, 0.58f, 0.95f);
  EXPECT_GT(glm::distance(top, road), 0.5f);

  // The top is the sky colour, and it brightens towards the equator colour lower down.
  ExpectNear(top, kSky, 0.06f);
  EXPECT_LT(glm::distance(glm::vec3(nearHorizon), glm::vec3(kEquator)),
            glm::distance(glm::vec3(top), glm::vec3(kEquator)) - 0.3f);

  // The lower half's middle is the road: red, lit.
  EXPECT_GT(road.r, road.g + 0.4f);
  EXPECT_GT(road.r, road.b + 0.4f);
  EXPECT_GT(road.r, 0.6f);

  // The cube stands right of the road, grey and lit, between the road and the sky.
  bool sawGrey = false;
  for (int y = kHeight / 3; y < kHeight && !sawGrey; ++y)
    for (int x = kWidth * 3 / 5; x < kWidth && !sawGrey; ++x) {
      const glm::vec4 p = frame.Pixel(x, y);
      sawGrey = std::abs(p.r - p.g) < 0.08f && std::abs(p.g - p.b) < 0.15f && p.r > 0.3f;
    }
  EXPECT_TRUE(sawGrey) << "the lit cube should show right of the road";
}

TEST_F(OffscreenRenderTest, ChangingTheSkyMaterialChangesTheTopOfTheNextFrame) {
  BuildScene();
  const glm::vec4 before = Frame().MeanColor(0, 0, 1, 0.08f);
  const glm::vec4 green{0.1f, 0.8f, 0.2f, 1};
  sky_->SetColor("_SkyColor", green);
  const FrameImage after = Frame();
  ExpectNear(before, kSky, 0.06f);
  ExpectNear(after.MeanColor(0, 0, 1, 0.08f), green, 0.06f);
  // The road below does not take the sky colour.
  EXPECT_GT(after.MeanColor(0.42f, 0.8f, 0.58f, 0.95f).r, 0.6f);
}

TEST_F(OffscreenRenderTest, RepeatedMeshesOfOneMaterialAreOneInstancedDraw) {
  auto coin = std::make_shared<Material>("Unlit");
  coin->SetColor("_Color", {1, 0.85f, 0.1f, 1});
  auto glass = std::make_shared<Material>("Unlit");
  glass->SetColor("_Color", {1, 1, 1, 0.5f});
  for (int i = 0; i < 40; ++i) {
    GameObject& o = GameObject::Create("Coin");
    o.AddComponent<MeshRenderer>().SetSharedMaterial(coin);
    o.transform().SetPosition(
        {static_cast<float>(i % 5) - 2.0f, 0, static_cast<float>(i / 5) * 2.0f});
  }
  for (int i = 0; i < 3; ++i) {
    GameObject& o = GameObject::Create("Glass");
    o.AddComponent<MeshRenderer>().SetSharedMaterial(glass);
    o.transform().SetPosition({0, 1, static_cast<float>(i) * 3.0f});
  }
  Frame();
  const RenderStats& stats = renderer().backend().stats();
  EXPECT_EQ(stats.instances, 43);
  // 40 coins in one call; the transparent ones one by one, sorted far to near.
  EXPECT_EQ(stats.batches, 1 + 3);
}

TEST_F(OffscreenRenderTest, CapturedFrameWritesAPngOfTheFrameSize) {
  BuildScene();
  const FrameImage frame = Frame();
  Testing::TempDir dir;
  const auto file = dir.path() / "shots" / "frame.png";
  WritePng(frame, file);
  // Read back through the asset store's own PNG reader.
  AssetStore store(dir.path());
  auto png = store.Load<Texture>("shots/frame");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->width(), kWidth);
  EXPECT_EQ(png->height(), kHeight);
  // Row order kept: the PNG's first row is the sky.
  EXPECT_NEAR(png->rgba()[2] / 255.0f, kSky.b, 0.06f);
}

TEST_F(OffscreenRenderTest, ShaderErrorsNameTheShaderTheStageAndTheReason) {
  const std::string vertex = "#version 330 core\nvoid main() { gl_Position = vec4(0); }\n";
  try {
    GlProgram("Broken", vertex, "#version 330 core\nout vec4 c;\nvoid main() { c = nope; }\n");
    FAIL() << "a fragment stage that does not compile must throw";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("'Broken'"), std::string::npos) << what;
    EXPECT_NE(what.find("fragment"), std::string::npos) << what;
    EXPECT_NE(what.find("nope"), std::string::npos) << what;
  }
  EXPECT_THROW(GlProgram("Broken", "not glsl", "not glsl"), std::runtime_error);
}

TEST_F(OffscreenRenderTest, EveryBuiltInShaderCompilesAndLinks) {
  // The back end compiles a program when it is first drawn with; a broken one would show
  // only mid-game.
  for (const ShaderSource& source : BuiltinShaders())
    EXPECT_NO_THROW(GlProgram(std::string(source.name), source.vertex, source.fragment))
        << source.name;
}

TEST_F(OffscreenRenderTest, TheMainCameraIsTheViewOnceThereIsOne) {
  auto green = std::make_shared<Material>("Unlit");
  green->SetColor("_Color", {0, 1, 0, 1});
  GameObject& box = GameObject::Create("Box");
  box.AddComponent<MeshRenderer>().SetSharedMaterial(green);
  box.transform().SetPosition({20, 0, 0});
  const auto greenness = [this] {
    const glm::vec4 c = Frame().MeanColor(0.45f, 0.45f, 0.55f, 0.55f);
    return c.g - std::max(c.r, c.b);
  };
  EXPECT_LT(greenness(), 0.5f) << "the default view looks past the box";

  GameObject& eye = GameObject::Create("Eye");
  eye.AddComponent<Camera>();
  eye.transform().SetPosition({20, 0, -5});
  EXPECT_LT(greenness(), 0.5f) << "a camera not tagged MainCamera is not the view";
  eye.SetTag("MainCamera");
  engine_->StepFrames(30);  // the untagged camera is picked up at the next search
  EXPECT_GT(greenness(), 0.9f);
}

TEST_F(OffscreenRenderTest, UnknownShaderNamesDrawAsStandard) {
  auto odd = std::make_shared<Material>("NoSuchShader");
  odd->SetColor("_Color", {0, 1, 0, 1});
  GameObject& o = GameObject::Create("Odd");
  o.AddComponent<MeshRenderer>().SetSharedMaterial(odd);
  o.transform().SetPosition({0, 0, 6});
  renderer().SetDefaultView(
      RenderSystem::LookAtView({0, 0, 0}, {0, 0, 6}, 60.0f, static_cast<float>(kWidth) / kHeight));
  const glm::vec4 centre = Frame().MeanColor(0.45f, 0.45f, 0.55f, 0.55f);
  EXPECT_GT(centre.g, 0.3f);
  EXPECT_LT(centre.r, 0.2f);
}

}  // namespace
}  // namespace Quorvel::Platform
