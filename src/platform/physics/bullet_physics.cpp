#include "platform/physics/bullet_physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/assert.h"

namespace Quorvel::Platform {
namespace {

// Bottom-up threshold of the broadphase rebuild: Bullet's default of 128 takes tens of
// milliseconds for a few thousand volumes, 16 gives trees that query as fast in a fraction.
constexpr int kRebuildBottomUpThreshold = 16;
// The tree of resting volumes is rebuilt when a batch joining it is at least this share of it
// (1 / kRebuildShare); smaller batches are kept in shape by Bullet's incremental passes.
constexpr int kRebuildShare = 4;
constexpr std::uint32_t kNone = UINT32_MAX;
// A moving volume's box in the broadphase reaches ahead of it by this share of its half size,
// so that it outgrows the box, and the resting volumes are searched for it again, every few
// steps rather than on every one. A runner walking at 5 units a second outgrows its box every
// third or fourth step; the few more pairs that the longer box holds cost less than the
// searches it saves.
constexpr btScalar kMovingBoxLead = 0.5f;

// Bullet's pools of contact manifolds and pair algorithms: only the runner's few volumes make
// pairs (static volumes never meet each other), so a few hundred are plenty. Bullet's default
// of 4096 each costs megabytes written at start; past the pool it takes memory as it goes.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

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

bool SamePlacement(const VolumePlacement& a, const VolumePlacement& b) {
  return a.shape == b.shape && a.scale == b.scale && a.position == b.position &&
         a.rotation == b.rotation;
}

struct BulletVolume final : PhysicsVolume {
  explicit BulletVolume(Collider& owner) : collider(owner) { object.setUserPointer(this); }

  Collider& collider;
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  ColliderShape builtShape;        // what `shape` was made from
  glm::vec3 builtScale{0.0f};      // and at which world scale
  VolumePlacement placed;          // as last placed
  std::uint64_t body = 0;          // VolumeRole::body
  int number = 0;                  // the broadphase number it was given when inserted
  std::uint32_t waiting = kNone;   // its place in the queue of static volumes yet to join
  std::uint32_t bodySlot = kNone;  // its place in the list of body volumes in the world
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

// Bullet's collision world, with a way in for a volume whose bounds are already worked out.
class CollisionWorld final : public btCollisionWorld {
 public:
  using btCollisionWorld::btCollisionWorld;

  // addCollisionObject with the given bounds instead of the shape's own.
  void AddWithBounds(btCollisionObject& object, const btVector3& min, const btVector3& max,
                     int group, int mask) {
    object.setWorldArrayIndex(m_collisionObjects.size());
    m_collisionObjects.push_back(&object);
    object.setBroadphaseHandle(getBroadphase()->createProxy(
        min, max, object.getCollisionShape()->getShapeType(), &object, group, mask, m_dispatcher1));
  }
};

// The bounds Bullet gives a volume when it is moved: the shape's, widened by the contact
// margin.
std::pair<btVector3, btVector3> MovedBounds(const btCollisionObject& object) {
  btVector3 min, max;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
  const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                         gContactBreakingThreshold);
  return {min - margin, max + margin};
}

// Bullet's broadphase keeps its stages as lists linked through the proxies.
void Unlink(btDbvtProxy& p, btDbvtProxy*& list) {
  if (p.links[0])
    p.links[0]->links[1] = p.links[1];
  else
    list = p.links[1];
  if (p.links[1]) p.links[1]->links[0] = p.links[0];
}
void Link(btDbvtProxy& p, btDbvtProxy*& list) {
  p.links[0] = nullptr;
  p.links[1] = list;
  if (list) list->links[0] = &p;
  list = &p;
}

// Adds the pairs that a body's volume makes with the volumes of a tree, as the broadphase does
// for a volume it is given.
struct PairsWithBody final : btDbvt::ICollide {
  PairsWithBody(btDbvtBroadphase& b, btDbvtProxy& p) : broadphase(b), body(p) {}
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btDbvtProxy*>(leaf->data);
    if (other == &body) return;
    broadphase.m_paircache->addOverlappingPair(other, &body);
    ++broadphase.m_newpairs;
  }
  btDbvtBroadphase& broadphase;
  btDbvtProxy& body;
};

// A sphere or a capsule as Bullet's convex test sees it: a core (a point, or a segment from a
// to b) with a radius around it. False for other shapes.
struct RoundCore {
  btVector3 a, b;
  btScalar radius;
};
bool CoreOf(const btCollisionObject& object, RoundCore& core) {
  const btCollisionShape& shape = *object.getCollisionShape();
  const btTransform& t = object.getWorldTransform();
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      core.a = core.b = t.getOrigin();
      core.radius = static_cast<const btSphereShape&>(shape).getRadius();
      return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const btVector3 half = t.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
      core.a = t.getOrigin() - half;
      core.b = t.getOrigin() + half;
      core.radius = capsule.getRadius();
      return true;
    }
    default:
      return false;
  }
}

// The distance between two segments (either may be a point), and the closest point on each.
btScalar SegmentDistance(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                         const btVector3& q2, btVector3& onFirst, btVector3& onSecond) {
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  constexpr btScalar kTiny = 1e-12f;
  btScalar s = 0, t = 0;
  if (a <= kTiny && e <= kTiny) {
    onFirst = p1;
    onSecond = p2;
    return r.length();
  }
  if (a <= kTiny) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kTiny) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2), denom = a * e - b * b;
      s = denom > kTiny ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  onFirst = p1 + d1 * s;
  onSecond = p2 + d2 * t;
  return (onFirst - onSecond).length();
}

// A pair of volumes touching, found without a manifold (NearCallback).
struct RoundContact {
  const btCollisionObject* a;
  const btCollisionObject* b;
  std::uint64_t key;  // the pair's broadphase numbers, as FindContacts orders contacts
  btScalar distance;
  btVector3 pointOnB, normalOnB;
};

// Bullet's dispatcher, with the contacts that the near test finds itself.
class Dispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  std::vector<RoundContact> roundContacts;
};

std::uint64_t PairKey(int uid0, int uid1) {
  const auto n0 = static_cast<std::uint32_t>(uid0), n1 = static_cast<std::uint32_t>(uid1);
  return (std::uint64_t{std::min(n0, n1)} << 32) | std::uint64_t{std::max(n0, n1)};
}

// Sphere and capsule pairs have one manifold each; the array is reserved when a world is made,
// so that asking allocates nothing in play.
btManifoldArray manifolds;

// Whether the pair's contact manifold, if it has one yet, holds points.
bool HasPoints(const btBroadphasePair& pair) {
  if (!pair.m_algorithm) return false;
  manifolds.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i)
    if (manifolds[i]->getNumContacts() > 0) return true;
  return false;
}

// Beyond Bullet's own contact threshold, kept clear of the convex test's rounding.
constexpr btScalar kClearGap = 0.05f;

bool IsTrigger(const btCollisionObject& object) {
  return object.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
}

// Bullet runs its convex test on every pair whose bounds overlap, most of them a runner and a
// pickup that are well apart. Sphere and capsule pairs are measured here first, from their
// cores:
// - With a trigger on either side, all that is asked of the pair is whether it touches, and
//   the closest points of the cores say it exactly: the contact is listed from them, and the
//   pair never takes Bullet's test and manifold, which cost several times the measuring.
// - Other pairs whose cores are further apart than contact could reach, and whose manifold
//   holds no points, would come out of Bullet's test with none: they are passed over.
// Every other pair goes through Bullet's own test.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  const auto& o0 = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto& o1 = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  RoundCore c0, c1;
  if (CoreOf(o0, c0) && CoreOf(o1, c1)) {
    // Bullet's threshold for a pair is the smaller of its shapes' motion discs times the
    // default threshold; a disc is at most twice the shape's radius plus half length.
    const btScalar reach0 = c0.radius + 0.5f * (c0.b - c0.a).length();
    const btScalar reach1 = c1.radius + 0.5f * (c1.b - c1.a).length();
    const btScalar threshold = gContactBreakingThreshold * 2 * std::min(reach0, reach1);
    btVector3 on0, on1;
    const btScalar between = SegmentDistance(c0.a, c0.b, c1.a, c1.b, on0, on1);
    const btScalar gap = between - c0.radius - c1.radius;
    // A pair that has already taken Bullet's test keeps to it, so that its manifold's points
    // are never left behind.
    if (!pair.m_algorithm && (IsTrigger(o0) || IsTrigger(o1))) {
      if (gap >= threshold || !dispatcher.needsCollision(&o0, &o1)) return;
      const btVector3 normal =
          between > SIMD_EPSILON ? (on0 - on1) / between : btVector3(0, 1, 0);  // b towards a
      static_cast<Dispatcher&>(dispatcher)
          .roundContacts.push_back({&o0, &o1,
                                    PairKey(pair.m_pProxy0->getUid(), pair.m_pProxy1->getUid()),
                                    gap, on1 + normal * c1.radius, normal});
      return;
    }
    if (gap > threshold + kClearGap && !HasPoints(pair)) return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

class BulletPhysics final : public PhysicsBackend {
 public:
  BulletPhysics() {
    world_.setForceUpdateAllAabbs(false);
    // Bullet re-optimises 1% of the static tree every step for a while after any volume
    // settles into it; with pooled volumes settling all the time that never stops. One pass
    // per step, and a rebuild after each level (OptimizeBroadphase), keep it balanced.
    broadphase_.m_fupdates = 0;
    broadphase_.setVelocityPrediction(kMovingBoxLead);
    broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&sameBodyFilter_);
    dispatcher_.setNearCallback(&NearCallback);
    manifolds.reserve(4);
    contacts_.reserve(256);
    dispatcher_.roundContacts.reserve(256);
    order_.reserve(256);
    bodies_.reserve(64);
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
    if (role.body) {
      world_.addCollisionObject(&b.object, btBroadphaseProxy::DefaultFilter,
                                btBroadphaseProxy::AllFilter);
      b.bodySlot = static_cast<std::uint32_t>(bodies_.size());
      bodies_.push_back(&b);
      return;
    }
    // A static volume waits to join with the others of its level (JoinWaiting), under the
    // number the broadphase would have given it now: pairs keep their order of sides, and a
    // level's objects made and then shaped or resized by setters join once, not each time.
    b.number = ++broadphase_.m_gid;
    b.waiting = static_cast<std::uint32_t>(waiting_.size());
    waiting_.push_back(&b);
  }

  void Remove(PhysicsVolume& volume) override {
    BulletVolume& b = Of(volume);
    if (b.waiting != kNone) {
      waiting_[b.waiting] = nullptr;
      b.waiting = kNone;
      return;
    }
    if (b.bodySlot != kNone) {
      BulletVolume* last = bodies_.back();
      bodies_[b.bodySlot] = last;
      last->bodySlot = b.bodySlot;
      bodies_.pop_back();
      b.bodySlot = kNone;
    }
    world_.removeCollisionObject(&b.object);
  }

  void Move(PhysicsVolume& volume, const VolumePlacement& placement) override {
    BulletVolume& b = Of(volume);
    // A static volume placed where it already is has nothing to update (a new object's first
    // step carries it over as moved); Bullet would take it out of its tree of resting volumes
    // and settle it back one by one.
    if (!b.body && SamePlacement(placement, b.placed)) return;
    Place(b, placement);
    if (b.waiting == kNone) world_.updateSingleAabb(&b.object);
  }

  void FindContacts() override {
    JoinWaiting(false);
    world_.computeOverlappingPairs();
    dispatcher_.roundContacts.clear();
    dispatcher_.dispatchAllCollisionPairs(broadphase_.getOverlappingPairCache(),
                                          world_.getDispatchInfo(), &dispatcher_);
    // One contact per manifold that has points, its closest one (the first of equals), and the
    // contacts the near test found itself. Listed by the numbers of the pair's volumes, so that
    // the order does not depend on how the broadphase's trees are shaped.
    order_.clear();
    const int count = dispatcher_.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      order_.emplace_back(PairKey(m->getBody0()->getBroadphaseHandle()->getUid(),
                                  m->getBody1()->getBroadphaseHandle()->getUid()),
                          i);
    }
    const std::vector<RoundContact>& round = dispatcher_.roundContacts;
    for (std::size_t j = 0; j < round.size(); ++j)
      order_.emplace_back(round[j].key, count + static_cast<int>(j));
    std::sort(order_.begin(), order_.end());
    contacts_.clear();
    for (const auto& entry : order_) {
      if (entry.second >= count) {
        const RoundContact& c = round[static_cast<std::size_t>(entry.second - count)];
        contacts_.push_back({&VolumeOf(c.a).collider, &VolumeOf(c.b).collider, c.distance,
                             ToGlm(c.pointOnB), ToGlm(c.normalOnB)});
        continue;
      }
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(entry.second);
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
    // Joining changes how the world is kept, not what is in it.
    const_cast<BulletPhysics*>(this)->JoinWaiting(false);
    const btVector3 start = ToBt(from), end = ToBt(to);
    SolidRayCallback callback(start, end);
    world_.rayTest(start, end, callback);
    if (!callback.hasHit()) return std::nullopt;
    return VolumeRayHit{&VolumeOf(callback.m_collisionObject).collider,
                        callback.m_closestHitFraction, ToGlm(callback.m_hitPointWorld),
                        ToGlm(callback.m_hitNormalWorld)};
  }

  void OptimizeBroadphase() override {
    JoinWaiting(true);
    broadphase_.m_sets[btDbvtBroadphase::DYNAMIC_SET].optimizeTopDown(kRebuildBottomUpThreshold);
  }

 private:
  static BulletVolume& Of(PhysicsVolume& volume) { return static_cast<BulletVolume&>(volume); }

  // Puts the waiting static volumes into the broadphase at once, straight into its tree of
  // resting volumes (where Bullet would move them two passes later, one by one), in an order
  // that keeps the tree shallow, and rebuilds that tree when the batch is a good part of it.
  // Then adds the pairs they make with the bodies' volumes: static volumes meet nothing else.
  void JoinWaiting(bool rebuild) {
    batch_.clear();
    for (BulletVolume* b : waiting_)
      if (b) {
        b->waiting = kNone;
        batch_.push_back(b);
      }
    waiting_.clear();
    btDbvt& resting = broadphase_.m_sets[btDbvtBroadphase::FIXED_SET];
    if (!batch_.empty()) {
      SpreadOrder();
      const int lastNumber = broadphase_.m_gid;
      const bool deferred = broadphase_.m_deferedcollide;
      broadphase_.m_deferedcollide = true;  // the pairs are found below, once
      for (const std::uint32_t i : spread_) {
        BulletVolume& b = *batch_[i];
        const auto [min, max] = MovedBounds(b.object);
        broadphase_.m_gid = b.number - 1;
        world_.AddWithBounds(b.object, min, max, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        Rest(*static_cast<btDbvtProxy*>(b.object.getBroadphaseHandle()));
      }
      broadphase_.m_deferedcollide = deferred;
      broadphase_.m_gid = lastNumber;
      rebuild =
          rebuild || batch_.size() * kRebuildShare >= static_cast<std::size_t>(resting.m_leaves);
    }
    if (rebuild) {
      resting.optimizeTopDown(kRebuildBottomUpThreshold);
      broadphase_.m_fixedleft = 0;  // nothing left for the incremental passes to do
    } else if (!batch_.empty()) {
      broadphase_.m_fixedleft = resting.m_leaves;  // as after Bullet's own settling
    }
    if (batch_.empty()) return;
    for (BulletVolume* body : bodies_) {
      auto& proxy = *static_cast<btDbvtProxy*>(body->object.getBroadphaseHandle());
      PairsWithBody pairs(broadphase_, proxy);
      resting.collideTV(resting.m_root, proxy.leaf->volume, pairs);
    }
    batch_.clear();
  }

  // Moves a volume just made from the broadphase's tree of moving volumes into its tree of
  // resting ones, as Bullet does with a volume that has not moved for two passes.
  void Rest(btDbvtProxy& p) {
    broadphase_.m_sets[btDbvtBroadphase::DYNAMIC_SET].remove(p.leaf);
    Unlink(p, broadphase_.m_stageRoots[p.stage]);
    p.leaf = broadphase_.m_sets[btDbvtBroadphase::FIXED_SET].insert(
        btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax), &p);
    p.stage = btDbvtBroadphase::STAGECOUNT;
    Link(p, broadphase_.m_stageRoots[btDbvtBroadphase::STAGECOUNT]);
  }

  // spread_: an order of batch_ in which inserting into a tree keeps it shallow, the middle
  // volume first, then the middles of either half and so on, each range halved across its
  // widest spread. Volumes laid along a line, inserted in that order, make a tree as deep as
  // they are many.
  void SpreadOrder() {
    const std::size_t n = batch_.size();
    centres_.clear();
    work_.clear();
    for (std::size_t i = 0; i < n; ++i) {
      centres_.push_back(batch_[i]->object.getWorldTransform().getOrigin());
      work_.push_back(static_cast<std::uint32_t>(i));
    }
    spread_.clear();
    ranges_.clear();
    ranges_.emplace_back(0, static_cast<std::uint32_t>(n));
    for (std::size_t next = 0; next < ranges_.size(); ++next) {
      const auto [lo, hi] = ranges_[next];
      btVector3 min = centres_[work_[lo]], max = min;
      for (std::uint32_t k = lo + 1; k < hi; ++k) {
        min.setMin(centres_[work_[k]]);
        max.setMax(centres_[work_[k]]);
      }
      const int axis = (max - min).maxAxis();
      const std::uint32_t mid = lo + (hi - lo) / 2;
      std::nth_element(
          work_.begin() + lo, work_.begin() + mid, work_.begin() + hi,
          [&](std::uint32_t a, std::uint32_t b) { return centres_[a][axis] < centres_[b][axis]; });
      spread_.push_back(work_[mid]);
      if (lo < mid) ranges_.emplace_back(lo, mid);
      if (mid + 1 < hi) ranges_.emplace_back(mid + 1, hi);
    }
  }

  // Shape, scale and pose.
  void Place(BulletVolume& b, const VolumePlacement& p) {
    b.placed = p;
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

  std::vector<VolumeContact> contacts_;
  std::vector<std::pair<std::uint64_t, int>> order_;  // FindContacts: manifolds by their pair
  std::vector<BulletVolume*> waiting_;  // static volumes yet to join, empty slots for removed
  std::vector<BulletVolume*> bodies_;   // volumes of bodies in the world
  // JoinWaiting's working space, kept between levels.
  std::vector<BulletVolume*> batch_;
  std::vector<btVector3> centres_;
  std::vector<std::uint32_t> work_, spread_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;

  // Declared last so that the world goes first.
  SameBodyFilter sameBodyFilter_;
  btDefaultCollisionConfiguration config_{PoolSizes()};
  Dispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  CollisionWorld world_{&dispatcher_, &broadphase_, &config_};
};

}  // namespace

std::unique_ptr<PhysicsBackend> MakeBulletPhysics() { return std::make_unique<BulletPhysics>(); }

}  // namespace Quorvel::Platform
