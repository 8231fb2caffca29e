/*
 * Works from pixels to world units: creation computes the scale, and each steering call smooths
 * the pointer's movement, steps the runner and eases the model's turn.
 */
#include "runner/slide_controller.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "platform/input/input.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/screen.h"
#include "platform/scene/euler.h"

namespace Quorvel::Behaviour {

using Platform::Input;

namespace {

// Normalised linear blend along the shorter arc.
glm::quat Nlerp(const glm::quat& from, glm::quat to, float t) {
  // q and -q are the same rotation; flipping one keeps the blend off the long way round.
  if (glm::dot(from, to) < 0) to = -to;
  return glm::normalize(from * (1 - t) + to * t);
}

}  // namespace

void SlideController::OnCreate() {
  // World units per pixel: with the default fields and a 1000 pixel wide screen, 1 / (0.4 * 1000)
  // = 0.0025, so 40 pixels give 0.1.
  _proportion = widthLimit / (speed * static_cast<float>(Platform::Screen::Current().width()));
}

void SlideController::OnSlideController() {
  const Input& input = Input::Current();
  const float dt = Platform::Time::deltaTime();
  float yaw = 0;

  if (input.GetSlideDown()) {
    _downPos = input.slideX();
  } else if (input.GetSlide()) {
    _nowPos = input.slideX();
    // At 60 frames per second the factor is 0.25, so an 8 pixel move from rest gives 2.
    _slideDir = glm::mix(_slideDir, _nowPos - _downPos, std::clamp(dt * 15.0f, 0.0f, 1.0f));
    _downPos = _nowPos;

    const float lx = transform().localPosition().x;
    bool move = false;
    if (_slideDir > kDeadZone) {
      yaw = kTurnDegrees;
      // Only the side being moved to is tested, so a runner at the edge can still steer back.
      move = lx < widthLimit;
    } else if (_slideDir < -kDeadZone) {
      yaw = -kTurnDegrees;
      move = lx > -widthLimit;
    }
    if (move) {
      const float step = std::clamp(_slideDir * _proportion, -kMaxStep, kMaxStep);
      transform().Translate(transform().right() * step);
    }
  }

  if (Platform::Transform* render = render_.get()) {
    const glm::quat target = Platform::EulerToQuat({0, yaw, 0});
    render->SetLocalRotation(
        Nlerp(render->localRotation(), target, std::clamp(dt * 10.0f, 0.0f, 1.0f)));
  }
}

}  // namespace Quorvel::Behaviour
