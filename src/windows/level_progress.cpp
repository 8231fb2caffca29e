/*
 * Copies the path follower's position into the bar's fill, looking up both objects on demand and
 * keeping them in references for later frames.
 */
#include "windows/level_progress.h"

#include <algorithm>

#include "flow/config.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace Quorvel::UIFramework {

using Platform::GameObject;

// Rescales so that the start position reads 0. If the start were 0.2, a position of 0.6 would give
// 0.4 / 0.8 = 0.5; positions before the start clamp to 0.
float LevelProgress::Share(float relativePosition) {
  constexpr float start = Data::Config::StartPosition;
  return std::clamp((relativePosition - start) / (1.0f - start), 0.0f, 1.0f);
}

float LevelProgress::shown() const {
  const Platform::Image* fill = fill_.get();
  return fill ? fill->fillAmount() : 0.0f;
}

void LevelProgress::Follow() {
  if (!fill_)
    if (Platform::Transform* child = transform().Find("Fill"))
      fill_ = child->gameObject().GetComponent<Platform::Image>();
  // Searched again on each call until found, so a runner that appears after the bar is still
  // picked up.
  if (!follower_) {
    // The runner's parent carries the follower that walks it along the path.
    GameObject* runner = gameObject().scene().FindWithTag("Player");
    Platform::Transform* carrier = runner ? runner->transform().parent() : nullptr;
    follower_ = carrier ? carrier->gameObject().GetComponent<Platform::PathFollower>() : nullptr;
  }
  Platform::Image* fill = fill_.get();
  const Platform::PathFollower* follower = follower_.get();
  if (fill && follower) fill->SetFillAmount(Share(follower->relativePosition()));
}

}  // namespace Quorvel::UIFramework
