// Memory over many frames drawn offscreen. No buffer swap paces an offscreen run; the back end
// must keep the software rasteriser from queueing frame after frame (each holding its binned
// work and that frame's streamed buffers), or the process grows by the frame.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "gl_fixture.h"
#include "platform/gui/canvas.h"
#include "platform/gui/image.h"
#include "platform/gui/rect_transform.h"
#include "platform/gui/text.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_ASAN 1
#endif
#endif

namespace Quorvel::Platform {
namespace {

// The game's own frame size: enough pixels that drawing a frame takes far longer than
// describing it.
constexpr int kWidth = 540, kHeight = 960;

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

class FrameMemoryRenderTest : public GlFrameTest {
 protected:
  FrameMemoryRenderTest() : GlFrameTest(kWidth, kHeight) {}

  // Rows of cubes filling the view (instanced, streamed each frame), and a canvas with a
  // full-screen image and a text label over them (streamed too).
  void BuildScene() {
    auto grey = std::make_shared<Material>("Standard");
    grey->SetColor("_Color", {0.7f, 0.7f, 0.7f, 1});
    for (int z = 0; z < 10; ++z)
      for (int x = -4; x <= 4; ++x) {
        GameObject& cube = GameObject::Create("Cube");
        cube.AddComponent<MeshRenderer>().SetSharedMaterial(grey);
        cube.transform().SetPosition({static_cast<float>(x), 0.5f, static_cast<float>(2 * z)});
      }
    renderer().SetDefaultView(RenderSystem::LookAtView({0, 3, -6}, {0, 0.5f, 4}, 60.0f,
                                                       static_cast<float>(kWidth) / kHeight));

    GameObject& canvasObject = GameObject::Create("Canvas");
    canvasObject.SetLayer(kUiLayer);
    auto& canvas = canvasObject.AddComponent<Canvas>();
    auto element = [&](const char* name, glm::vec2 size) -> GameObject& {
      GameObject& object = GameObject::Create(name);
      object.SetLayer(kUiLayer);
      object.transform().SetParent(&canvas.transform(), false);
      object.AddComponent<RectTransform>().SetSizeDelta(size);
      return object;
    };
    element("Shade", {1080, 1920}).AddComponent<Image>().SetColor({0, 0, 0, 0.3f});
    auto& label = element("Label", {800, 300}).AddComponent<Text>();
    label.SetText("Level 12");
    label.SetFontSize(120);
  }
};

TEST_F(FrameMemoryRenderTest, ResidentMemoryStaysFlatOverManyFrames) {
#if defined(QUORVEL_ASAN)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory resident (its quarantine)";
#endif
  BuildScene();
  // Warm up: shaders compiled, the glyphs baked, every cache filled.
  for (int i = 0; i < 30; ++i) engine().StepFixed();
  FrameImage image;
  ASSERT_TRUE(renderer().CaptureFrame(image));  // waits for the frames queued so far
  const std::size_t before = ResidentBytes();

  constexpr int kFrames = 300;
  for (int i = 0; i < kFrames; ++i) engine().StepFixed();
  const std::size_t grown = ResidentBytes() > before ? ResidentBytes() - before : 0;
  // A frame in flight holds a few megabytes at most; a queue of every frame's work grows
  // by tens of megabytes here.
  EXPECT_LT(grown, 16u << 20) << "resident memory grew by " << (grown >> 20) << " MB over "
                              << kFrames << " frames";
  EXPECT_GT(renderer().backend().stats().drawCalls, 2)
      << "the frames drew the scene and the canvas";
}

}  // namespace
}  // namespace Quorvel::Platform
