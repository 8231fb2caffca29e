#pragma once
// What contact callbacks and ray casts report.

#include <glm/glm.hpp>

#include "platform/physics/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"

namespace Quorvel::Platform {

// Passed to OnCollisionEnter: the other side of the contact.
struct Collision {
  Ref<Collider> other;
  glm::vec3 point{0.0f};   // a contact point in world space
  glm::vec3 normal{0.0f};  // world space, pointing from the other collider towards this one
  glm::vec3 relativeVelocity{0.0f};  // this body's velocity minus the other's

  Collider& collider() const { return other.Require(); }
  GameObject& gameObject() const { return collider().gameObject(); }
  Transform& transform() const { return collider().transform(); }
};

struct RaycastHit {
  Ref<Collider> collider;
  float distance = 0;  // from the ray's origin, in world units
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};

  GameObject& gameObject() const { return collider.Require().gameObject(); }
  Transform& transform() const { return collider.Require().transform(); }
};

}  // namespace Quorvel::Platform
