/*
 * Passes changes of the enabled flag to the owner's scene, and gives the event, contact and gizmo
 * hooks defaults that do nothing.
 */
#include "platform/scene/component.h"

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace Quorvel::Platform {

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the call, so the scene already sees the new value.
  enabled_ = enabled;
  gameObject_->scene().OnActiveChanged(*gameObject_);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && created_ && gameObject_->activeInHierarchy();
}

bool Component::ReceiveEvent(std::string_view) { return false; }
void Component::OnTriggerEnter(Collider&) {}
void Component::OnCollisionEnter(const Collision&) {}
void Component::OnDrawGizmos(Gizmos&) {}

}  // namespace Quorvel::Platform
