/*
 * Keeps a body registered with the running engine's physics world while it is enabled, and
 * unregisters it on disable or destruction if it is still registered.
 */
#include "platform/physics/rigidbody.h"

#include "platform/kernel/engine.h"
#include "platform/physics/physics_world.h"

namespace Quorvel::Platform {

Rigidbody::~Rigidbody() {
  if (world_) world_->Remove(*this);
}

void Rigidbody::OnEnable() {
  if (Engine* engine = Engine::CurrentOrNull())
    if (PhysicsWorld* world = engine->Find<PhysicsWorld>()) world->Add(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->Remove(*this);
}

}  // namespace Quorvel::Platform
