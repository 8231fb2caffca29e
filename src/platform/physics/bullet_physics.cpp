#include "platform/physics/bullet_physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/log/assert.h"

namespace Quorvel::Platform {
namespace {

// Bottom-up threshold of the broadphase rebuild: Bullet's default of 128 takes tens of
// milliseconds for a few thousand volumes, 16 gives trees that query as fast in a fraction.
constexpr int kRebuildBottomUpThreshold = 16;

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
  switch (s.kind) {
    case ColliderShape::Kind::Box:
      return std::make_unique<btBoxShape>(ToBt(s.size * 0.5f));
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(s.radius);
    case ColliderShape::Kind::Capsule:
      return std::make_unique<btCapsuleShape>(s.radius, s.height - 2 * s.radius);
  }
  QUORVEL_ASSERT(false, "unknown collider shape " + std::to_string(static_cast<int>(s.kind)));
  return std::make_unique<btSphereShape>(s.radius);  // release: the default shape
}

// Bullet scales spheres uniformly and capsules by their radius across and length along y.
btVector3 ShapeScaling(ColliderShape::Kind kind, const glm::vec3& scale) {
  switch (kind) {
    case ColliderShape::Kind::Sphere: {
      const float m = std::max({scale.x, scale.y, scale.z});
      return {m, m, m};
    }
    case ColliderShape::Kind::Capsule: {
      const float across = std::max(scale.x, scale.z);
      return {across, scale.y, across};
    }
    case ColliderShape::Kind::Box:
      break;
  }
  return ToBt(scale);
}

struct BulletVolume final : PhysicsVolume {
  explicit BulletVolume(Collider& owner) : collider(owner) { object.setUserPointer(this); }

  Collider& collider;
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  ColliderShape builtShape;    // what `shape` was made from
  glm::vec3 builtScale{0.0f};  // and at which world scale
  std::uint64_t body = 0;      // VolumeRole::body
};

const BulletVolume& VolumeOf(const btCollisionObject* object) {
  return *static_cast<const BulletVolume*>(object->getUserPointer());
}

// Ray hits on solid volumes only.
struct SolidRayCallback final : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
};

// Volumes that share a body are one solid thing: they never touch each other.
struct SameBodyFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const std::uint64_t a = BodyOf(p0);
    return a == 0 || a != BodyOf(p1);
  }
  static std::uint64_t BodyOf(const btBroadphaseProxy* proxy) {
    return VolumeOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)).body;
  }
};

class BulletPhysics final : public PhysicsBackend {
 public:
  BulletPhysics() {
    world_.setForceUpdateAllAabbs(false);
    // Bullet re-optimises 1% of the static tree every step for a while after any volume
    // settles into it; with pooled volumes settling all the time that never stops. One pass
    // per step, and a rebuild after each level (OptimizeBroadphase), keep it balanced.
    broadphase_.m_fupdates = 0;
    broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&sameBodyFilter_);
    contacts_.reserve(256);
  }

  std::unique_ptr<PhysicsVolume> MakeVolume(Collider& collider) override {
    return std::make_unique<BulletVolume>(collider);
  }

  void Insert(PhysicsVolume& volume, const VolumePlacement& placement,
              const VolumeRole& role) override {
    BulletVolume& b = Of(volume);
    b.body = role.body;
    Place(b, placement);
    int flags =
        role.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (role.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.object.setCollisionFlags(flags);
    // Static volumes sleep: the world never revisits them unless they move.
    b.object.forceActivationState(role.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    const int group =
        role.body ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
    const int mask = role.body ? btBroadphaseProxy::AllFilter
                               : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    world_.addCollisionObject(&b.object, group, mask);
  }

  void Remove(PhysicsVolume& volume) override { world_.removeCollisionObject(&Of(volume).object); }

  void Move(PhysicsVolume& volume, const VolumePlacement& placement) override {
    BulletVolume& b = Of(volume);
    Place(b, placement);
    world_.updateSingleAabb(&b.object);
  }

  void FindContacts() override {
    world_.computeOverlappingPairs();
    dispatcher_.dispatchAllCollisionPairs(broadphase_.getOverlappingPairCache(),
                                          world_.getDispatchInfo(), &dispatcher_);
    if (rebuildIn_ >= 0 && rebuildIn_-- == 0) {
      broadphase_.m_sets[btDbvtBroadphase::DYNAMIC_SET].optimizeTopDown(kRebuildBottomUpThreshold);
      broadphase_.m_sets[btDbvtBroadphase::FIXED_SET].optimizeTopDown(kRebuildBottomUpThreshold);
      broadphase_.m_fixedleft = 0;  // nothing left for the incremental pass to do
    }
    // One contact per manifold that has points: its closest one, the first of equals.
    contacts_.clear();
    const int count = dispatcher_.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      int nearest = 0;
      for (int j = 1; j < m->getNumContacts(); ++j)
        if (m->getContactPoint(j).getDistance() < m->getContactPoint(nearest).getDistance())
          nearest = j;
      const btManifoldPoint& p = m->getContactPoint(nearest);
      contacts_.push_back({&VolumeOf(m->getBody0()).collider, &VolumeOf(m->getBody1()).collider,
                           p.getDistance(), ToGlm(p.getPositionWorldOnB()),
                           ToGlm(p.m_normalWorldOnB)});
    }
  }

  const std::vector<VolumeContact>& contacts() const override { return contacts_; }

  std::optional<VolumeRayHit> RayCast(const glm::vec3& from, const glm::vec3& to) const override {
    const btVector3 start = ToBt(from), end = ToBt(to);
    SolidRayCallback callback(start, end);
    world_.rayTest(start, end, callback);
    if (!callback.hasHit()) return std::nullopt;
    return VolumeRayHit{&VolumeOf(callback.m_collisionObject).collider,
                        callback.m_closestHitFraction, ToGlm(callback.m_hitPointWorld),
                        ToGlm(callback.m_hitNormalWorld)};
  }

  void OptimizeBroadphase() override {
    // New volumes enter the broadphase's moving set and settle into its static set over a few
    // passes; the rebuild waits for them.
    rebuildIn_ = btDbvtBroadphase::STAGECOUNT + 1;
  }

 private:
  static BulletVolume& Of(PhysicsVolume& volume) { return static_cast<BulletVolume&>(volume); }

  // Shape, scale and pose.
  void Place(BulletVolume& b, const VolumePlacement& p) {
    if (!b.shape || p.shape != b.builtShape) {
      b.shape = MakeShape(p.shape);
      b.builtShape = p.shape;
      b.builtScale = glm::vec3(0.0f);
      b.object.setCollisionShape(b.shape.get());
      if (b.object.getBroadphaseHandle())
        broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(b.object.getBroadphaseHandle(),
                                                                   &dispatcher_);
    }
    if (p.scale != b.builtScale) {
      b.shape->setLocalScaling(ShapeScaling(p.shape.kind, p.scale));
      b.builtScale = p.scale;
    }
    const glm::quat& r = p.rotation;
    b.object.setWorldTransform(btTransform(btQuaternion(r.x, r.y, r.z, r.w), ToBt(p.position)));
  }

  int rebuildIn_ = -1;  // steps until the broadphase is rebuilt; -1: none asked for
  std::vector<VolumeContact> contacts_;

  // Declared last so that the world goes first.
  SameBodyFilter sameBodyFilter_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_{&dispatcher_, &broadphase_, &config_};
};

}  // namespace

std::unique_ptr<PhysicsBackend> MakeBulletPhysics() { return std::make_unique<BulletPhysics>(); }

}  // namespace Quorvel::Platform
