#pragma once
// The scene's render settings: for now the sky material, which the renderer draws behind
// everything. Reached as Engine::Current().Get<RenderSettings>().

#include <memory>

#include "platform/kernel/engine.h"
#include "platform/render/material.h"

namespace Quorvel::Platform {

class RenderSettings final : public EngineSystem {
 public:
  explicit RenderSettings(Engine&) {}
  void Step(FramePhase) override {}

  const std::shared_ptr<Material>& skybox() const { return skybox_; }
  void SetSkybox(std::shared_ptr<Material> material) { skybox_ = std::move(material); }

 private:
  std::shared_ptr<Material> skybox_;
};

}  // namespace Quorvel::Platform
