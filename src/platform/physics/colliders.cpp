/*
 * Stores dimensions as given and has the world re-insert the volume after each change; shape()
 * turns them into non-negative sizes when asked.
 */
#include "platform/physics/colliders.h"

#include <algorithm>

namespace Quorvel::Platform {

void BoxCollider::SetSize(const glm::vec3& size) {
  size_ = size;
  ShapeChanged();
}
ColliderShape BoxCollider::shape() const {
  return {.kind = ColliderShape::Kind::Box, .size = glm::abs(size_)};
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}
ColliderShape SphereCollider::shape() const {
  return {.kind = ColliderShape::Kind::Sphere, .radius = std::abs(radius_)};
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}
ColliderShape CapsuleCollider::shape() const {
  const float r = std::abs(radius_);
  // Height is raised to the diameter if less, so both caps fit: radius 0.5 with height 0.6 gives
  // 1.0.
  return {.kind = ColliderShape::Kind::Capsule,
          .radius = r,
          .height = std::max(std::abs(height_), 2 * r)};
}

}  // namespace Quorvel::Platform
