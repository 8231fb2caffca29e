#pragma once
// The physics back end on Bullet's collision world: a dynamic bounding volume tree, static
// volumes asleep until moved and joining it in batches, and Bullet's contact manifolds for the
// touching pairs.

#include <memory>

#include "platform/physics/physics_backend.h"

namespace Quorvel::Platform {

std::unique_ptr<PhysicsBackend> MakeBulletPhysics();

}  // namespace Quorvel::Platform
