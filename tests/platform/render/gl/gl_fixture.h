#pragma once
// An offscreen window and a rendering engine of a given size, for frame checks. Skips the
// test (saying why) only when no OpenGL context can be made.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/render/frame_image.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/render_system.h"
#include "platform/shell/backend_sets.h"
#include "platform/shell/window.h"
#include "support/gl_driver_pin.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {

class GlFrameTest : public ::testing::Test {
 protected:
  GlFrameTest(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    try {
      window_.emplace(WindowOptions{.width = width_, .height = height_, .offscreen = true});
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL context can be made here: " << e.what();
    }
    Testing::PinLoadedGlDrivers();  // see gl_driver_pin.h
    engine_ = std::make_unique<Engine>(
        EngineOptions{
            .assetsDir = Testing::AssetsDir(), .screenWidth = width_, .screenHeight = height_},
        WindowBackends(*window_));
  }
  void TearDown() override {
    engine_.reset();
    window_.reset();
  }

  Engine& engine() { return *engine_; }
  RenderSystem& renderer() { return engine_->Get<RenderSystem>(); }

  // The next frame, drawn and read back. Any GL error on the way fails the test: a call the
  // context does not take (ES has no texture swizzle or border colour, for one) is otherwise
  // silently dropped.
  FrameImage Frame() {
    engine_->StepFixed();
    FrameImage image;
    EXPECT_TRUE(renderer().CaptureFrame(image));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return image;
  }

  int width_, height_;
  std::optional<Window> window_;
  std::unique_ptr<Engine> engine_;
};

// Pixels of `frame` (y from the top) inside [x0, x1) x [y0, y1) whose colour is farther than
// `tolerance` from `color`.
inline int CountDiffering(const FrameImage& frame, const glm::vec4& color, int x0, int y0, int x1,
                          int y1, float tolerance = 0.1f) {
  int count = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, frame.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, frame.width); ++x)
      if (glm::distance(glm::vec3(frame.Pixel(x, y)), glm::vec3(color)) > tolerance) ++count;
  return count;
}

}  // namespace Quorvel::Platform
