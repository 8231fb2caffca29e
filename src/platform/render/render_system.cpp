#include "platform/render/render_system.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "platform/app/screen.h"
#include "platform/app/system_registry.h"
#include "platform/app/window.h"
#include "platform/fx/particle_system.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_render_backend.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive_meshes.h"
#include "platform/render/render_settings.h"
#include "platform/render/road_strip.h"
#include "platform/render/underwater_effect.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace Quorvel::Platform {

// After the tweens of the Animation phase, so a frame shows this frame's values.
QUORVEL_ENGINE_SYSTEM(RenderSystem, 900, FramePhase::Render, FramePhase::EndOfFrame);

namespace {
RenderSystem* SystemOfCurrentEngine() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->Find<RenderSystem>() : nullptr;
}
}  // namespace

RenderSystem::RenderSystem(Engine& engine) : engine_(engine), headless_(engine.options().headless) {
  if (headless_) {
    backend_ = std::make_unique<NullRenderBackend>();
  } else {
    Window* window = Window::CurrentOrNull();
    if (!window)
      throw std::logic_error("renderer: the engine is not headless but no window is open");
    backend_ = std::make_unique<GlRenderBackend>(window);
  }
  const glm::ivec2 size = frameSize();
  defaultView_ = LookAtView({0, 6, -10}, {0, 0, 6}, 60.0f,
                            static_cast<float>(size.x) / static_cast<float>(std::max(size.y, 1)));
  defaultView_.clearColor = {0.45f, 0.65f, 0.9f, 1.0f};
  items_.reserve(256);
  particles_.reserve(256);
}

RenderSystem::~RenderSystem() = default;

glm::ivec2 RenderSystem::frameSize() const {
  if (!headless_)
    if (Window* window = Window::CurrentOrNull()) {
      const PixelRect area = window->gameArea();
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
  Camera* camera = camera_.get();
  if (camera && camera->isActiveAndEnabled() && camera->gameObject().CompareTag("MainCamera"))
    return camera;
  // Without a camera, search again only when objects have come or gone, or twice a second
  // (an object may have been tagged or switched on), not every frame.
  const std::size_t objects = engine_.scene().objectCount();
  if (objects == objectsAtLastCameraSearch_ && engine_.clock().frameCount() % 30 != 0)
    return nullptr;
  objectsAtLastCameraSearch_ = objects;
  camera = nullptr;
  if (GameObject* tagged = engine_.scene().FindWithTag("MainCamera"))
    if (Camera* c = tagged->GetComponent<Camera>(); c && c->isActiveAndEnabled()) camera = c;
  camera_ = camera;
  return camera;
}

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
  if (i < renderers_.size() && renderers_[i] == &renderer) return;
  renderer.renderSlot_ = renderers_.size();
  renderers_.push_back(&renderer);
}
void RenderSystem::Withdraw(Renderer& renderer) {
  const std::size_t i = renderer.renderSlot_;
  renderer.renderSlot_ = SIZE_MAX;
  if (i >= renderers_.size() || renderers_[i] != &renderer) return;
  renderers_[i] = renderers_.back();
  renderers_[i]->renderSlot_ = i;
  renderers_.pop_back();
}
void RenderSystem::Enrol(Light& light) {
  if (std::find(lights_.begin(), lights_.end(), &light) == lights_.end()) lights_.push_back(&light);
}
void RenderSystem::Withdraw(Light& light) { std::erase(lights_, &light); }
void RenderSystem::Enrol(UnderwaterEffect& effect) {
  if (std::find(underwater_.begin(), underwater_.end(), &effect) == underwater_.end())
    underwater_.push_back(&effect);
}
void RenderSystem::Withdraw(UnderwaterEffect& effect) { std::erase(underwater_, &effect); }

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
  const auto kind = renderer.meshKindIfKnown();
  if (!kind) return nullptr;
  if (*kind == MeshKind::Road) {
    RoadStrip* road = renderer.gameObject().GetComponent<RoadStrip>();
    return road ? road->mesh() : nullptr;
  }
  auto& slot = builtins_[static_cast<std::size_t>(*kind)];
  if (!slot) slot = BuiltinMesh(MeshKindName(*kind));
  return slot.get();
}

const std::vector<DrawItem>& RenderSystem::GatherDrawItems() {
  items_.clear();
  for (Renderer* r : renderers_) {
    if (!r->sharedMaterial()) continue;
    const Mesh* mesh = MeshOf(*r);
    if (!mesh) continue;
    items_.push_back({mesh, r->sharedMaterial().get(), r->transform().localToWorldMatrix()});
  }
  return items_;
}

void RenderSystem::Render() {
  FrameDescription frame;
  const glm::ivec2 size = frameSize();
  frame.width = size.x;
  frame.height = size.y;
  frame.view = defaultView_;
  if (Camera* camera = mainCamera()) {
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    frame.view.view = camera->viewMatrix();
    frame.view.projection = camera->projectionMatrix(aspect);
    frame.view.position = camera->transform().position();
  }
  if (!headless_) KeepScreenSizeInStep(size);
  if (!lights_.empty()) {
    const Light& light = *lights_.front();
    frame.light.direction = light.transform().forward();
    frame.light.color = glm::vec3(light.color);
    frame.light.intensity = light.intensity;
  }
  if (RenderSettings* settings = engine_.Find<RenderSettings>())
    frame.sky = settings->skybox().get();
  if (!headless_) {
    // Headless frames hand the null back end no items: nothing sees them, and gathering
    // them would walk every renderer of the scene each frame.
    frame.items = &GatherDrawItems();
    GatherParticles();
    frame.particles = &particles_;
    frame.ui = &ui_;
    if (!underwater_.empty()) frame.underwater = &underwater_.front()->look;
  }
  frame.time = static_cast<float>(engine_.clock().time());
  backend_->RenderFrame(frame);
}

void RenderSystem::Step(FramePhase phase) {
  if (phase == FramePhase::Render)
    Render();
  else if (phase == FramePhase::EndOfFrame) {
    WriteCaptures();
    backend_->Present();
    ui_.Clear();
  }
}

void Renderer::OnEnable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Enrol(*this);
}
void Renderer::OnDisable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Withdraw(*this);
}
void Light::OnEnable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Enrol(*this);
}
void Light::OnDisable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Withdraw(*this);
}
void UnderwaterEffect::OnEnable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Enrol(*this);
}
void UnderwaterEffect::OnDisable() {
  if (RenderSystem* system = SystemOfCurrentEngine()) system->Withdraw(*this);
}

}  // namespace Quorvel::Platform
