#pragma once
// Collider: a collision volume on a scene object. It follows the object's world transform,
// scale included, and is in the physics world exactly while it is active and enabled, so a
// pooled object that is parked leaves the world and one that is taken out joins it again.
//
// It belongs to the Rigidbody on its object or nearest ancestor, and is moved over to another
// (or to none) when it or an ancestor is re-parented.
//
// A trigger volume reports overlaps (OnTriggerEnter) and never blocks; a solid one reports
// collisions (OnCollisionEnter) and stops falling rigid bodies. A pair of colliders raises
// events only when at least one side belongs to a Rigidbody, so static volumes never
// trigger each other.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "platform/physics/collider_shape.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace Quorvel::Platform {

class PhysicsVolume;
class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // Offset of the volume from the object's origin, in the object's space.
  const glm::vec3& center() const { return center_; }
  void SetCenter(const glm::vec3& center);

  // The Rigidbody on this object or an ancestor, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;

  // The volume this collider describes, in its own space.
  virtual ColliderShape shape() const = 0;

  void Fields(FieldVisitor& v) override {
    v("center", center_);
    v("isTrigger", isTrigger_);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFieldsLoaded() override { ShapeChanged(); }
  void OnTransformAncestryChanged() override;
  // Subclasses call this when a dimension changes.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;

  glm::vec3 center_{0.0f};
  bool isTrigger_ = false;

  // Set by the world while this collider is in it; the world outlives the scene.
  PhysicsWorld* world_ = nullptr;
  std::uint32_t slot_ = UINT32_MAX;
  std::unique_ptr<PhysicsVolume>
      volume_;                    // made by the world's back end, kept for the next enabling
  Ref<Rigidbody> worldBody_;      // the body the world joined it to, empty: static
  std::uint32_t quietSteps_ = 0;  // steps without a move, for static colliders
};

}  // namespace Quorvel::Platform
