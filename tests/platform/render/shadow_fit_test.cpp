// Where the sun's shadow map is laid: around the near part of the view, in whole texels.

#include "platform/render/shadow_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/render_system.h"

namespace Quorvel::Platform {
namespace {

constexpr float kDistance = 30.0f;
constexpr int kResolution = 1024;
const glm::vec3 kSun = glm::normalize(glm::vec3(0.4f, -1.0f, 0.6f));

RenderView RoadView(glm::vec3 eye) {
  return RenderSystem::LookAtView(eye, eye + glm::vec3(0, -4, 10), 60.0f, 540.0f / 960.0f);
}

glm::vec3 InMap(const ShadowFit& fit, glm::vec3 world) {
  const glm::vec4 clip = fit.viewProjection * glm::vec4(world, 1.0f);
  return glm::vec3(clip) / clip.w;
}

TEST(ShadowFitTest, HoldsWhatTheEyeSeesNearbyAndLittleMore) {
  const RenderView view = RoadView({0, 6, -8});
  const ShadowFit fit = FitShadowToView(view, kSun, kDistance, kResolution, 40.0f);
  const glm::mat4 inverse = glm::inverse(view.projection * view.view);
  // Points the eye sees at every corner and the middle of the screen, out to the distance.
  for (float x : {-1.0f, 0.0f, 1.0f})
    for (float y : {-1.0f, 0.0f, 1.0f}) {
      const glm::vec4 far = inverse * glm::vec4(x, y, 1, 1);
      const glm::vec3 ray = glm::normalize(glm::vec3(far) / far.w - view.position);
      for (float d : {1.0f, 10.0f, kDistance * 0.95f}) {
        const glm::vec3 seen = view.position + ray * d;
        const glm::vec3 p = InMap(fit, seen);
        EXPECT_TRUE(glm::all(glm::lessThanEqual(glm::abs(p), glm::vec3(1.0f))))
            << "screen " << x << "," << y << " at " << d;
        // Whatever stands between a seen point and the sun throws its shadow onto it.
        EXPECT_TRUE(fit.Touches(seen - kSun * 20.0f, 0.05f)) << "screen " << x << "," << y;
      }
    }
  // A caster up towards the sun from the view still lands in the map.
  EXPECT_TRUE(fit.Touches(view.position + glm::vec3(0, -4, 10) - kSun * 30.0f, 0.5f));
  // Tight: the map is no wider than the slice's own size, so texels stay small.
  EXPECT_LT(fit.texelWorldSize * kResolution, kDistance * 1.6f);
  EXPECT_GT(fit.texelWorldSize, 0.0f);
  // Far down the road is out of it.
  EXPECT_FALSE(fit.Touches(view.position + glm::vec3(0, -4, 10) * 8.0f, 0.5f));
}

TEST(ShadowFitTest, LeavesOutCastersBesideTheViewThatTheSquareMapHolds) {
  // The view's slice is narrow near the eye and wide far off; the square map around it holds
  // corners the eye never sees. A caster there, beside or under the eye, shades nothing in
  // view.
  const RenderView view = RoadView({0, 6, -8});
  const ShadowFit fit = FitShadowToView(view, kSun, kDistance, kResolution, 40.0f);
  for (const glm::vec3 beside : {glm::vec3(-8, -6, 4), glm::vec3(0, -6, 0)}) {
    const glm::vec3 caster = view.position + beside;
    const glm::vec3 p = glm::vec3(fit.lightView * glm::vec4(caster, 1.0f));
    ASSERT_TRUE(glm::all(glm::greaterThanEqual(p, fit.boxMin)) &&
                glm::all(glm::lessThanEqual(p, fit.boxMax)))
        << "inside the map's box";
    EXPECT_FALSE(fit.Touches(caster, 0.5f)) << beside.x << "," << beside.z;
    // Big enough to reach over into the view, it is drawn.
    EXPECT_TRUE(fit.Touches(caster, 12.0f)) << beside.x << "," << beside.z;
  }
}

TEST(ShadowFitTest, MovesInWholeTexelsAsTheCameraGlidesOn) {
  // A point of the road keeps its place within a texel while the camera moves along: the
  // shadows on it do not crawl.
  const glm::vec3 mark(0.37f, 0, 12.1f);
  const ShadowFit first = FitShadowToView(RoadView({0, 6, -8}), kSun, kDistance, kResolution, 40);
  const glm::vec2 texel0 = (glm::vec2(InMap(first, mark)) * 0.5f + 0.5f) * float(kResolution);
  for (float z : {0.013f, 0.31f, 1.7f, 4.42f}) {
    const ShadowFit fit =
        FitShadowToView(RoadView({0, 6, -8 + z}), kSun, kDistance, kResolution, 40);
    ASSERT_FLOAT_EQ(fit.texelWorldSize, first.texelWorldSize) << "the box keeps its size";
    const glm::vec2 texel = (glm::vec2(InMap(fit, mark)) * 0.5f + 0.5f) * float(kResolution);
    const glm::vec2 shift = texel - texel0;
    EXPECT_NEAR(shift.x, std::round(shift.x), 1e-2f) << "moved " << z;
    EXPECT_NEAR(shift.y, std::round(shift.y), 1e-2f) << "moved " << z;
  }
}

}  // namespace
}  // namespace Quorvel::Platform
