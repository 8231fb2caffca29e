/*
 * Checks Camera::WorldToScreenPoint against known pixel positions, and checks that the result
 * follows the current screen size. SetUp gives each test a camera with a 60 degree field of view.
 * The first test builds world points from the camera's own axes and reads them back as pixels; the
 * second resizes the Screen::Current() that the projection depends on, then starts another engine
 * with its own size.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/kernel/screen.h"
#include "platform/shell/backend_sets.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

class CameraTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    camera = &GameObject::Create("MainCamera").AddComponent<Camera>();
    camera->fieldOfView = 60;
  }
  Camera* camera = nullptr;
};

TEST_F(CameraTest, ProjectsTheViewCentreAndCornersToPixelsFromTheLowerLeft) {
  ASSERT_EQ(Screen::Current().width(), 1080);
  ASSERT_EQ(Screen::Current().height(), 1920);
  // Turned and moved: it looks along +x from (0, 5, -10).
  camera->transform().SetPosition({0, 5, -10});
  camera->transform().SetEulerAngles({0, 90, 0});
  const glm::vec3 eye = camera->transform().position();
  const glm::vec3 forward = camera->transform().forward(), right = camera->transform().right(),
                  up = camera->transform().up();
  const float depth = 20;
  // The field of view is vertical, so half of 60 degrees gives the half height: 20 * tan(30) is
  // about 11.55, and the half width about 6.50. The case with sx 0.5 lands at 540 + 0.5 * 540 =
  // 810.
  const float halfHeight = depth * std::tan(glm::radians(30.0f));
  const float halfWidth = halfHeight * 1080.0f / 1920.0f;
  const struct {
    float sx, sy;  // -1..1 across the view
    glm::vec2 pixels;
  } cases[] = {{0, 0, {540, 960}}, {1, 1, {1080, 1920}}, {-1, -1, {0, 0}},
               {-1, 1, {0, 1920}}, {1, -1, {1080, 0}},   {0.5f, 0, {810, 960}}};
  for (const auto& c : cases) {
    const glm::vec3 world =
        eye + forward * depth + right * (c.sx * halfWidth) + up * (c.sy * halfHeight);
    const glm::vec3 p = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(p.x, c.pixels.x, 0.05f) << c.sx << "," << c.sy;
    EXPECT_NEAR(p.y, c.pixels.y, 0.05f) << c.sx << "," << c.sy;
    EXPECT_NEAR(p.z, depth, 1e-3f);
  }
  EXPECT_LT(camera->WorldToScreenPoint(eye - forward * 5.0f).z, 0) << "behind the camera";
}

TEST_F(CameraTest, FollowsTheScreenSizeAndOptions) {
  Screen::Current().SetSize(540, 960);
  EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 7}).x, 270, 1e-3f);
  EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 7}).y, 480, 1e-3f);
  EXPECT_THROW(Screen::Current().SetSize(0, 960), std::invalid_argument);

  // GoogleTest calls TearDown again after the body, so it must bear running twice. The camera is
  // not used past this point.
  TearDown();
  Engine small(
      EngineOptions{.assetsDir = Testing::AssetsDir(), .screenWidth = 300, .screenHeight = 200},
      HeadlessBackends());
  EXPECT_EQ(Screen::Current().width(), 300);
  EXPECT_FLOAT_EQ(Screen::Current().aspect(), 1.5f);
}

}  // namespace
}  // namespace Quorvel::Platform
