#pragma once
// Tweens: a value of a target animated from its current value to an end value over a
// duration in seconds, with an easing curve, optional loops and a completion action.
//
//     Tween t = Tweens::Scale(text.transform(), 1.0f, 0.2f).SetEase(Ease::OutBack)
//                   .OnComplete([this] { ... });
//     t.Kill();        // stop where it is, no completion action
//     t.Kill(true);    // jump to the end value, then run the completion action
//
// Rules:
// - The start value is read when the tween starts: at its first step, in the Animation phase
//   of the frame it was made in (before the frame's rendering), so code that sets a value and
//   then starts a tween in the same frame tweens from the value it set.
// - Tweens advance by scaled frame time (Time::deltaTime()); a time scale of 0 freezes them.
//   A tween made inside another tween's completion action first steps in the next frame.
// - A tween's owner is the scene object or component it animates (held as an id, like Ref<T>).
//   When the owner is destroyed the tween is killed silently (no completion action) and never
//   touches the target again. Material tweens keep their material alive, and die the same way
//   once the tween is the material's last holder (its renderer is gone).
// - Loops: SetLoops(n) plays n times in all; -1 loops forever. Restart jumps back to the start
//   value each time; Yoyo plays forwards and backwards in turn (the easing mirrors too). An
//   endless tween never completes on its own; Kill(true) completes it on its end value.
// - A Tween is a small handle (copyable, no ownership). Once its tween has ended or been
//   killed, the handle reads as inactive and every call on it does nothing. Making a tween
//   from a warmed pool allocates nothing (see TweenManager).
//
// Targets: the ready-made ones live in tweens.h (transforms, materials, plain values). Any
// other component plugs in its own properties with Tweens::Property (also in tweens.h) by
// naming a getter and a setter; the canvas widgets use that for colour, alpha, fill amount and
// anchored position.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <type_traits>

#include "platform/scene/ref.h"
#include "platform/tween/ease.h"
#include "platform/tween/inline_action.h"

namespace Quorvel::Platform {

class Material;
class TweenManager;

enum class LoopType { Restart, Yoyo };

// The shape of a tweened value; all are carried in a glm::vec4 (a rotation as x, y, z, w) and
// interpolated per component, rotations along the shortest arc.
enum class TweenValueKind : std::uint8_t { Float, Vec2, Vec3, Vec4, Rotation };

template <class V>
struct TweenValueTraits;
template <>
struct TweenValueTraits<float> {
  static constexpr TweenValueKind kKind = TweenValueKind::Float;
  static glm::vec4 Pack(float v) { return {v, 0, 0, 0}; }
  static float Unpack(const glm::vec4& v) { return v.x; }
};
template <>
struct TweenValueTraits<glm::vec2> {
  static constexpr TweenValueKind kKind = TweenValueKind::Vec2;
  static glm::vec4 Pack(const glm::vec2& v) { return {v, 0, 0}; }
  static glm::vec2 Unpack(const glm::vec4& v) { return {v.x, v.y}; }
};
template <>
struct TweenValueTraits<glm::vec3> {
  static constexpr TweenValueKind kKind = TweenValueKind::Vec3;
  static glm::vec4 Pack(const glm::vec3& v) { return {v, 0}; }
  static glm::vec3 Unpack(const glm::vec4& v) { return {v.x, v.y, v.z}; }
};
template <>
struct TweenValueTraits<glm::vec4> {
  static constexpr TweenValueKind kKind = TweenValueKind::Vec4;
  static glm::vec4 Pack(const glm::vec4& v) { return v; }
  static glm::vec4 Unpack(const glm::vec4& v) { return v; }
};
template <>
struct TweenValueTraits<glm::quat> {
  static constexpr TweenValueKind kKind = TweenValueKind::Rotation;
  static glm::vec4 Pack(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
  static glm::quat Unpack(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
};

// What a tween reads and writes. `owner` is the live owner (nullptr for tweens without one);
// the rest is whatever the accessor needs. Accessors are plain function pointers so that
// starting a tween copies no closures.
struct TweenTarget {
  Object* owner = nullptr;
  Material* material = nullptr;
  int index = -1;  // a material property index, or an accessor's own selector
  const std::function<void(float)>* setter = nullptr;
};
using TweenGetter = glm::vec4 (*)(const TweenTarget&);
using TweenSetter = void (*)(const TweenTarget&, const glm::vec4&);

// The description of a new tween, filled by the functions of tweens.h.
struct TweenRequest {
  TweenValueKind kind = TweenValueKind::Float;
  glm::vec4 end{0.0f};
  float duration = 0;
  ObjectId owner;             // empty: the tween has no scene owner
  TweenGetter get = nullptr;  // nullptr: the start is `start` below
  TweenSetter set = nullptr;
  glm::vec4 start{0.0f};  // only when get is nullptr
  std::shared_ptr<Material> material;
  int index = -1;
  std::function<void(float)> setter;
};

class Tween {
 public:
  Tween() = default;

  // Running (or made this frame and about to start).
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }

  Tween& SetEase(Ease ease);
  // `loops` plays in all (1 = once, -1 = forever).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // A callable of a few captures is kept without a heap allocation (InlineAction).
  Tween& OnComplete(InlineAction action);

  // Stops the tween. With `complete`, its target jumps to the end value and the completion
  // action runs (once) before this returns.
  void Kill(bool complete = false);

 private:
  friend class TweenManager;
  Tween(std::uint32_t slot, std::uint64_t serial) : slot_(slot), serial_(serial) {}
  std::uint32_t slot_ = 0;
  std::uint64_t serial_ = 0;  // unique per started tween in the process; 0 = none
};

}  // namespace Quorvel::Platform
