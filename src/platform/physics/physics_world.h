#pragma once
// PhysicsWorld: the engine's collision world, on the physics back end the engine was given
// (physics_backend.h; Bullet). Each frame (FramePhase::Physics, by scaled time; a time scale
// of 0 freezes it) it
//   1. moves non-kinematic rigid bodies by gravity and velocity,
//   2. carries every moved collider (Transform::hasChanged) into the collision world,
//   3. has the back end find overlaps and contacts, pushes falling bodies out of solid
//      colliders,
//   4. sends OnTriggerEnter / OnCollisionEnter to every component of both objects of each
//      pair that started touching this frame.
//
// The broadphase is kept cheap for levels with thousands of static volumes: static colliders
// sleep and are never revisited unless they move, only moved colliders get new bounds, new
// static ones join the broadphase in batches (a collider made and then resized joins once),
// and OptimizeBroadphase() rebalances the tree once a level is built.

#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <optional>

#include "platform/kernel/engine.h"
#include "platform/physics/collision.h"

namespace Quorvel::Platform {

class Collider;
class PhysicsBackend;
class Rigidbody;

class PhysicsWorld final : public EngineSystem {
 public:
  // Ray length used for an unlimited ray cast, in world units.
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();
  static constexpr float kUnlimitedRayLength = 10000.0f;

  // Takes the physics back end of `backends` (throws std::logic_error when there is none).
  PhysicsWorld(Engine& engine, EngineBackends& backends);
  ~PhysicsWorld() override;
  void Step(FramePhase phase) override;

  // Only moves non-kinematic rigid bodies with useGravity set. Default (0, -9.81, 0).
  const glm::vec3& gravity() const;
  void SetGravity(const glm::vec3& gravity);

  // The nearest solid collider along the ray within maxDistance (kUnlimited: any distance up
  // to kUnlimitedRayLength). Trigger volumes are ignored. Sees colliders as of the last step
  // or their enabling. Throws std::invalid_argument for a zero direction.
  std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float maxDistance = kUnlimited) const;

  // Call once after a level is built: the new static volumes join the broadphase in one
  // batch and its tree is rebalanced now, not in the steps that follow.
  void OptimizeBroadphase();

  // Makes the volumes of every collider under `root`, switched off ones included, that has
  // none yet, so that switching them on later in play only inserts them. A volume joins the
  // world only when its collider is switched on, as before.
  void MakeVolumes(GameObject& root);

  std::size_t colliderCount() const;
  std::size_t bodyCount() const;

  PhysicsBackend& backend();

  // Used by Collider and Rigidbody from their enable and disable steps.
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Refresh(Collider& collider);
  // After a re-parenting: joins the collider to the body now above it, if that changed.
  void Reattach(Collider& collider);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Quorvel::Platform
