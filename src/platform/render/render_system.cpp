/*
 * Turns the enabled components of the scene into one FrameDescription per frame for the back end.
 * Renderers, lights, cameras and underwater effects join its lists on enable and leave on disable,
 * through the hooks at the end. In Step(), Input keeps the poses from the start of the step,
 * Render blends them with the current ones and draws, and EndOfFrame writes captures, presents and
 * clears the canvas list. The lists hold plain pointers, so a component must withdraw before it
 * dies.
 */
#include "platform/render/render_system.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "platform/assets/asset_store.h"
#include "platform/assets/model.h"
#include "platform/backends/engine_backends.h"
#include "platform/fx/particle_system.h"
#include "platform/kernel/screen.h"
#include "platform/kernel/system_registry.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_mesh.h"
#include "platform/render/primitive_meshes.h"
#include "platform/render/render_settings.h"
#include "platform/render/road_strip.h"
#include "platform/render/underwater_effect.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace Quorvel::Platform {

// After the tweens of the Animation phase, so a frame shows this frame's values.
QUORVEL_ENGINE_SYSTEM(RenderSystem, 900, FramePhase::Input, FramePhase::Render,
                      FramePhase::EndOfFrame);

namespace {
RenderSystem* SystemOfCurrentEngine() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->Find<RenderSystem>() : nullptr;
}
}  // namespace

// Members are initialized in the order the class declares them, so backend_ must be declared
// before headless_, which reads it.
RenderSystem::RenderSystem(Engine& engine, EngineBackends& backends)
    : engine_(engine),
      backend_(TakeBackend(backends.render, "renderer")),
      headless_(!backend_->drawsPixels()),
      present_(backends.present) {
  const glm::ivec2 size = frameSize();
  defaultView_ = LookAtView({0, 6, -10}, {0, 0, 6}, 60.0f,
                            static_cast<float>(size.x) / static_cast<float>(std::max(size.y, 1)));
  defaultView_.clearColor = {0.45f, 0.65f, 0.9f, 1.0f};
  items_.reserve(256);
  particles_.reserve(256);
}

RenderSystem::~RenderSystem() = default;

// The game viewport comes first when frames become pixels, raised to at least 1 x 1 so that
// Render() can divide by its height; then Screen, then the engine's options.
glm::ivec2 RenderSystem::frameSize() const {
  if (!headless_ && present_) {
    const PresentTarget::Rect area = present_->gameViewport();
    return {std::max(area.width, 1), std::max(area.height, 1)};
  }
  if (const Screen* screen = engine_.Find<Screen>()) return {screen->width(), screen->height()};
  return {engine_.options().screenWidth, engine_.options().screenHeight};
}

void RenderSystem::KeepScreenSizeInStep(glm::ivec2 size) {
  if (Screen* screen = engine_.Find<Screen>())
    if (screen->width() != size.x || screen->height() != size.y) screen->SetSize(size.x, size.y);
}

Camera* RenderSystem::mainCamera() {
  // The remembered camera is tested again at every call, since it may have been disabled or lost
  // its tag.
  Camera* camera = camera_.get();
  if (camera && camera->isActiveAndEnabled() && camera->gameObject().CompareTag("MainCamera"))
    return camera;
  if (cameras_.empty()) return nullptr;  // no enabled camera to be the main one
  // Search again only when objects have come or gone, a camera has been switched on, or twice
  // a second (an object may have been tagged), not every frame.
  const std::size_t objects = engine_.scene().objectCount();
  if (objects == objectsAtLastCameraSearch_ && engine_.clock().frameCount() % 30 != 0)
    return nullptr;
  // The count is stored before the search, so a failed search is not repeated every frame. With
  // the object count unchanged since frame 30, frames 31 to 59 return nullptr and frame 60
  // searches again.
  objectsAtLastCameraSearch_ = objects;
  camera = nullptr;
  if (GameObject* tagged = engine_.scene().FindWithTag("MainCamera"))
    if (Camera* c = tagged->GetComponent<Camera>(); c && c->isActiveAndEnabled()) camera = c;
  camera_ = camera;
  return camera;
}

// The eye must not be straight above or below the target: the up vector is fixed at +y and the
// view would degenerate.
RenderView RenderSystem::LookAtView(const glm::vec3& eye, const glm::vec3& target, float fovDegrees,
                                    float aspect, float nearPlane, float farPlane) {
  RenderView v;
  v.position = eye;
  v.view = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
  v.projection = glm::perspectiveLH_NO(glm::radians(fovDegrees), aspect, nearPlane, farPlane);
  return v;
}

void RenderSystem::Enrol(Renderer& renderer) {
  const std::size_t i = renderer.renderSlot_;
  // The slot is believed only if the list really holds this renderer there: Withdraw() can leave
  // an old index in it, and another renderer may have that place by now.
  if (i < renderers_.size() && renderers_[i] == &renderer) return;
  renderer.renderSlot_ = renderers_.size();
  renderers_.push_back(&renderer);
}
void RenderSystem::Withdraw(Renderer& renderer) {
  const std::size_t i = renderer.renderSlot_;
  renderer.renderSlot_ = SIZE_MAX;
  if (i >= renderers_.size() || renderers_[i] != &renderer) return;
  // The last renderer fills the gap, so removal takes constant time but changes the order:
  // removing B from A, B, C, D leaves A, D, C. A renderer that is itself the last gets its old
  // index back on the next line, which the pointer tests here and in Enrol() catch.
  renderers_[i] = renderers_.back();
  renderers_[i]->renderSlot_ = i;
  renderers_.pop_back();
}
void RenderSystem::Enrol(Light& light) {
  // Render() uses the first light of the list, so order matters here: lights are appended, and
  // erased without reordering the rest.
  if (std::find(lights_.begin(), lights_.end(), &light) == lights_.end()) lights_.push_back(&light);
}
void RenderSystem::Withdraw(Light& light) { std::erase(lights_, &light); }
void RenderSystem::Enrol(UnderwaterEffect& effect) {
  if (std::find(underwater_.begin(), underwater_.end(), &effect) == underwater_.end())
    underwater_.push_back(&effect);
}
void RenderSystem::Withdraw(UnderwaterEffect& effect) { std::erase(underwater_, &effect); }
void RenderSystem::Enrol(Camera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) != cameras_.end()) return;
  cameras_.push_back(&camera);
  objectsAtLastCameraSearch_ = SIZE_MAX;  // it may be the main one: look at the next frame
}
void RenderSystem::Withdraw(Camera& camera) { std::erase(cameras_, &camera); }

// Only queues the path; the file is written at EndOfFrame. While a path waits, DrawAlpha() returns
// 1.
void RenderSystem::CaptureScreenshot(std::filesystem::path file) {
  captures_.push_back(std::move(file));
}

void RenderSystem::GatherParticles() {
  particles_.clear();
  const ParticleSystems* systems = engine_.Find<ParticleSystems>();
  if (!systems) return;
  for (const Ref<ParticleSystem>& system : systems->systems())
    if (const ParticleSystem* s = system.get(); s && s->isActiveAndEnabled())
      for (const Particle& p : s->particles()) particles_.push_back({p.position, p.size, p.color});
}

void RenderSystem::WriteCaptures() {
  if (captures_.empty()) return;
  if (headless_) {
    for (const auto& file : captures_)
      Log::Warning("screen capture: the null renderer of a headless run draws no pixels, so '" +
                   file.string() + "' is not written");
    captures_.clear();
    return;
  }
  FrameImage frame;
  const bool haveFrame = backend_->ReadPixels(frame);
  for (const auto& file : captures_) {
    // Caught per file, so one bad path does not stop the others. A failed capture is logged and
    // dropped, not tried again.
    try {
      if (!haveFrame) throw std::runtime_error("no frame has been drawn yet");
      WritePng(frame, file);
    } catch (const std::exception& e) {
      Log::Error("screen capture '" + file.string() + "' failed: " + e.what());
    }
  }
  captures_.clear();
}

const Mesh* RenderSystem::MeshOf(Renderer& renderer) {
  // A nullptr result makes GatherDrawItems() skip the renderer. One that makes its own mesh does
  // not fall back to its mesh name.
  if (renderer.makesOwnMesh()) return renderer.OwnMesh();
  const auto kind = renderer.meshKindIfKnown();
  if (!kind) return ModelMeshOf(renderer);
  // Roads are handled before the built-in table because BuiltinMesh() has no road shape.
  if (*kind == MeshKind::Road) {
    RoadStrip* road = renderer.gameObject().GetComponent<RoadStrip>();
    return road ? road->mesh() : nullptr;
  }
  auto& slot = builtins_[static_cast<std::size_t>(*kind)];
  if (!slot) slot = BuiltinMesh(MeshKindName(*kind));
  return slot.get();
}

const Mesh* RenderSystem::ModelMeshOf(Renderer& renderer) {
  // There are two caches: each renderer remembers its own mesh, and modelMeshes_ shares one mesh
  // among renderers with the same mesh name. OnFieldsLoaded() empties the first, since the name
  // may have changed.
  if (renderer.modelMesh_) return renderer.modelMesh_.get();
  std::string_view modelPath, node;
  if (!Renderer::SplitModelMesh(renderer.meshName(), modelPath, node)) return nullptr;
  auto it = modelMeshes_.find(renderer.meshName());
  if (it == modelMeshes_.end()) {
    AssetStore& store = engine_.assets();
    const std::shared_ptr<Model> model = store.Load<Model>(modelPath);
    if (!model)
      throw AssetError(
          store.DisplayName(modelPath) + ".glb", "",
          "no such model, named by the renderer of '" + renderer.gameObject().name() + "'");
    it = modelMeshes_.emplace(renderer.meshName(), MeshFromModel(*model, node)).first;
  }
  renderer.modelMesh_ = it->second;
  if (it->second->skinned())
    if (std::shared_ptr<Model> model = engine_.assets().Load<Model>(modelPath)) {
      const ModelNode* holder = model->FindNode(node);
      // The node's index is its distance from the first node, so the fourth node gives 3.
      // MeshFromModel() sets a skin only when FindNode() found the node, so a skinned mesh has a
      // holder.
      renderer.modelNode_ = static_cast<int>(holder - model->nodes().data());
      renderer.model_ = std::move(model);
    }
  return it->second.get();
}

void RenderSystem::KeepStepPoses(bool keep) {
  keepPoses_ = keep;
  // Poses kept before were not kept at every step since.
  for (Renderer* r : renderers_) r->stepPose().Forget();
  // This matches no real frame count, so CameraView() does not blend until KeepPoses() has run
  // again.
  cameraStep_ = UINT64_MAX;
}

void RenderSystem::KeepPoses() {
  if (!keepPoses_) return;
  const std::uint64_t step = engine_.clock().frameCount();
  for (Renderer* r : renderers_) {
    r->stepPose().Keep(r->transform(), step);
    r->KeepJointPose(step);
  }
  Camera* camera = mainCamera();
  if (!camera) return;
  const Transform& t = camera->transform();
  // Camera, step and jump count are kept with the pose so that CameraView() can reject a pose of
  // another camera, of an earlier step or from before a jump.
  posedCamera_ = camera;
  cameraPosition_ = t.position();
  cameraRotation_ = t.rotation();
  cameraStep_ = step;
  cameraJumps_ = t.jumps();
}

float RenderSystem::DrawAlpha() const {
  // A captured frame shows the world as stepped, whatever the window draws around it.
  if (!keepPoses_ || !captures_.empty()) return 1.0f;
  return std::clamp(alpha_, 0.0f, 1.0f);
}

RenderView RenderSystem::CameraView(const Camera& camera, float aspect, float alpha) {
  const Transform& t = camera.transform();
  glm::vec3 position = t.position();
  glm::quat rotation = t.rotation();
  if (alpha < 1.0f && posedCamera_.get() == &camera &&
      cameraStep_ == engine_.clock().frameCount() && cameraJumps_ == t.jumps()) {
    // With alpha 0.25, a camera that went from x = 2 to x = 4 is drawn at x = 2.5.
    position = glm::mix(cameraPosition_, position, alpha);
    rotation = glm::slerp(cameraRotation_, rotation, alpha);
  }
  RenderView view = defaultView_;
  view.view = Camera::ViewAt(position, rotation);
  view.projection = camera.projectionMatrix(aspect);
  view.position = position;
  return view;
}

// The items point at meshes, materials and joint matrices held elsewhere, and the next call
// refills the list, so the result serves the current frame only.
const std::vector<DrawItem>& RenderSystem::GatherDrawItems() {
  items_.clear();
  const float alpha = DrawAlpha();
  const std::uint64_t step = engine_.clock().frameCount();
  for (Renderer* r : renderers_) {
    if (!r->sharedMaterial()) continue;
    const Mesh* mesh = MeshOf(*r);
    if (!mesh) continue;
    const std::vector<glm::mat4>* joints =
        r->model_ && mesh->skinned() ? r->PoseJoints(*r->model_, r->modelNode_, alpha, step)
                                     : nullptr;
    glm::mat4 model = r->stepPose().Blend(r->transform(), step, alpha);
    // A skin of one joint moves its whole mesh rigidly (every weight is on that joint): drawn
    // as a plain mesh placed by it, it is batched as other meshes are and skips skinning.
    if (joints && mesh->jointCount() == 1 && !joints->empty()) {
      // The joint stands on the right: it moves a vertex within the mesh's space before the
      // object's transform places it.
      model = model * joints->front();
      joints = nullptr;
    }
    items_.push_back({mesh, r->sharedMaterial().get(), model, joints});
  }
  return items_;
}

void RenderSystem::Render() {
  FrameDescription frame;
  const glm::ivec2 size = frameSize();
  frame.width = size.x;
  frame.height = size.y;
  frame.view = defaultView_;
  // The same alpha sets the camera and the clock: with time 10 s, a step of 0.02 s and alpha 0.25,
  // frame.time becomes 10 - 0.75 * 0.02 = 9.985.
  const float alpha = DrawAlpha();
  if (Camera* camera = mainCamera())
    frame.view =
        CameraView(*camera, static_cast<float>(size.x) / static_cast<float>(size.y), alpha);
  if (!headless_) KeepScreenSizeInStep(size);
  if (!lights_.empty()) {
    const Light& light = *lights_.front();
    frame.light.direction = light.transform().forward();
    frame.light.color = glm::vec3(light.color);
    frame.light.intensity = light.intensity;
  }
  if (RenderSettings* settings = engine_.Find<RenderSettings>()) {
    frame.sky = settings->skybox().get();
    frame.shadows = settings->shadows;
    frame.fog = settings->fog;
  }
  if (!headless_) {
    // Headless frames hand the null back end no items: nothing sees them, and gathering
    // them would walk every renderer of the scene each frame.
    frame.items = &GatherDrawItems();
    GatherParticles();
    frame.particles = &particles_;
    frame.ui = &ui_;
    if (!underwater_.empty()) frame.underwater = &underwater_.front()->look;
  }
  // Surfaces that move with time move on between steps as well.
  frame.time =
      static_cast<float>(engine_.clock().time() - (1.0 - alpha) * engine_.clock().deltaTime());
  backend_->RenderFrame(frame);
}

void RenderSystem::Step(FramePhase phase) {
  if (phase == FramePhase::Input)
    KeepPoses();
  else if (phase == FramePhase::Render)
    Render();
  else if (phase == FramePhase::EndOfFrame) {
    WriteCaptures();
    backend_->Present();
    // Cleared only after the frame that drew it, so the next frame starts without old quads.
    ui_.Clear();
  }
}

void Renderer::OnEnable() {
  stepPose_.Forget();  // just made or back from a park: drawn where it is
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Enrol(*this);
}
// Without this the list would keep a pointer to a renderer that may be destroyed.
void Renderer::OnDisable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Withdraw(*this);
}
// A light switched off and on again joins at the back, so another enabled light may become the one
// used.
void Light::OnEnable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Enrol(*this);
}
void Light::OnDisable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Withdraw(*this);
}
void Camera::OnEnable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Enrol(*this);
}
void Camera::OnDisable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Withdraw(*this);
}
void UnderwaterEffect::OnEnable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Enrol(*this);
}
// Once the last effect has left, Render() leaves frame.underwater null and there is no underwater
// pass.
void UnderwaterEffect::OnDisable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Withdraw(*this);
}

}  // namespace Quorvel::Platform
