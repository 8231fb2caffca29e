#include "runner/fix_rotation.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/transform.h"

namespace Quorvel::Behaviour {

void FixRotation::OnUpdate() {
  const glm::quat q = transform().rotation();
  const glm::quat yawOnly(q.w, 0, q.y, 0);
  // A pure half-turn about a horizontal axis has no vertical part to keep.
  if (glm::length(yawOnly) < 1e-6f) return;
  transform().SetRotation(glm::normalize(yawOnly));
}

}  // namespace Quorvel::Behaviour
