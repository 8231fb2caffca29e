#pragma once
// The renderer as an engine system: each frame it gathers what the scene shows (enabled
// mesh renderers, the light, the sky material of the render settings, the main camera) into a
// frame
// description and hands it to the render back end the engine was given: OpenGL when the
// engine runs with a window (open or offscreen), the null back end when it runs headless
// (then without the mesh renderers: it draws nothing, so they are not gathered).
//
// It also draws the live particles of the particle systems, the underwater look while an
// UnderwaterEffect is enabled, and the canvas list that the canvas renderer fills earlier in
// the render phase (ui()).
//
// Input phase (while step poses are kept): keep the poses the step starts from. Render phase:
// draw. EndOfFrame phase: write the screen captures asked for during the frame,
// then present. The null back end has no pixels: a capture then logs a warning and writes
// nothing.
// Reached as Engine::Current().Get<RenderSystem>().

#include <array>
#include <cstdint>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/engine.h"
#include "platform/render/mesh_kind.h"
#include "platform/render/render_backend.h"
#include "platform/scene/ref.h"

namespace Quorvel::Platform {

class Camera;
class Light;
class Mesh;
class Renderer;
class UnderwaterEffect;

class RenderSystem final : public EngineSystem {
 public:
  // Takes the render back end of `backends` (throws std::logic_error when there is none).
  RenderSystem(Engine& engine, EngineBackends& backends);
  ~RenderSystem() override;

  void Step(FramePhase phase) override;

  RenderBackend& backend() { return *backend_; }
  bool drawsPixels() const { return !headless_; }

  // The size of the frame drawn: the window's game area (kept in Screen as it changes), or
  // the Screen's size.
  glm::ivec2 frameSize() const;

  // The camera drawn from: the enabled Camera on the object tagged "MainCamera", or nullptr.
  Camera* mainCamera();

  // The view used when the scene has no camera.
  void SetDefaultView(const RenderView& view) { defaultView_ = view; }
  const RenderView& defaultView() const { return defaultView_; }
  // A view from an eye position looking at a point, with a vertical field of view.
  static RenderView LookAtView(const glm::vec3& eye, const glm::vec3& target, float fovDegrees,
                               float aspect, float nearPlane = 0.3f, float farPlane = 1000.0f);

  // The last frame's pixels; false for the null back end.
  bool CaptureFrame(FrameImage& out) { return backend_->ReadPixels(out); }
  // Writes this frame as a PNG file at the end of the frame (the folder must exist or be
  // makeable). A file that cannot be written is logged as an error.
  void CaptureScreenshot(std::filesystem::path file);
  std::size_t pendingCaptures() const { return captures_.size(); }

  // Drawing between simulation steps (the window's loop): while kept, each step's start
  // pose of every renderer and of the camera is kept, and a frame draws them `alpha` of the
  // way from there to where the last step left them (1: exactly there). Off, and in frames
  // that capture the screen, frames show the stepped world exactly.
  void KeepStepPoses(bool keep);
  void SetStepAlpha(float alpha) { alpha_ = alpha; }

  // The canvas to draw over this frame, filled in the render phase before the render system
  // draws (only when it draws pixels).
  UiDrawList& ui() { return ui_; }

  // Renderers and lights enrol themselves while enabled. A renderer knows its slot and the
  // last one fills a gap, so a renderer comes and goes at the same cost however many there
  // are (the list's order is not the drawing order: the back end sorts what it draws).
  void Enrol(Renderer& renderer);
  void Withdraw(Renderer& renderer);
  void Enrol(Light& light);
  void Withdraw(Light& light);
  void Enrol(UnderwaterEffect& effect);
  void Withdraw(UnderwaterEffect& effect);
  // Cameras too, so that a scene without an enabled one is never searched for a main camera.
  void Enrol(Camera& camera);
  void Withdraw(Camera& camera);
  std::size_t rendererCount() const { return renderers_.size(); }
  // What a frame draws now: the enrolled renderers that have a material and a mesh, placed
  // by the step alpha. Frames that draw pixels gather it; headless frames skip it.
  const std::vector<DrawItem>& GatherDrawItems();

 private:
  void Render();
  void KeepPoses();
  float DrawAlpha() const;
  RenderView CameraView(const Camera& camera, float aspect, float alpha);
  void GatherParticles();
  void WriteCaptures();
  const Mesh* MeshOf(Renderer& renderer);
  const Mesh* ModelMeshOf(Renderer& renderer);
  void KeepScreenSizeInStep(glm::ivec2 size);

  Engine& engine_;
  std::unique_ptr<RenderBackend> backend_;
  bool headless_;                     // the back end draws no pixels
  PresentTarget* present_;            // the window frames are shown in; nullptr: none
  std::vector<Renderer*> renderers_;  // withdrawn before they are destroyed
  std::vector<Light*> lights_;
  std::vector<UnderwaterEffect*> underwater_;
  std::vector<Camera*> cameras_;  // enabled, in no particular order
  std::vector<DrawItem> items_;
  std::vector<ParticleQuad> particles_;
  UiDrawList ui_;
  std::vector<std::filesystem::path> captures_;
  std::array<std::shared_ptr<Mesh>, 7> builtins_;  // by MeshKind, Cube..Cone
  // Meshes of models by their "MODEL#NODE" name, made once each.
  std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> modelMeshes_;
  RenderView defaultView_;
  Ref<Camera> camera_;
  bool keepPoses_ = false;
  float alpha_ = 1.0f;
  // The main camera's pose when the last step began, and the step it was kept in.
  Ref<Camera> posedCamera_;
  glm::vec3 cameraPosition_{0.0f};
  glm::quat cameraRotation_{1, 0, 0, 0};
  std::uint64_t cameraStep_ = UINT64_MAX;
  std::uint32_t cameraJumps_ = 0;
  std::size_t objectsAtLastCameraSearch_ = SIZE_MAX;
};

}  // namespace Quorvel::Platform
