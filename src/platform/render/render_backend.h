#pragma once
// The renderer's one interface. Two back ends implement it: OpenGL 3.3 core (a window or an
// offscreen framebuffer) and the null back end of headless runs, which draws nothing.
//
// A frame is described completely by FrameDescription; a back end keeps no scene state of its
// own beyond caches of uploaded meshes, textures and shaders.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/frame_image.h"
#include "platform/render/overlay.h"

namespace Quorvel::Platform {

class Material;
class Mesh;

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  glm::mat4 model{1.0f};
  // A skinned mesh's joint matrices (in the mesh's own space, one a joint of its skin); a
  // skinned mesh without them is drawn in its rest pose.
  const std::vector<glm::mat4>* joints = nullptr;
};

// Where the frame is seen from. The world is left-handed (x right, y up, z forward).
struct RenderView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
  glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};  // behind everything when there is no sky
};

struct DirectionalLight {
  glm::vec3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels
  glm::vec3 color{1.0f};
  float intensity = 1.0f;
};

// The sun's shadows: a depth map from the light, fitted around the nearer part of the view.
struct ShadowSettings {
  bool enabled = true;
  float distance = 32.0f;     // from the eye; shadows fade out over the last fifth of it
  int resolution = 1024;      // texels along a side of the map
  int filterTaps = 1;         // filtered taps a pixel: 1 (2x2 texels), or 4 (4x4, softer)
  float strength = 0.75f;     // how much of the sun a shadow takes away (0..1)
  float casterReach = 40.0f;  // how far towards the sun beyond the view a caster may stand
};

// Distance fog: from `start` to `end` (world units from the eye) surfaces fade into the sky's
// horizon colour (the clear colour when there is no sky), so the far road meets the sky.
struct FogSettings {
  bool enabled = true;
  float start = 40.0f;
  float end = 180.0f;
  float maxAmount = 0.85f;  // of the fog colour at `end` and beyond
};

struct FrameDescription {
  int width = 0;  // pixels of the frame to draw
  int height = 0;
  RenderView view;
  DirectionalLight light;
  ShadowSettings shadows;
  FogSettings fog;
  const Material* sky = nullptr;  // drawn behind everything; also gives the ambient light
  const std::vector<DrawItem>* items = nullptr;
  const std::vector<ParticleQuad>* particles = nullptr;  // over the scene, blended
  const UnderwaterLook* underwater = nullptr;            // nullptr: no underwater pass
  const UiDrawList* ui = nullptr;                        // the canvas, over everything
  float time = 0;  // seconds, for animated surfaces (clouds, water)
};

// Counts of the last frame, for tests and the developer overlay.
struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  int batches = 0;
  int particles = 0;
  int canvasQuads = 0;
  int shadowCasters = 0;  // instances drawn into the sun's shadow map
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual std::string_view name() const = 0;
  // Whether frames become pixels; false for the null back end, which is given no items.
  virtual bool drawsPixels() const = 0;
  // Draws the frame into the back end's frame buffer.
  virtual void RenderFrame(const FrameDescription& frame) = 0;
  // Shows the last frame (in a window: letterboxed blit and buffer swap).
  virtual void Present() = 0;
  // The last frame's pixels; false when the back end has none (the null back end).
  virtual bool ReadPixels(FrameImage& out) = 0;
  // Waits until the frame's drawing is done (benchmarks time it).
  virtual void Finish() {}
  virtual const RenderStats& stats() const = 0;
};

// Where frames are shown: a window, or nothing (offscreen).
class PresentTarget {
 public:
  virtual ~PresentTarget() = default;
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;  // drawable pixels, y from the bottom
  };
  virtual bool presents() const = 0;      // false offscreen: frames stay in the buffer
  virtual Rect drawableRect() const = 0;  // the whole drawable
  virtual Rect gameViewport() const = 0;  // the letterboxed game area
  virtual void SwapBuffers() = 0;
};

// The back end of headless runs: counts frames (and the items of a frame, when given any),
// keeps the last frame's view, touches no display.
class NullRenderBackend final : public RenderBackend {
 public:
  std::string_view name() const override { return "null"; }
  bool drawsPixels() const override { return false; }
  void RenderFrame(const FrameDescription& frame) override;
  void Present() override {}
  bool ReadPixels(FrameImage&) override { return false; }
  const RenderStats& stats() const override { return stats_; }
  std::uint64_t framesRendered() const { return frames_; }
  const RenderView& lastView() const { return view_; }

 private:
  RenderStats stats_;
  RenderView view_;
  std::uint64_t frames_ = 0;
};

}  // namespace Quorvel::Platform
