#pragma once
// The ready-made tweens, and Tweens::Property for any other target. Every function starts a
// tween in the running engine's TweenManager (throws std::logic_error when none runs) with the
// default easing, played once; see tween.h for the rules they share.

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/scene/object.h"
#include "platform/tween/tween.h"

namespace Quorvel::Platform {

class Transform;
class Material;

namespace Tweens {

// Starts a tween from a filled description (what the functions below do).
Tween Start(TweenRequest request);

// Transforms. The transform is the owner: destroying its object kills the tween.
Tween LocalMove(Transform& transform, const glm::vec3& end, float duration);
Tween Move(Transform& transform, const glm::vec3& end, float duration);  // world position
// Local rotation along the shortest arc.
Tween LocalRotate(Transform& transform, const glm::quat& end, float duration);
// The same, to Euler angles in degrees (engine convention, see euler.h).
Tween LocalRotateEuler(Transform& transform, const glm::vec3& degrees, float duration);
Tween Scale(Transform& transform, float uniform, float duration);
Tween Scale(Transform& transform, const glm::vec3& end, float duration);

// A named colour or float property of a material. The tween keeps the material alive. The
// property must exist with that kind (std::out_of_range naming both otherwise). An optional
// owner ties the tween's life to a scene object or component too.
Tween MaterialColor(std::shared_ptr<Material> material, std::string_view property,
                    const glm::vec4& end, float duration, Object* owner = nullptr);
Tween MaterialFloat(std::shared_ptr<Material> material, std::string_view property, float end,
                    float duration, Object* owner = nullptr);

// A plain value from `from` to `to`, handed to `setter` every step. With an owner, the tween
// dies with it (the setter may then safely touch the owner). Keep the setter's captures small
// (a pointer or two) so that it is stored without allocating.
Tween Value(float from, float to, float duration, std::function<void(float)> setter,
            Object* owner = nullptr);

// Any property of a scene object or component, through its own getter and setter:
//
//     Tweens::Property<&Image::fillAmount, &Image::SetFillAmount>(image, 0.5f, 0.2f);
//     Tweens::Property<&TextAlpha, &SetTextAlpha>(text, 0.0f, 1.0f);
//
// Get is a const member function or a function taking `const Owner&`, returning the value (or
// a const reference to it); Set is a member function or a function taking `Owner&`, taking
// the value. The value type is float, glm::vec2, glm::vec3, glm::vec4 (colours) or glm::quat.
// The owner is the target: the tween dies with it. Nothing is captured, so this allocates
// nothing.
template <auto Get, auto Set, class Owner, class V>
Tween Property(Owner& owner, const V& end, float duration);

namespace detail {

template <class Owner, class V, auto Get, auto Set>
struct PropertyAccess {
  static glm::vec4 Read(const TweenTarget& t) {
    const Owner& owner = *static_cast<const Owner*>(t.owner);
    return TweenValueTraits<V>::Pack(static_cast<V>(std::invoke(Get, owner)));
  }
  static void Write(const TweenTarget& t, const glm::vec4& v) {
    Owner& owner = *static_cast<Owner*>(t.owner);
    std::invoke(Set, owner, TweenValueTraits<V>::Unpack(v));
  }
};

}  // namespace detail

template <auto Get, auto Set, class Owner, class V>
Tween Property(Owner& owner, const V& end, float duration) {
  static_assert(std::is_base_of_v<Object, Owner>, "a property tween's owner is a scene object");
  using Access = detail::PropertyAccess<Owner, V, Get, Set>;
  TweenRequest request;
  request.kind = TweenValueTraits<V>::kKind;
  request.end = TweenValueTraits<V>::Pack(end);
  request.duration = duration;
  request.owner = owner.id();
  request.get = &Access::Read;
  request.set = &Access::Write;
  return Start(std::move(request));
}

}  // namespace Tweens
}  // namespace Quorvel::Platform
