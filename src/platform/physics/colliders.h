/*
 * Describes three volumes by their dimensions, leaving registration to the base class. Setters
 * report a change through ShapeChanged, while Fields hands the members straight to the visitor and
 * relies on OnFieldsLoaded for the refresh. Stored values may be negative; shape() drops the sign.
 */
#pragma once
// The collider shapes: box, sphere and capsule (upright along the object's y axis).

#include "platform/physics/collider.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class BoxCollider final : public Collider {
  QUORVEL_COMPONENT(BoxCollider)

 public:
  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& size);
  ColliderShape shape() const override;
  void Fields(FieldVisitor& v) override {
    // Without the base call, center and isTrigger would not be visited.
    Collider::Fields(v);
    v("size", size_);
  }

 private:
  glm::vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
  QUORVEL_COMPONENT(SphereCollider)

 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);
  ColliderShape shape() const override;
  void Fields(FieldVisitor& v) override {
    Collider::Fields(v);
    v("radius", radius_);
  }

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
  QUORVEL_COMPONENT(CapsuleCollider)

 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);
  // Total height, caps included; never less than the diameter.
  float height() const { return height_; }
  void SetHeight(float height);
  ColliderShape shape() const override;
  void Fields(FieldVisitor& v) override {
    Collider::Fields(v);
    v("radius", radius_);
    v("height", height_);
  }

 private:
  float radius_ = 0.5f;
  // With the default radius the caps take 1.0 of this, leaving a straight part 1.0 long.
  float height_ = 2.0f;
};

}  // namespace Quorvel::Platform
