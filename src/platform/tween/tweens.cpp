/*
 * Turns each ready-made tween into a TweenRequest and hands it to the TweenManager of the current
 * engine. Transform tweens go through Property, which supplies the getter, the setter and the
 * owner's id; material tweens share MaterialTween, and Value wraps a plain function. Values travel
 * as vec4 whatever their kind, so a lone float sits in x.
 */
#include "platform/tween/tweens.h"

#include "platform/kernel/engine.h"
#include "platform/render/material.h"
#include "platform/scene/euler.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween_manager.h"

namespace Quorvel::Platform::Tweens {

namespace {

glm::vec3 LocalScaleOf(const Transform& t) { return t.localScale(); }
void SetLocalScaleOf(Transform& t, const glm::vec3& s) { t.SetLocalScale(s); }

// The index was resolved from the property's name when the tween was made, so a step needs no
// lookup by name.
glm::vec4 ReadMaterial(const TweenTarget& t) { return t.material->ValueAt(t.index); }
void WriteMaterial(const TweenTarget& t, const glm::vec4& v) { t.material->SetValueAt(t.index, v); }

// Calling an empty setter would throw in the middle of a step; Value refuses one up front.
void WriteValue(const TweenTarget& t, const glm::vec4& v) { (*t.setter)(v.x); }

Tween MaterialTween(std::shared_ptr<Material> material, std::string_view property,
                    MaterialPropertyKind kind, const glm::vec4& end, float duration,
                    Object* owner) {
  if (!material) throw MissingReferenceError("material tween on a missing material");
  TweenRequest request;
  // Any kind but Float is blended as four components.
  request.kind = kind == MaterialPropertyKind::Float ? TweenValueKind::Float : TweenValueKind::Vec4;
  request.end = end;
  request.duration = duration;
  // This must come before the move below, which leaves `material` null.
  request.index = material->RequireProperty(property, kind);
  request.material = std::move(material);
  // Without an owner the request keeps its default id, and only the material is held.
  if (owner) request.owner = owner->id();
  request.get = &ReadMaterial;
  request.set = &WriteMaterial;
  return Start(std::move(request));
}

}  // namespace

Tween Start(TweenRequest request) {
  return Engine::Current().Get<TweenManager>().Start(std::move(request));
}

Tween LocalMove(Transform& transform, const glm::vec3& end, float duration) {
  return Property<&Transform::localPosition, &Transform::SetLocalPosition>(transform, end,
                                                                           duration);
}

Tween Move(Transform& transform, const glm::vec3& end, float duration) {
  return Property<&Transform::position, &Transform::SetPosition>(transform, end, duration);
}

Tween LocalRotate(Transform& transform, const glm::quat& end, float duration) {
  return Property<&Transform::localRotation, &Transform::SetLocalRotation>(transform, end,
                                                                           duration);
}

Tween LocalRotateEuler(Transform& transform, const glm::vec3& degrees, float duration) {
  // Converted once, before the tween starts, so the turn follows the shortest arc and not the
  // angles: from rest, 270 degrees about one axis turns 90 the other way.
  return LocalRotate(transform, EulerToQuat(degrees), duration);
}

Tween Scale(Transform& transform, float uniform, float duration) {
  return Scale(transform, glm::vec3(uniform), duration);
}

Tween Scale(Transform& transform, const glm::vec3& end, float duration) {
  return Property<&LocalScaleOf, &SetLocalScaleOf>(transform, end, duration);
}

Tween MaterialColor(std::shared_ptr<Material> material, std::string_view property,
                    const glm::vec4& end, float duration, Object* owner) {
  return MaterialTween(std::move(material), property, MaterialPropertyKind::Color, end, duration,
                       owner);
}

Tween MaterialFloat(std::shared_ptr<Material> material, std::string_view property, float end,
                    float duration, Object* owner) {
  return MaterialTween(std::move(material), property, MaterialPropertyKind::Float,
                       glm::vec4(end, 0, 0, 0), duration, owner);
}

Tween Value(float from, float to, float duration, std::function<void(float)> setter,
            Object* owner) {
  if (!setter) throw std::invalid_argument("value tween without a setter");
  TweenRequest request;
  request.kind = TweenValueKind::Float;
  // The start is given here, so no getter is set, unlike in the other tweens.
  request.start = glm::vec4(from, 0, 0, 0);
  request.end = glm::vec4(to, 0, 0, 0);
  request.duration = duration;
  if (owner) request.owner = owner->id();
  request.setter = std::move(setter);
  request.set = &WriteValue;
  return Start(std::move(request));
}

}  // namespace Quorvel::Platform::Tweens
