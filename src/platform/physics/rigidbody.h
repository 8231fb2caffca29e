#pragma once
// Rigidbody: makes its object's colliders take part in contacts with every other collider
// and, unless kinematic, moves the object under gravity and its velocity. A falling body
// stops on solid colliders. Bodies do not turn: the world only moves them.
//
// A kinematic body is moved by script alone (its transform set directly); the world carries
// each move into the physics world before its step, so even a fast body registers the
// overlaps of the frame it arrives in.

#include <glm/glm.hpp>

#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class PhysicsWorld;

class Rigidbody final : public Component {
  QUORVEL_COMPONENT(Rigidbody)

 public:
  ~Rigidbody() override;

  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  // World units per second; the world integrates it for non-kinematic bodies.
  glm::vec3 velocity{0.0f};

  void Fields(FieldVisitor& v) override {
    v("mass", mass);
    v("isKinematic", isKinematic);
    v("useGravity", useGravity);
    v("velocity", velocity);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;  // set while registered; the world outlives the scene
  std::uint32_t slot_ = UINT32_MAX;
};

}  // namespace Quorvel::Platform
