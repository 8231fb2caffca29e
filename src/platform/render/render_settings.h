#pragma once
// The scene's render settings: the sky material, which the renderer draws behind everything,
// and how the sun's shadows and the distance fog are drawn. Reached as
// Engine::Current().Get<RenderSettings>().

#include <memory>

#include "platform/kernel/engine.h"
#include "platform/render/material.h"
#include "platform/render/render_backend.h"

namespace Quorvel::Platform {

class RenderSettings final : public EngineSystem {
 public:
  explicit RenderSettings(Engine&) {}
  void Step(FramePhase) override {}

  const std::shared_ptr<Material>& skybox() const { return skybox_; }
  void SetSkybox(std::shared_ptr<Material> material) { skybox_ = std::move(material); }

  ShadowSettings shadows;
  FogSettings fog;

 private:
  std::shared_ptr<Material> skybox_;
};

}  // namespace Quorvel::Platform
