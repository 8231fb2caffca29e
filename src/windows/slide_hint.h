#pragma once
// SlideHint: the start window's hand, sliding side to side to show how the runner is steered.
// It sways its rectangle about where the template put it, `reach` canvas units either way,
// once there and back every `period` seconds of game time, pausing a moment at each end as a
// finger does. It only moves itself.
//
// Fields: "reach", "period".

#include <glm/glm.hpp>

#include "platform/scene/component_registry.h"

namespace Quorvel::UIFramework {

class SlideHint final : public Platform::Component {
  QUORVEL_COMPONENT(SlideHint)

 public:
  // The sideways offset `seconds` into the sway, -reach..reach.
  static float Offset(float seconds, float reach, float period);

  void Fields(Platform::FieldVisitor& v) override {
    v("reach", reach_);
    v("period", period_);
  }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void Place();

  float reach_ = 160.0f;
  float period_ = 1.8f;
  float seconds_ = 0;
  glm::vec2 home_{0.0f};
  bool homed_ = false;
};

}  // namespace Quorvel::UIFramework
