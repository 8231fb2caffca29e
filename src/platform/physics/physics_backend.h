#pragma once
// PhysicsBackend: the collision world under PhysicsWorld. It keeps the volumes of the
// colliders where PhysicsWorld puts them, finds which of them touch and casts rays; it
// moves nothing and calls no component. Everything the scene sees (which colliders moved,
// rigid bodies falling and stopping, which contacts are new, the enter callbacks) is
// PhysicsWorld's, the same on any back end. Bullet is the one back end (bullet_physics.h);
// its types stay inside it.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/collider_shape.h"

namespace Quorvel::Platform {

class Collider;

// A collider's volume in a back end: made by that back end, kept by the collider between its
// enablings (a pooled object taken out again keeps its built shape).
class PhysicsVolume {
 public:
  virtual ~PhysicsVolume() = default;
};

// Where a volume is, in world space.
struct VolumePlacement {
  ColliderShape shape;
  glm::vec3 scale{1.0f};     // the collider's world scale, each axis positive
  glm::vec3 position{0.0f};  // the volume's centre
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// How a volume takes part.
struct VolumeRole {
  bool trigger = false;  // overlaps are reported, nothing is blocked
  // A value that names the rigid body the volume belongs to, 0 for a static volume. Volumes of
  // one body never touch each other, and neither do static ones. A moving volume is kept
  // awake; a static one sleeps until it is moved.
  std::uint64_t body = 0;
};

// Two volumes touching, or within the back end's margin, at their closest point.
struct VolumeContact {
  Collider* a = nullptr;
  Collider* b = nullptr;
  float distance = 0;                     // negative: overlapping this deep
  glm::vec3 pointOnB{0.0f};               // world space
  glm::vec3 normalOnB{0.0f, 1.0f, 0.0f};  // from b towards a
};

struct VolumeRayHit {
  Collider* collider = nullptr;
  float fraction = 0;  // along the ray: 0 at its start, 1 at its end
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
};

class PhysicsBackend {
 public:
  virtual ~PhysicsBackend() = default;

  virtual std::unique_ptr<PhysicsVolume> MakeVolume(Collider& collider) = 0;
  // Puts a volume made by this back end into the world, placed; Remove takes it out again.
  virtual void Insert(PhysicsVolume& volume, const VolumePlacement& placement,
                      const VolumeRole& role) = 0;
  virtual void Remove(PhysicsVolume& volume) = 0;
  // Moves, turns, rescales or reshapes a volume that is in the world.
  virtual void Move(PhysicsVolume& volume, const VolumePlacement& placement) = 0;

  // Finds the pairs that touch as the volumes are placed now. contacts() lists them until the
  // next call, each pair once, in the order their volumes were last inserted (by the earlier
  // side of each pair, then the later), never by how the search structure is arranged.
  virtual void FindContacts() = 0;
  virtual const std::vector<VolumeContact>& contacts() const = 0;

  // The nearest solid (not trigger) volume on the segment from `from` to `to`, as placed when
  // last inserted or moved.
  virtual std::optional<VolumeRayHit> RayCast(const glm::vec3& from, const glm::vec3& to) const = 0;

  // Called once a level is built: what was inserted joins the search structure now, which is
  // rebalanced, so that the steps after it have nothing of the build left to do.
  virtual void OptimizeBroadphase() = 0;
};

}  // namespace Quorvel::Platform
