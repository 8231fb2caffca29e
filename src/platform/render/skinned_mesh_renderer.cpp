#include <string>

#include "platform/anim/animator.h"
#include "platform/assets/model.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

const std::vector<glm::mat4>* SkinnedMeshRenderer::PoseJoints(const Model& model, int node) {
  const Animator* animator = nullptr;
  for (Transform* t = &transform(); t && !animator; t = t->parent())
    animator = t->gameObject().GetComponent<Animator>();
  const ModelAnimation* clip = nullptr;
  float clipTime = 0;
  if (animator && animator->controller()) {
    clip = model.FindAnimation(animator->currentState());
    const int state = animator->controller()->FindState(animator->currentState());
    const int own =
        state >= 0 ? animator->controller()->states[static_cast<std::size_t>(state)].clip : -1;
    const bool loop = own >= 0 && animator->controller()->clips[static_cast<std::size_t>(own)].loop;
    if (clip) clipTime = ClipTime(animator->normalizedTime() * clip->length, clip->length, loop);
  }
  PoseAt(model, clip, clipTime, pose_);
  JointMatrices(model, node, pose_, joints_);
  return &joints_;
}

}  // namespace Quorvel::Platform
