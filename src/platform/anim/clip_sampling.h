#pragma once
// Sampling a model's animation clips: a channel's value at a time, the pose a clip gives the
// model's nodes, the joint matrices that pose gives a skin, and which of a clip's events its
// time passes as it advances. Pure functions of their arguments, so the pose of a frame is the
// same whoever asks and however the frames fall.

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/assets/model.h"

namespace Quorvel::Platform {

// A node's local placement.
struct NodePose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  glm::mat4 Matrix() const;
};

// The channel's value at `time` (seconds): held at the first key before it and at the last
// after it; between keys the earlier key's value (Step) or a blend of the two (Linear;
// rotations along the shorter arc, given as x, y, z, w).
glm::vec4 SampleChannel(const ModelChannel& channel, float time);

// A clip's time after `seconds` of play: wrapped into [0, length) when it loops, held at its
// length when it does not (and at 0 for a clip of no length).
float ClipTime(float seconds, float length, bool loop);

// Every node's rest placement, then the clip's channels at `clipTime` over it (none when
// `clip` is nullptr). `pose` is resized to the model's nodes.
void PoseAt(const Model& model, const ModelAnimation* clip, float clipTime,
            std::vector<NodePose>& pose);

// The matrices that take a vertex of node `meshNode`'s skinned mesh, in that node's own space,
// to where `pose` puts it in the same space: one a joint of the node's skin. Throws
// AssetError naming the model and the node when the node has no skin.
void JointMatrices(const Model& model, int meshNode, const std::vector<NodePose>& pose,
                   std::vector<glm::mat4>& out);

// Calls `fire(i)` for each event time eventTimes[i] (ascending) that a clip's play passes going
// from `from` to `to` seconds (from < to; before the clip has played, `from` is negative, so an
// event at 0 fires), in order, once a pass of a looping clip; a clip that does not loop passes
// each event at most once, up to its length.
void ForEachEventPassed(const std::vector<float>& eventTimes, float from, float to, float length,
                        bool loop, const std::function<void(std::size_t)>& fire);

}  // namespace Quorvel::Platform
