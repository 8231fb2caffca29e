/*
 * Poses a skinned mesh from the nearest Animator on its object or an ancestor. KeepJointPose
 * records that animator's controller, state and normalized time under a step number. PoseJoints
 * moves from that record towards the animator's present time by alpha, then turns the resulting
 * pose into joint matrices.
 */
#include <string>

#include "platform/anim/animator.h"
#include "platform/assets/model.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

const Animator* SkinnedMeshRenderer::FindAnimator() {
  const Animator* animator = nullptr;
  for (Transform* t = &transform(); t && !animator; t = t->parent())
    animator = t->gameObject().GetComponent<Animator>();
  return animator;
}

void SkinnedMeshRenderer::KeepJointPose(std::uint64_t step) {
  const Animator* animator = FindAnimator();
  keptStep_ = step;
  // Held as a bare pointer for identity: PoseJoints compares it but does not dereference it.
  keptController_ = animator ? animator->controller().get() : nullptr;
  keptState_ = keptController_ ? keptController_->FindState(animator->currentState()) : -1;
  keptPasses_ = animator ? animator->normalizedTime() : 0.0f;
}

const std::vector<glm::mat4>* SkinnedMeshRenderer::PoseJoints(const Model& model, int node,
                                                              float alpha, std::uint64_t step) {
  const Animator* animator = FindAnimator();
  const ModelAnimation* clip = nullptr;
  float clipTime = 0;
  if (animator && animator->controller()) {
    const AnimatorController& controller = *animator->controller();
    clip = model.FindAnimation(animator->currentState());
    const int state = controller.FindState(animator->currentState());
    // A state that is not found, or has no clip, counts as not looping.
    const int own = state >= 0 ? controller.states[static_cast<std::size_t>(state)].clip : -1;
    const bool loop = own >= 0 && controller.clips[static_cast<std::size_t>(own)].loop;
    float passes = animator->normalizedTime();
    // Between the step's two times while the step stayed in one state; a state entered (or
    // entered again) in the step is drawn where the step left it.
    if (alpha < 1.0f && keptStep_ == step && keptController_ == &controller &&
        keptState_ == state && passes >= keptPasses_)
      passes = keptPasses_ + (passes - keptPasses_) * alpha;
    // Kept at 0.2 passes and now at 0.6, alpha 0.5 gives 0.4; a clip of length 2 is then sampled
    // from time 0.8.
    if (clip) clipTime = ClipTime(passes * clip->length, clip->length, loop);
  }
  PoseAt(model, clip, clipTime, pose_);
  JointMatrices(model, node, pose_, joints_);
  // Points at a member the next call overwrites.
  return &joints_;
}

}  // namespace Quorvel::Platform
