/*
 * Turns a clip and a play time into node poses and skin matrices, and reports the events that a
 * stretch of play passes. ClipTime wraps or clamps the running time, PoseAt lays the channels
 * sampled at that time over the rest pose, and JointMatrices takes the finished pose.
 * ForEachEventPassed works on unwrapped play time instead, because it must see how many passes lie
 * between two moments. Nothing is kept between calls.
 */
#include "platform/anim/clip_sampling.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/assets/asset_error.h"

namespace Quorvel::Platform {
namespace {
// A clip far shorter than a frame is not walked through more passes than this at once.
constexpr int kMaxPasses = 64;
}  // namespace

glm::mat4 NodePose::Matrix() const {
  // Scaling the rotation's columns and replacing the fourth gives translation * rotation * scale
  // without multiplying matrices.
  glm::mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

glm::vec4 SampleChannel(const ModelChannel& channel, float time) {
  const std::vector<float>& t = channel.times;
  if (t.empty()) return glm::vec4(0.0f);
  if (time <= t.front()) return channel.values.front();
  // Past these two returns `time` lies between the first and last keys, so k and k + 1 both exist.
  // With keys at 0, 0.5 and 1, time 0.7 gives k = 1 and f = 0.4.
  if (time >= t.back()) return channel.values.back();
  // The last key at or before `time`.
  const std::size_t k =
      static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), time) - t.begin()) - 1;
  const glm::vec4 a = channel.values[k];
  if (channel.interpolation == ChannelInterpolation::Step) return a;
  const glm::vec4 b = channel.values[k + 1];
  const float span = t[k + 1] - t[k];
  const float f = span > 0 ? (time - t[k]) / span : 1.0f;
  if (channel.target != ChannelTarget::Rotation) return glm::mix(a, b, f);
  // glm::quat's constructor takes w first, while the channel stores it last.
  const glm::quat q = glm::slerp(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), f);
  return {q.x, q.y, q.z, q.w};
}

float ClipTime(float seconds, float length, bool loop) {
  if (!(length > 0)) return 0;
  if (!loop) return std::clamp(seconds, 0.0f, length);
  // fmod keeps the sign of `seconds`: -0.25 in a clip of length 1 becomes 0.75.
  const float t = std::fmod(seconds, length);
  return t < 0 ? t + length : t;
}

void PoseAt(const Model& model, const ModelAnimation* clip, float clipTime,
            std::vector<NodePose>& pose) {
  const std::vector<ModelNode>& nodes = model.nodes();
  pose.resize(nodes.size());
  // Every node is reset first, or a reused `pose` would keep old values where the clip has no
  // channel.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    pose[i] = {nodes[i].position, nodes[i].rotation, nodes[i].scale};
  if (!clip) return;
  for (const ModelChannel& c : clip->channels) {
    if (c.node < 0 || static_cast<std::size_t>(c.node) >= pose.size()) continue;
    const glm::vec4 v = SampleChannel(c, clipTime);
    NodePose& p = pose[static_cast<std::size_t>(c.node)];
    switch (c.target) {
      case ChannelTarget::Translation:
        p.position = glm::vec3(v);
        break;
      case ChannelTarget::Rotation:
        p.rotation = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
        break;
      case ChannelTarget::Scale:
        p.scale = glm::vec3(v);
        break;
    }
  }
}

namespace {
// Where `pose` puts node `i` in the model's space (the loader has checked the tree has no loop).
glm::mat4 Global(const Model& model, const std::vector<NodePose>& pose, int i) {
  glm::mat4 m(1.0f);
  for (int at = i; at >= 0; at = model.nodes()[static_cast<std::size_t>(at)].parent)
    m = pose[static_cast<std::size_t>(at)].Matrix() * m;
  return m;
}
}  // namespace

void JointMatrices(const Model& model, int meshNode, const std::vector<NodePose>& pose,
                   std::vector<glm::mat4>& out) {
  const ModelNode* node = meshNode >= 0 && static_cast<std::size_t>(meshNode) < model.nodes().size()
                              ? &model.nodes()[static_cast<std::size_t>(meshNode)]
                              : nullptr;
  if (!node || node->skin < 0 || pose.size() != model.nodes().size())
    throw AssetError(model.shownName(), "node " + std::to_string(meshNode), "has no skin to pose");
  const ModelSkin& skin = model.skins()[static_cast<std::size_t>(node->skin)];
  // Read right to left, the product below goes from bind space to the joint, to the model, to the
  // mesh node.
  const glm::mat4 toMesh = glm::inverse(Global(model, pose, meshNode));
  out.resize(skin.joints.size());
  for (std::size_t j = 0; j < skin.joints.size(); ++j)
    out[j] = toMesh * Global(model, pose, skin.joints[j]) * skin.inverseBinds[j];
}

void ForEachEventPassed(const std::vector<float>& eventTimes, float from, float to, float length,
                        bool loop, const std::function<void(std::size_t)>& fire) {
  if (!(to > from) || !(length > 0)) return;
  auto fireIn = [&](float lo, bool withLo, float hi) {
    for (std::size_t i = 0; i < eventTimes.size(); ++i) {
      const float e = eventTimes[i];
      if (e > hi) break;
      if (withLo ? e >= lo : e > lo) fire(i);
    }
  };
  if (!loop) {
    // An event at `length` fired in the step that reached it.
    if (from >= length) return;
    fireIn(std::max(from, 0.0f), from < 0, std::min(to, length));
    return;
  }
  // For length 1, going from 0.9 to 2.2 searches (0.9, 1], then [0, 1], then [0, 0.2]. The start
  // is left out because the previous step already included it.
  bool withLo = from < 0;
  float passStart = withLo ? 0.0f : std::floor(from / length) * length;
  float lo = withLo ? 0.0f : from - passStart;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const float passEnd = passStart + length;
    fireIn(lo, withLo, std::min(to, passEnd) - passStart);
    if (to < passEnd) break;
    passStart = passEnd;
    lo = 0;
    withLo = true;
  }
}

}  // namespace Quorvel::Platform
