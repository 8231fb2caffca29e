#pragma once
// StepPose: where an object stood when the last simulation step began, so a frame drawn
// between two steps can place it part of the way from there to where that step left it.
// Anything that did not stand still through the step in an ordinary way is drawn where the
// step left it: an object enabled or created since (Forget), or one whose transform or an
// ancestor was marked jumped (Transform::MarkJumped: a reparenting, a teleport).

#include <cstdint>
#include <glm/glm.hpp>

namespace Quorvel::Platform {

class Transform;

class StepPose {
 public:
  // At the start of step `step`.
  void Keep(const Transform& t, std::uint64_t step);
  // What to draw after step `step`: `alpha` 0 is the pose kept at its start, 1 (and more)
  // the pose it left.
  glm::mat4 Blend(const Transform& t, std::uint64_t step, float alpha) const;
  void Forget() { step_ = kNone; }

 private:
  static constexpr std::uint64_t kNone = UINT64_MAX;
  glm::mat4 world_{1.0f};
  std::uint64_t step_ = kNone;
  std::uint32_t jumps_ = 0;
};

}  // namespace Quorvel::Platform
