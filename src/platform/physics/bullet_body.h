#pragma once
// The Bullet side of a collider (internal to physics/).

#include <btBulletCollisionCommon.h>

#include <glm/glm.hpp>
#include <memory>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace Quorvel::Platform {

struct ColliderBody {
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  ColliderShape builtShape;      // what `shape` was made from
  glm::vec3 builtScale{0.0f};    // and at which world scale
  Ref<Rigidbody> body;           // the attached body, empty for a static collider
  std::uint32_t quietSteps = 0;  // steps without a move, for static colliders
};

}  // namespace Quorvel::Platform
