/*
 * Keeps a collider's place in the physics world in step with its component life: enabling adds it,
 * disabling or destruction removes it, and changes made in between are passed on.
 */
#include "platform/physics/collider.h"

#include "platform/kernel/engine.h"
#include "platform/physics/physics_backend.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

Collider::Collider() = default;

Collider::~Collider() {
  // The world holds raw pointers to its colliders, so one still registered must leave first.
  if (world_) world_->Remove(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
  center_ = center;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* body = gameObject().GetComponentInParent<Rigidbody>();
  // A disabled body found here gives nullptr; no second search follows.
  return body && body->isActiveAndEnabled() ? body : nullptr;
}

void Collider::OnEnable() {
  if (Engine* engine = Engine::CurrentOrNull())
    if (PhysicsWorld* world = engine->Find<PhysicsWorld>()) world->Add(*this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(*this);
}

void Collider::OnTransformAncestryChanged() {
  if (world_) world_->Reattach(*this);
}

// Outside the world nothing is needed, as Add reads shape, centre and trigger afresh.
void Collider::ShapeChanged() {
  if (world_) world_->Refresh(*this);
}

}  // namespace Quorvel::Platform
