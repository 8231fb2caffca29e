// Clip sampling: a channel's keys blended or stepped, a clip's time looped or held, the events
// a clip's time passes, and the joint matrices a clip's pose gives a skinned mesh.

#include "platform/anim/clip_sampling.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "platform/assets/asset_error.h"
#include "platform/assets/model.h"
#include "support/skinned_glb.h"

namespace Quorvel::Testing {
namespace {

using namespace Platform;

// Builds a channel for node 0. Times ascend and each has one value; a translation uses x, y and z
// of it, a rotation is a quaternion in x, y, z, w order.
ModelChannel Channel(ChannelTarget target, ChannelInterpolation interpolation,
                     std::vector<float> times, std::vector<glm::vec4> values) {
  ModelChannel c;
  c.node = 0;
  c.target = target;
  c.interpolation = interpolation;
  c.times = std::move(times);
  c.values = std::move(values);
  return c;
}

TEST(ClipSampling, ChannelsBlendOrStepBetweenKeysAndHoldOutside) {
  const auto linear = Channel(ChannelTarget::Translation, ChannelInterpolation::Linear, {1, 2, 4},
                              {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 20, 0, 0}});
  auto step = linear;
  step.interpolation = ChannelInterpolation::Step;
  // Half a turn about y, given as its negative (the same rotation): the blend takes the short
  // way, a quarter turn at the middle, not three quarters.
  const float h = 0.70710678f;
  const auto turn = Channel(ChannelTarget::Rotation, ChannelInterpolation::Linear, {0, 1},
                            {{0, 0, 0, 1}, {0, -h, 0, -h}});
  // The channel is held by reference, so the channels above must outlive the list of cases.
  struct Case {
    const char* what;
    const ModelChannel& channel;
    float time;
    glm::vec4 expected;
  };
  // A quaternion holds the sine and cosine of half its angle. These belong to 22.5 degrees, a turn
  // of 45, midway to the 90 degrees of the end key.
  const float q = 0.38268343f, c = 0.92387953f;  // sin and cos of an eighth turn
  // Between keys the value follows the share of the span: 1.25 is a quarter of the way from 1 to
  // 2, giving 2.5, and 3 is halfway from 2 to 4, giving a y of 10.
  const std::vector<Case> cases = {
      {"before the first key", linear, 0.0f, {0, 0, 0, 0}},
      {"on a key", linear, 2.0f, {10, 0, 0, 0}},
      {"between keys", linear, 1.25f, {2.5f, 0, 0, 0}},
      {"between later keys", linear, 3.0f, {10, 10, 0, 0}},
      {"after the last key", linear, 9.0f, {10, 20, 0, 0}},
      {"a step holds the earlier key", step, 1.9f, {0, 0, 0, 0}},
      {"a step takes the next key on it", step, 2.0f, {10, 0, 0, 0}},
      {"a step's last span", step, 3.99f, {10, 0, 0, 0}},
      {"a rotation takes the shorter arc", turn, 0.5f, {0, q, 0, c}},
  };
  for (const Case& k : cases) {
    glm::vec4 got = SampleChannel(k.channel, k.time);
    // A quaternion and its negative are the same rotation, so the sign is settled before comparing
    // components.
    if (k.channel.target == ChannelTarget::Rotation && got.w < 0) got = -got;
    EXPECT_TRUE(glm::all(glm::epsilonEqual(got, k.expected, 1e-5f)))
        << k.what << ": got " << got.x << " " << got.y << " " << got.z << " " << got.w;
  }
}

TEST(ClipSampling, ClipTimeLoopsOrHolds) {
  struct Case {
    float seconds, length;
    bool loop;
    float expected;
  };
  // A looped clip's end counts as its start, so 1.0 of 1 gives 0, and negative time wraps forward:
  // -0.25 gives 0.75. A held clip is clamped to its ends. A length of 0 gives 0 either way.
  const std::vector<Case> cases = {
      {0.25f, 1, true, 0.25f},  {2.25f, 1, true, 0.25f}, {1.0f, 1, true, 0.0f},
      {-0.25f, 1, true, 0.75f}, {2.25f, 1, false, 1.0f}, {-1.0f, 1, false, 0.0f},
      {0.5f, 0, true, 0.0f},    {0.5f, 0, false, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ClipTime(c.seconds, c.length, c.loop), c.expected)
        << c.seconds << " s of " << c.length << (c.loop ? " looped" : " held");
}

TEST(ClipSampling, EventsFireOnceAPassInOrder) {
  const std::vector<float> events = {0.0f, 0.3f, 0.5f};  // the last at the clip's end
  struct Case {
    const char* what;
    float from, to;
    bool loop;
    std::vector<std::size_t> expected;
  };
  // A step excludes its start and includes its end, so consecutive steps neither repeat nor miss
  // an event; a start of -1 lets the event at 0 in. With a length of 0.5, going from 0.4 to 0.85
  // passes 0.5 as the end (event 2), 0.5 as the new start (event 0), then 0.8 (event 1).
  const std::vector<Case> cases = {
      {"the first step fires the event at 0", -1, 0.1f, true, {0}},
      {"a later step does not again", 0.0f, 0.1f, true, {}},
      {"an event on the step's end fires", 0.1f, 0.3f, true, {1}},
      {"an event on its start does not", 0.3f, 0.4f, true, {}},
      {"across the loop: end, start, then on", 0.4f, 0.85f, true, {2, 0, 1}},
      {"two whole passes", 0.1f, 1.1f, true, {1, 2, 0, 1, 2, 0}},
      {"a held clip stops at its end", 0.1f, 5.0f, false, {1, 2}},
      {"and fires nothing after it", 0.5f, 5.0f, false, {}},
      {"a held clip's first step", -1, 0.2f, false, {0}},
      {"no time passes, nothing fires", 0.3f, 0.3f, true, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> fired;
    ForEachEventPassed(events, c.from, c.to, 0.5f, c.loop,
                       [&](std::size_t i) { fired.push_back(i); });
    EXPECT_EQ(fired, c.expected) << c.what;
  }
}

TEST(ClipSampling, JointMatricesBendTheSkinWithItsJoints) {
  const auto model = Model::Parse(GlbBytes(SkinnedArmParts()), "Models/Arm.glb");
  const ModelMesh& mesh = model->MeshOfNode("Skin");
  const int skinNode = 2;
  // Moves a vertex as skinning does: each of its four joints transforms the rest position, and the
  // results are added up by weight.
  auto skinned = [&](const std::vector<glm::mat4>& joints, std::size_t v) {
    glm::vec4 p(0.0f);
    for (int k = 0; k < 4; ++k)
      p += mesh.weights[v][k] *
           (joints[mesh.joints[v][k]] * glm::vec4(mesh.vertices[v].position, 1));
    return glm::vec3(p);
  };
  struct Case {
    const char* clip;
    float time;
    glm::vec3 top;  // where the corner on the tip goes
  };
  const float h = 0.70710678f;
  // The file turns the tip about its z towards its -x: the world's +x.
  const std::vector<Case> cases = {
      {"", 0, {0, 2, 0}},     {"Bend", 0, {0, 2, 0}},   {"Bend", 0.5f, {h, 1 + h, 0}},
      {"Bend", 1, {1, 1, 0}}, {"Hop", 0.5f, {0, 2, 0}}, {"Hop", 1, {-3, 2, 0}}};
  // Both vectors are reused from case to case, so each call must replace what the last one left;
  // the size check would catch matrices being appended.
  std::vector<NodePose> pose;
  std::vector<glm::mat4> joints;
  for (const Case& c : cases) {
    // An empty clip name passes no animation at all, which must give the rest pose.
    PoseAt(*model, *c.clip ? model->FindAnimation(c.clip) : nullptr, c.time, pose);
    JointMatrices(*model, skinNode, pose, joints);
    ASSERT_EQ(joints.size(), 2u);
    const glm::vec3 top = skinned(joints, 2);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(top, c.top, 1e-5f)))
        << c.clip << " at " << c.time << ": " << top.x << " " << top.y << " " << top.z;
    // The corners on the root go where the root goes.
    const glm::vec3 offset =
        std::string(c.clip) == "Hop" && c.time >= 1 ? glm::vec3(-3, 0, 0) : glm::vec3(0.0f);
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(skinned(joints, 1), glm::vec3(-0.5f, 0, 0) + offset, 1e-5f)))
        << c.clip << " at " << c.time;
  }
  // The skinned mesh is on node 2; asking for the joints of node 0 must throw, not return an empty
  // list.
  EXPECT_THROW(JointMatrices(*model, 0, pose, joints), AssetError);
}

}  // namespace
}  // namespace Quorvel::Testing
