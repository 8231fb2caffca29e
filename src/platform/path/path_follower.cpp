/*
 * Moves its object along a spline by a relative position from 0 to 1 and keeps the children within
 * a sideways limit. The setters place it at once and mark a jump, while OnUpdate advances it
 * without that mark.
 */
#include "platform/path/path_follower.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "platform/kernel/clock.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

void PathFollower::SetPath(SplinePath* path) {
  path_ = path;
  // Clearing the path leaves the object where it is.
  if (!path) return;
  Place();
  transform().MarkJumped();  // set down on a path, not moved along it
}

void PathFollower::SetRelativePosition(float relative) {
  relative_ = std::clamp(relative, 0.0f, 1.0f);
  if (!path_) return;
  Place();
  transform().MarkJumped();
}

void PathFollower::SetOffsetRadius(float radius) {
  // Kept at zero or more, as std::clamp needs its lower bound not above its upper.
  offsetRadius_ = std::max(radius, 0.0f);
  if (path_) ClampChildren();
}

void PathFollower::OnUpdate() {
  SplinePath* path = path_.get();
  if (!path) return;
  const float step = speed * Time::deltaTime();
  const float length = path->length();
  if (step != 0 && length > 0) {
    // With speed 5, a 0.1 s frame and length 20, relative_ grows by 0.5/20 = 0.025.
    const float next = std::clamp(relative_ + step / length, 0.0f, 1.0f);
    if (next != relative_) {
      relative_ = next;
      Place();
    }
  }
  ClampChildren();
}

void PathFollower::Place() {
  // Callers must have checked path_.
  const SplinePath& path = *path_;
  glm::vec3 position, forward;
  path.GetPositionAndTangent(relative_, position, forward);
  glm::vec3 up(0, 1, 0);
  // A nearly vertical tangent is almost parallel to up and would leave the sideways axis
  // undefined, so +z stands in.
  if (std::abs(glm::dot(forward, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
  // quatLookAtLH looks down +z, this engine's forward.
  transform().SetPositionAndRotation(position, glm::quatLookAtLH(forward, up));
}

void PathFollower::ClampChildren() {
  for (Transform* child : transform().children()) {
    glm::vec3 local = child->localPosition();
    // With radius 2, x of 3.5 becomes 2 and -5 becomes -2.
    const float x = std::clamp(local.x, -offsetRadius_, offsetRadius_);
    if (x == local.x) continue;
    local.x = x;
    child->SetLocalPosition(local);
  }
}

}  // namespace Quorvel::Platform
