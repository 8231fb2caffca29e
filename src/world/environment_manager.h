#pragma once
// EnvironmentManager: gives the sky and the road the look of the run's way. It owns no
// materials of its own: it copies or tweens (0.2 s) property values from authored look
// materials into the two shared materials the scene renders, UsedSkybox and UsedRode.

#include <memory>

#include "core/mono_singleton.h"
#include "flow/enums.h"
#include "platform/render/material.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Manager {

class EnvironmentManager final : public MonoSingleton<EnvironmentManager> {
  QUORVEL_COMPONENT(EnvironmentManager)

 public:
  // Sky looks of the Fly and the Swim way, and the rendered sky.
  std::shared_ptr<Platform::Material> SkyboxMat;
  std::shared_ptr<Platform::Material> SwimboxMat;
  std::shared_ptr<Platform::Material> UsedSkybox;
  // Normal and water road looks, and the rendered road.
  std::shared_ptr<Platform::Material> NormalRode;
  std::shared_ptr<Platform::Material> WaterRode;
  std::shared_ptr<Platform::Material> UsedRode;

  static constexpr float kLerpSeconds = 0.2f;

  void SetEnvironment(Enum::Way way);
  void SkyboxColorLerp(const std::shared_ptr<Platform::Material>& look);
  // The water road look for `change`, else the normal one.
  void SetRode(bool change = false);
  void RodeColorLerp(const std::shared_ptr<Platform::Material>& look);

  void Fields(Platform::FieldVisitor& v) override {
    v("SkyboxMat", SkyboxMat);
    v("SwimboxMat", SwimboxMat);
    v("UsedSkybox", UsedSkybox);
    v("NormalRode", NormalRode);
    v("WaterRode", WaterRode);
    v("UsedRode", UsedRode);
  }

 protected:
  // Scene start: the default way's sky at once, installed as the scene's sky; normal road.
  void OnStart() override;
};

}  // namespace Quorvel::Manager
