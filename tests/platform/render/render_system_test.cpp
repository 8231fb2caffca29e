// The renderer in headless engines: the null back end, and renderers enrolling and leaving.

#include "platform/render/render_system.h"

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/road_strip.h"
#include "platform/scene/game_object.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

class HeadlessRenderTest : public Testing::EngineTest {
 protected:
  RenderSystem& renderer() { return engine().Get<RenderSystem>(); }
  // A new mesh renderer already draws a cube, so only the material has to be set. All cubes of a
  // test share the one in material_.
  MeshRenderer& AddCube(const std::string& name) {
    auto& r = GameObject::Create(name).AddComponent<MeshRenderer>();
    r.SetSharedMaterial(material_);
    return r;
  }
  std::shared_ptr<Material> material_ = std::make_shared<Material>("Standard");
};

TEST_F(HeadlessRenderTest, HeadlessEnginesDrawWithTheNullBackEnd) {
  EXPECT_EQ(renderer().backend().name(), "null");
  EXPECT_FALSE(renderer().drawsPixels());
  AddCube("a");
  AddCube("b");
  engine().StepFrames(3);
  // The cast is unchecked and rests on the back end having reported itself as "null" above.
  auto& null = static_cast<NullRenderBackend&>(renderer().backend());
  EXPECT_EQ(null.framesRendered(), 3u);
  EXPECT_EQ(null.stats().instances, 0) << "headless frames gather no renderers";
  // The stepped frames skipped gathering, yet both cubes are enrolled and are found when asked for
  // directly.
  EXPECT_EQ(renderer().GatherDrawItems().size(), 2u);
  FrameImage image;
  EXPECT_FALSE(renderer().CaptureFrame(image));
  EXPECT_EQ(renderer().frameSize(),
            glm::ivec2(engine().options().screenWidth, engine().options().screenHeight));
}

TEST_F(HeadlessRenderTest, RenderersLeaveWhenDisabledDeactivatedOrDestroyed) {
  MeshRenderer& a = AddCube("a");
  MeshRenderer& b = AddCube("b");
  MeshRenderer& c = AddCube("c");
  EXPECT_EQ(renderer().rendererCount(), 3u);
  // Disabling the component and deactivating its object both take effect at once, with no frame
  // stepped: 3 goes to 1, then back to 2 when b's object returns.
  a.SetEnabled(false);
  b.gameObject().SetActive(false);
  EXPECT_EQ(renderer().rendererCount(), 1u);
  b.gameObject().SetActive(true);
  EXPECT_EQ(renderer().rendererCount(), 2u);
  scene().Destroy(c.gameObject());
  engine().StepFixed();  // destroyed at the end of the frame; the next frame must not touch it
  engine().StepFixed();
  EXPECT_EQ(renderer().rendererCount(), 1u);
  // The count and the gathered items must agree, leaving only b.
  EXPECT_EQ(renderer().GatherDrawItems().size(), 1u);
}

TEST_F(HeadlessRenderTest, TheMainCameraIsTheEnabledTaggedOneFoundTheFrameItIsSwitchedOn) {
  EXPECT_EQ(renderer().mainCamera(), nullptr);
  // This camera stays enabled and untagged throughout, so each null below also shows that it is
  // not taken as a fallback.
  GameObject& other = GameObject::Create("Side");
  other.AddComponent<Camera>();
  GameObject& main = GameObject::Create("Main");
  main.SetTag("MainCamera");
  Camera& camera = main.AddComponent<Camera>();
  camera.SetEnabled(false);
  engine().StepFixed();
  EXPECT_EQ(renderer().mainCamera(), nullptr) << "an untagged camera is not the main one";
  // Off a twice-a-second frame and with no object come or gone, switching the camera on is
  // what makes it found.
  while (engine().clock().frameCount() % 30 == 0) engine().StepFixed();
  camera.SetEnabled(true);
  // Found with no frame stepped in between; deactivating and reactivating the object works at once
  // too.
  EXPECT_EQ(renderer().mainCamera(), &camera);
  main.SetActive(false);
  EXPECT_EQ(renderer().mainCamera(), nullptr);
  main.SetActive(true);
  EXPECT_EQ(renderer().mainCamera(), &camera);
  scene().Destroy(main);
  // Destruction waits for the end of the frame, so one step is needed before the camera is gone.
  engine().StepFixed();
  EXPECT_EQ(renderer().mainCamera(), nullptr);
  Camera& next = GameObject::Create("Next").AddComponent<Camera>();
  // The tag is set after the camera was added, so it must be picked up from an object that is
  // already in the scene.
  next.gameObject().SetTag("MainCamera");
  engine().StepFixed();
  EXPECT_EQ(renderer().mainCamera(), &next);
}

TEST_F(HeadlessRenderTest, RoadRenderersDrawTheirStripOnceItHasAPath) {
  GameObject& road = GameObject::Create("Road");
  auto& r = road.AddComponent<MeshRenderer>();
  r.SetMesh(MeshKind::Road);
  r.SetSharedMaterial(material_);
  auto& strip = road.AddComponent<RoadStrip>();
  EXPECT_TRUE(renderer().GatherDrawItems().empty()) << "no path, nothing to draw";
  // Giving the path is enough for the next gather to draw the strip. The item points at the
  // strip's own mesh, and the renderer's bounds take their length from the path, here 30.
  strip.SetPoints({{0, 0, 0}, {0, 0, 30}});
  ASSERT_EQ(renderer().GatherDrawItems().size(), 1u);
  EXPECT_EQ(renderer().GatherDrawItems().front().mesh, strip.mesh());
  EXPECT_NEAR(r.boundsSize().z, 30.0f, 1e-4f);
  // The setter accepts the zero width, and the refusal comes when the mesh is next asked for. This
  // comes last because the strip cannot be drawn afterwards.
  strip.SetWidth(0);
  EXPECT_THROW(strip.mesh(), std::invalid_argument);
}

}  // namespace
}  // namespace Quorvel::Platform
