#pragma once
// LightBehaviour: turns the light by the same Euler-angle change as the path follower, so the
// light keeps its direction relative to the runner's heading while the path curves.

#include <glm/glm.hpp>

#include "platform/scene/component_registry.h"
#include "platform/scene/transform.h"

namespace Quorvel::Behaviour {

class LightBehaviour final : public Platform::Component {
  QUORVEL_COMPONENT(LightBehaviour)

 public:
  // The parent of the object tagged "Player" (the path follower object).
  Platform::Ref<Platform::Transform> Follow;
  // Follow's world Euler angles (degrees) as last seen.
  glm::vec3 last{0.0f};

 protected:
  void OnCreate() override;
  void OnUpdate() override;
};

}  // namespace Quorvel::Behaviour
