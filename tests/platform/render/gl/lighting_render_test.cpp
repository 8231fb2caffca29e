// The sun's shadows, distance fog and the underwater look, checked in drawn frames by comparing
// regions of the frame (never single pixels, so the checks hold across driver versions).

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "gl_fixture.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/underwater_effect.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace Quorvel::Platform {
namespace {

constexpr int kWidth = 180, kHeight = 320;
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;

float Luma(const glm::vec4& c) { return (c.r + c.g + c.b) / 3.0f; }

class LightingRenderTest : public GlFrameTest {
 protected:
  LightingRenderTest() : GlFrameTest(kWidth, kHeight) {}

  void LookAt(glm::vec3 eye, glm::vec3 target) {
    view_ = RenderSystem::LookAtView(eye, target, 60.0f, kAspect);
    view_.clearColor = {0.2f, 0.2f, 0.25f, 1};
    renderer().SetDefaultView(view_);
  }

  void Sun(glm::vec3 direction) {
    GameObject& light = GameObject::Create("Light");
    light.AddComponent<Light>();
    light.transform().SetRotation(glm::quatLookAtLH(glm::normalize(direction), {0, 0, 1}));
  }

  static std::shared_ptr<Material> Colour(const char* shader, glm::vec4 color) {
    auto m = std::make_shared<Material>(shader);
    m->SetColor("_Color", color);
    return m;
  }

  MeshRenderer& Shape(const std::string& name, MeshKind mesh, std::shared_ptr<Material> material,
                      glm::vec3 position, glm::vec3 scale = glm::vec3(1)) {
    GameObject& o = GameObject::Create(name);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(mesh);
    r.SetSharedMaterial(std::move(material));
    o.transform().SetPosition(position);
    o.transform().SetLocalScale(scale);
    return r;
  }

  // The mean colour of a small square of pixels around where a world point is drawn.
  glm::vec4 At(const FrameImage& f, glm::vec3 world, int half = 3) const {
    const glm::vec4 clip = view_.projection * view_.view * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth);
    const int y = static_cast<int>((0.5f - ndc.y * 0.5f) * kHeight);
    EXPECT_TRUE(x - half >= 0 && x + half < kWidth && y - half >= 0 && y + half < kHeight)
        << "the point " << world.x << "," << world.y << "," << world.z << " is off the frame";
    glm::vec4 sum(0.0f);
    int n = 0;
    for (int dy = -half; dy <= half; ++dy)
      for (int dx = -half; dx <= half; ++dx) {
        sum += f.Pixel(std::clamp(x + dx, 0, kWidth - 1), std::clamp(y + dy, 0, kHeight - 1));
        ++n;
      }
    return sum / static_cast<float>(n);
  }

  RenderSettings& settings() { return engine().Get<RenderSettings>(); }

  RenderView view_;
};

TEST_F(LightingRenderTest, ACasterDarkensTheGroundUnderItsShadowAndNotBesideIt) {
  settings().fog.enabled = false;
  auto ground = Colour("Unlit", {0.9f, 0.9f, 0.9f, 1});
  Shape("Ground", MeshKind::Plane, ground, {0, 0, 0}, glm::vec3(3));
  // A floating box: the sun, slanting towards +x, lays its shadow on the ground 1.25 to 1.75
  // units to its right, clear of the box itself as the eye sees it.
  Shape("Box", MeshKind::Cube, Colour("Standard", {0.8f, 0.3f, 0.2f, 1}), {0, 3, 0});
  Sun({1, -2, 0});
  LookAt({0, 10, -3}, {0, 0, 0});

  const glm::vec3 shadow(1.5f, 0, 0), beside(-1.5f, 0, 0), past(1.5f, 0, -2.0f);
  // Every kind of ground the shadows fall on: boards, blocks, the road.
  for (const char* shader : {"Unlit", "Standard", "Road"}) {
    ground->SetShader(shader);
    settings().shadows.enabled = true;
    const FrameImage lit = Frame();
    EXPECT_LT(Luma(At(lit, shadow)), Luma(At(lit, beside)) * 0.75f)
        << "the shadow on " << shader << " is dark";
    EXPECT_NEAR(Luma(At(lit, past)), Luma(At(lit, beside)), 0.03f)
        << shader << " beside the shadow keeps the sun";
    EXPECT_GT(renderer().backend().stats().shadowCasters, 0);

    settings().shadows.enabled = false;
    const FrameImage plain = Frame();
    EXPECT_NEAR(Luma(At(plain, shadow)), Luma(At(plain, beside)), 0.03f)
        << "without shadows " << shader << " is even";
    EXPECT_EQ(renderer().backend().stats().shadowCasters, 0);
  }
}

TEST_F(LightingRenderTest, AShadowMeetsTheFootOfWhatStandsOnTheGround) {
  settings().fog.enabled = false;
  Shape("Ground", MeshKind::Plane, Colour("Unlit", {0.9f, 0.9f, 0.9f, 1}), {0, 0, 0}, glm::vec3(3));
  // A unit box standing on the ground; the sun at 45 degrees lays its shadow from its right
  // face to one unit beyond. Ground a hair from that face is already in shade (a shadow that
  // floats off its caster would leave it lit), ground past the shadow is not.
  Shape("Box", MeshKind::Cube, Colour("Standard", {0.8f, 0.3f, 0.2f, 1}), {0, 0.5f, 0});
  Sun({1, -1, 0});
  LookAt({0, 10, -3}, {0, 0, 0});
  const FrameImage f = Frame();
  const float open = Luma(At(f, {-2.0f, 0, 0}));
  EXPECT_LT(Luma(At(f, {0.62f, 0, 0}, 1)), open * 0.75f) << "no gap at the box's foot";
  EXPECT_LT(Luma(At(f, {1.2f, 0, 0}, 2)), open * 0.75f);
  EXPECT_NEAR(Luma(At(f, {2.2f, 0, 0}, 2)), open, 0.03f) << "the shadow ends where it should";
}

TEST_F(LightingRenderTest, LitGroundShowsNoShadowAcneAtAnySunHeight) {
  settings().fog.enabled = false;
  Shape("Ground", MeshKind::Plane, Colour("Unlit", {0.9f, 0.9f, 0.9f, 1}), {0, 0, 0}, glm::vec3(6));
  GameObject& sun = GameObject::Create("Light");
  sun.AddComponent<Light>();
  LookAt({0, 6, -12}, {0, 0, 4});
  for (float elevation : {70.0f, 40.0f, 20.0f, 10.0f}) {
    const float a = glm::radians(elevation);
    sun.transform().SetRotation(
        glm::quatLookAtLH(glm::vec3(0.3f * std::cos(a), -std::sin(a), std::cos(a)), {0, 0, 1}));
    const FrameImage f = Frame();
    // The lower half of the frame is all ground, evenly lit by one sun.
    const glm::vec4 mean = f.MeanColor(0.1f, 0.55f, 0.9f, 0.95f);
    EXPECT_EQ(CountDiffering(f, mean, kWidth / 10, kHeight * 55 / 100, kWidth * 9 / 10,
                             kHeight * 95 / 100, 0.04f),
              0)
        << "speckles of shadow on lit ground with the sun " << elevation << " degrees up";
  }
}

TEST_F(LightingRenderTest, FogTurnsFarSurfacesTowardsTheSkysHorizonColour) {
  auto sky = std::make_shared<Material>("Sky");
  sky->SetColor("_SkyColor", {0.3f, 0.5f, 0.9f, 1});
  sky->SetColor("_EquatorColor", {0.2f, 0.9f, 0.3f, 1});  // a green horizon, to tell it apart
  settings().SetSkybox(sky);
  settings().shadows.enabled = false;
  const glm::vec4 red{0.9f, 0.1f, 0.1f, 1};
  // Two red walls the same size on the screen: one near, one far down the view.
  Shape("Near", MeshKind::Cube, Colour("Unlit", red), {-1.2f, 0, 8}, {1, 1, 0.1f});
  Shape("Far", MeshKind::Cube, Colour("Unlit", red), {1.2f * 25, 0, 200}, {25, 25, 0.1f});
  LookAt({0, 0, 0}, {0, 0, 1});
  const auto farAt = glm::vec3(1.2f * 25, 0, 199);
  const auto nearAt = glm::vec3(-1.2f, 0, 7.9f);

  const FrameImage f = Frame();
  const glm::vec3 horizon(0.2f, 0.9f, 0.3f);
  EXPECT_LT(glm::distance(glm::vec3(At(f, nearAt)), glm::vec3(red)), 0.12f)
      << "near surfaces keep their colour";
  EXPECT_LT(glm::distance(glm::vec3(At(f, farAt)), horizon),
            glm::distance(glm::vec3(red), horizon) * 0.4f)
      << "far surfaces melt into the horizon";

  sky->SetColor("_EquatorColor", {0.2f, 0.3f, 0.9f, 1});  // the sky tweened to another look
  const glm::vec4 bluer = At(Frame(), farAt);
  EXPECT_GT(bluer.b, bluer.g + 0.2f) << "the fog follows the sky";

  settings().fog.enabled = false;
  EXPECT_LT(glm::distance(glm::vec3(At(Frame(), farAt)), glm::vec3(red)), 0.12f);
}

TEST_F(LightingRenderTest, UnderWaterFarThingsSinkDeeperAndCausticsPlayOnSurfacesOnly) {
  settings().fog.enabled = false;
  settings().shadows.enabled = false;
  const glm::vec4 grey{0.6f, 0.6f, 0.6f, 1};
  // A floor under the lower part of the frame (the clear colour above it), and two red walls
  // the same size on the screen at the same height, one near and one far.
  Shape("Floor", MeshKind::Plane, Colour("Unlit", grey), {0, -2, 10}, glm::vec3(3));
  Shape("Near", MeshKind::Cube, Colour("Unlit", {0.9f, 0.1f, 0.1f, 1}), {-1.2f, 0.8f, 5},
        {1, 1, 0.1f});
  Shape("Far", MeshKind::Cube, Colour("Unlit", {0.9f, 0.1f, 0.1f, 1}), {1.2f * 8, 0.8f * 8, 40},
        {8, 8, 0.1f});
  LookAt({0, 0, 0}, {0, 0, 1});
  GameObject& post = GameObject::Create("PostProcessing");
  auto& effect = post.AddComponent<UnderwaterEffect>();
  effect.look.tint = {0.05f, 0.4f, 0.7f, 1};
  effect.look.waveAmplitude = 0;  // keeps the walls where they are drawn

  const FrameImage f = Frame();
  const glm::vec3 tint(effect.look.tint);
  const float nearToTint = glm::distance(glm::vec3(At(f, {-1.2f, 0.8f, 4.9f})), tint);
  const float farToTint = glm::distance(glm::vec3(At(f, {1.2f * 8, 0.8f * 8, 39.5f})), tint);
  EXPECT_LT(farToTint, nearToTint - 0.05f) << "the far wall sinks further into the water";

  // Caustics drift over the floor; the empty water above it stays still.
  engine().StepFrames(30);
  const FrameImage later = Frame();
  auto moved = [&](float y0, float y1) {
    int count = 0;
    for (int y = static_cast<int>(y0 * kHeight); y < static_cast<int>(y1 * kHeight); ++y)
      for (int x = kWidth * 3 / 10; x < kWidth * 7 / 10; ++x)
        count += glm::distance(f.Pixel(x, y), later.Pixel(x, y)) > 0.05f;
    return count;
  };
  const int area = (kWidth * 4 / 10) * (kHeight * 15 / 100);
  EXPECT_GT(moved(0.8f, 0.95f), area / 10) << "no caustics play on the floor";
  EXPECT_LT(moved(0.05f, 0.2f), area / 50) << "caustics where there is no surface";
}

}  // namespace
}  // namespace Quorvel::Platform
