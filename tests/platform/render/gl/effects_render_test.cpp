// Particles, the body and water shaders and the underwater look, checked in drawn frames.

#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/fx/particle_system.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/underwater_effect.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace Quorvel::Platform {
namespace {

constexpr int kWidth = 90, kHeight = 160;
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;

// Draws small scenes and compares mean colours with wide tolerances. A test builds its objects,
// aims the default view with LookAt, and calls Frame() again after each change it wants to see.
class EffectsRenderTest : public GlFrameTest {
 protected:
  EffectsRenderTest() : GlFrameTest(kWidth, kHeight) {}

  void LookAt(glm::vec3 eye, glm::vec3 target = glm::vec3(0)) {
    renderer().SetDefaultView(RenderSystem::LookAtView(eye, target, 60.0f, kAspect));
  }

  // The material is shared, not copied by this helper, so a test that keeps its own pointer can
  // change a property between frames and see it on the shape.
  MeshRenderer& Shape(const std::string& name, MeshKind mesh, std::shared_ptr<Material> material,
                      glm::vec3 position = glm::vec3(0), glm::vec3 scale = glm::vec3(1)) {
    GameObject& o = GameObject::Create(name);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(mesh);
    r.SetSharedMaterial(std::move(material));
    o.transform().SetPosition(position);
    o.transform().SetLocalScale(scale);
    return r;
  }

  // Mean over the middle fifth of the frame in both directions, about 18 by 32 pixels, so that one
  // odd pixel cannot decide a check.
  glm::vec4 Centre(const FrameImage& f) { return f.MeanColor(0.4f, 0.4f, 0.6f, 0.6f); }
};

TEST_F(EffectsRenderTest, ParticlesAreCameraFacingSpotsOfTheirStartColour) {
  GameObject& burst = GameObject::Create("Burst");
  auto& particles = burst.AddComponent<ParticleSystem>();
  particles.SetStartColor({0, 1, 0, 1});
  particles.burstCount = 20;
  // With no speed and a lifetime of 100 the burst neither drifts nor dies while the frames below
  // are taken, so the count of 20 still holds at the end.
  particles.startSpeed = 0;
  particles.startSize = 1.5f;
  particles.startLifetime = 100;
  particles.Play();
  // Three views along different axes: a flat quad with a fixed direction would be seen edge-on
  // from at least one. The 0.01 keeps the last view from running exactly along y, where a y-up
  // view has no defined sideways direction.
  for (glm::vec3 eye : {glm::vec3(0, 0, -5), glm::vec3(5, 0, 0), glm::vec3(0, 5, 0.01f)}) {
    LookAt(eye);
    const glm::vec4 c = Centre(Frame());
    EXPECT_GT(c.g, 0.8f) << "seen from " << eye.x << "," << eye.y << "," << eye.z;
    EXPECT_LT(c.r, 0.2f);
  }
  EXPECT_EQ(renderer().backend().stats().particles, 20);
  // The corners of the frame stay clear: spots, not the whole screen.
  EXPECT_LT(Frame().Pixel(2, 2).g, 0.8f);

  particles.Stop(true, true);
  EXPECT_LT(Centre(Frame()).g, 0.8f) << "cleared particles are not drawn";
}

TEST_F(EffectsRenderTest, ChangeOffsetShiftsTheBodySkinTowardsItsScales) {
  auto body = std::make_shared<Material>("Body");
  body->SetColor("_Color", {1, 0.75f, 0.6f, 1});
  body->SetColor("_ScaleColor", {0.1f, 0.5f, 0.6f, 1});
  body->SetFloat("_ChangeOffset", 0);
  Shape("Body", MeshKind::Sphere, body, {0, 0, 0}, glm::vec3(3));
  LookAt({0, 0, -3});
  const glm::vec4 skin = Centre(Frame());
  // Only this value changes between the three frames, so any difference in colour comes from the
  // offset.
  body->SetFloat("_ChangeOffset", 0.5f);
  const glm::vec4 half = Centre(Frame());
  body->SetFloat("_ChangeOffset", 1);
  const glm::vec4 scales = Centre(Frame());
  EXPECT_GT(skin.r, skin.b + 0.2f) << "offset 0 is the skin colour";
  EXPECT_GT(scales.b, scales.r) << "offset 1 is the scale colour";
  // Half way lies between, and every step changes the pixels.
  EXPECT_LT(half.r, skin.r - 0.05f);
  EXPECT_GT(half.r, scales.r + 0.05f);
}

TEST_F(EffectsRenderTest, WaterSurfaceMovesWithTime) {
  auto water = std::make_shared<Material>("Water");
  water->SetColor("_Color", {0.2f, 0.6f, 0.85f, 1});
  Shape("Water", MeshKind::Plane, water, {0, 0, 0}, glm::vec3(5));
  LookAt({0, 3, -6}, {0, 0, 4});
  const FrameImage first = Frame();
  // Nothing in the scene or the view is changed between the two frames, so only the passing of
  // time can move pixels.
  engine().StepFrames(20);
  const FrameImage later = Frame();
  const glm::vec4 look = later.MeanColor(0, 0.6f, 1, 1);
  EXPECT_GT(look.b, look.r + 0.2f) << "water is blue";
  int moved = 0;
  // Looks at the lower 40 percent, rows 96 to 159, where the water lies. More than 360 of those
  // 5760 pixels must change by over 0.03. Multiplying before dividing matters, as 6 / 10 alone is
  // 0 in integers.
  for (int y = kHeight * 6 / 10; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      moved += glm::distance(first.Pixel(x, y), later.Pixel(x, y)) > 0.03f;
  EXPECT_GT(moved, kWidth * kHeight / 40) << "the waves run on between the frames";
}

TEST_F(EffectsRenderTest, AnActivePostProcessingObjectTintsTheFrame) {
  auto red = std::make_shared<Material>("Unlit");
  red->SetColor("_Color", {0.9f, 0.1f, 0.1f, 1});
  Shape("Wall", MeshKind::Cube, red, {0, 0, 0}, glm::vec3(20, 20, 1));
  LookAt({0, 0, -5});
  GameObject& post = GameObject::Create("PostProcessing");
  post.SetTag("PostProcessing");
  auto& effect = post.AddComponent<UnderwaterEffect>();
  effect.look.tint = {0.05f, 0.4f, 0.7f, 1};
  // Hidden before the first capture, so that plain shows the wall without the effect and can serve
  // as the baseline for the other two frames.
  post.SetActive(false);

  const glm::vec4 plain = Centre(Frame());
  post.SetActive(true);
  const glm::vec4 under = Centre(Frame());
  post.SetActive(false);
  const glm::vec4 again = Centre(Frame());

  EXPECT_NEAR(plain.r, 0.9f, 0.05f);
  // The wall is 0.9 red and 0.1 blue, the tint 0.05 and 0.7, so a pull towards the tint lowers red
  // and raises blue.
  EXPECT_LT(under.r, plain.r - 0.3f) << "the scene sinks into the water's tint";
  EXPECT_GT(under.b, plain.b + 0.2f);
  EXPECT_NEAR(again.r, plain.r, 0.02f) << "hiding the object switches the look off";
}

}  // namespace
}  // namespace Quorvel::Platform
