#pragma once
// An animation state machine's definition (asset kind "animator"): parameters, clips, states
// and transitions. The Animator component runs one.
//
//     { "kind": "animator",
//       "parameters": { "Walk": "bool", "Defeat": "trigger" },
//       "clips": {
//         "Walk": { "length": 0.6, "loop": true,
//                   "curves": [ { "path": "Body/LegL", "property": "rotation",
//                                 "keys": [[0, 30, 0, 0], [0.3, -30, 0, 0], [0.6, 30, 0, 0]] } ],
//                   "events": [ { "time": 0.3, "name": "Step" } ] } },
//       "states": { "Idle": {}, "Walk": { "clip": "Walk", "speed": 1 } },
//       "defaultState": "Idle",
//       "transitions": [
//         { "from": "Idle", "to": "Walk", "conditions": [ { "param": "Walk", "is": true } ] },
//         { "from": "Any", "to": "Defeat", "conditions": [ { "param": "Defeat" } ] },
//         { "from": "Defeat", "to": "Idle", "exitTime": 1.0 } ] }
//
// Curves key the local "position", "rotation" (Euler degrees, engine convention) or "scale"
// of the object at "path" below the animated object ("" is the object itself); keys are
// [time, x, y, z] in ascending time, interpolated linearly (rotations along the shortest arc).
// Events call ReceiveEvent(name) on the animated object's components when the clip's time
// passes them, once per pass. A condition on a bool tests "is"; one on a trigger tests that it
// is set, and taking the transition consumes it. "exitTime" is the state's normalised time
// (passes of its clip) from which the transition may be taken. Transitions are instant.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset.h"

namespace Quorvel::Platform {

enum class AnimatedProperty { Position, Rotation, Scale };

struct Keyframe {
  float time = 0;
  glm::vec3 value{0.0f};
};

struct AnimationCurve {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Position;
  std::vector<Keyframe> keys;
  // The value at `time`, held flat before the first and after the last key.
  glm::vec3 Sample(float time) const;
  // A rotation curve's value as a rotation (its keys are Euler degrees).
  glm::quat SampleRotation(float time) const;
};

struct AnimationEvent {
  float time = 0;
  std::string name;
};

struct AnimationClip {
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;  // ascending time
};

enum class AnimatorParameterKind { Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterKind kind = AnimatorParameterKind::Bool;
};

struct AnimatorCondition {
  int parameter = -1;
  bool value = true;  // what a bool must be; a trigger must be set
};

struct AnimatorState {
  std::string name;
  int clip = -1;  // -1: no motion
  float speed = 1;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  std::optional<float> exitTime;
};

class AnimatorController final : public Asset {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  // -1 when absent.
  int FindParameter(std::string_view name) const;
  int FindState(std::string_view name) const;
  int FindClip(std::string_view name) const;
};

}  // namespace Quorvel::Platform
