#include "platform/render/step_pose.h"

#include "platform/scene/transform.h"

namespace Quorvel::Platform {

void StepPose::Keep(const Transform& t, std::uint64_t step) {
  world_ = t.localToWorldMatrix();
  step_ = step;
  jumps_ = t.jumps();
}

glm::mat4 StepPose::Blend(const Transform& t, std::uint64_t step, float alpha) const {
  const glm::mat4& now = t.localToWorldMatrix();
  if (alpha >= 1.0f || step_ != step || jumps_ != t.jumps()) return now;
  // Element-wise: a step turns an object by a few degrees at most, so the blend of two
  // rotations stays a rotation to well within a pixel, and it costs no decomposition.
  return world_ + (now - world_) * alpha;
}

}  // namespace Quorvel::Platform
