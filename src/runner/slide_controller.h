#pragma once
// SlideController: turns the horizontal slide of the primary pointer (or of the keyboard's
// and game controller's virtual finger, see Input) into a sideways step of
// the runner inside its band (±widthLimit of local x) and turns the render child 30 degrees
// towards the side it moves to. It has no per-frame step of its own: the run controller calls
// OnSlideController once per walk frame, so steering only ever happens during the walk.

#include "platform/scene/component_registry.h"
#include "platform/scene/transform.h"

namespace Quorvel::Behaviour {

class SlideController final : public Platform::Component {
  QUORVEL_COMPONENT(SlideController)

 public:
  // The largest sideways step of one frame, in world units.
  static constexpr float kMaxStep = 0.2f;
  // Smoothed slides within ±this many pixels per frame count as standing still.
  static constexpr float kDeadZone = 0.5f;
  static constexpr float kTurnDegrees = 30.0f;

  float widthLimit = 1.0f;
  // Fraction of the screen width a slide must cover to move the runner by widthLimit.
  float speed = 0.4f;
  float _downPos = 0;
  float _nowPos = 0;
  float _proportion = 0;
  float _slideDir = 0;

  Platform::Transform* _render() const { return render_.get(); }
  void _render(Platform::Transform* render) { render_ = render; }

  void OnSlideController();

  void Fields(Platform::FieldVisitor& v) override {
    v("widthLimit", widthLimit);
    v("speed", speed);
  }

 protected:
  void OnCreate() override;

 private:
  Platform::Ref<Platform::Transform> render_;
};

}  // namespace Quorvel::Behaviour
