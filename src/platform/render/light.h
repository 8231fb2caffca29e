#pragma once
// A directional light: it shines along its object's forward axis. The renderer lights the
// scene with the first enabled one (the game has one, which the light follower turns).
//
// Fields: "color" (rgba, 0..1), "intensity".

#include <glm/glm.hpp>

#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class Light final : public Component {
  QUORVEL_COMPONENT(Light)
 public:
  glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;

  void Fields(FieldVisitor& v) override {
    v("color", color);
    v("intensity", intensity);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Quorvel::Platform
