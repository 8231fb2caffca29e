#pragma once
// The volume of a collider in its own space, before the object's scale.

#include <glm/glm.hpp>

namespace Quorvel::Platform {

struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Sphere;
  glm::vec3 size{1.0f};  // box: full edge lengths
  float radius = 0.5f;   // sphere, capsule
  float height = 2.0f;   // capsule: total height along local y, caps included
  friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

}  // namespace Quorvel::Platform
