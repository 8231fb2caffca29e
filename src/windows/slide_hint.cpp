/*
 * Advances a clock while enabled and places the rectangle at its home position plus a sideways
 * sway computed from that clock.
 */
#include "windows/slide_hint.h"

#include <cmath>
#include <numbers>

#include "platform/gui/rect_transform.h"
#include "platform/kernel/clock.h"
#include "platform/scene/game_object.h"

namespace Quorvel::UIFramework {

float SlideHint::Offset(float seconds, float reach, float period) {
  if (period <= 0) return 0;
  // A sine pushed towards its ends lingers there a little.
  const float s = std::sin(2.0f * std::numbers::pi_v<float> * seconds / period);
  // The power is taken of the absolute value, as a negative base would give NaN, and the sign is
  // put back after. With a reach of 160, a sine of 0.5 gives about 106 instead of 80.
  return reach * std::copysign(std::pow(std::abs(s), 0.6f), s);
}

void SlideHint::OnCreate() {
  if (const auto* rect = gameObject().GetComponent<Platform::RectTransform>()) {
    // Taken once at creation, so that later showings do not adopt a swayed position as home.
    home_ = rect->anchoredPosition();
    homed_ = true;
  }
}

// Each showing starts from the middle.
void SlideHint::OnEnable() {
  seconds_ = 0;
  Place();
}

void SlideHint::OnUpdate() {
  seconds_ += Platform::Time::deltaTime();
  Place();
}

void SlideHint::Place() {
  auto* rect = gameObject().GetComponent<Platform::RectTransform>();
  if (!rect || !homed_) return;
  rect->SetAnchoredPosition(home_ + glm::vec2(Offset(seconds_, reach_, period_), 0));
}

}  // namespace Quorvel::UIFramework
