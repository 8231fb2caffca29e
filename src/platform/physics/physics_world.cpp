#include "platform/physics/physics_world.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/app/system_registry.h"
#include "platform/log/assert.h"
#include "platform/log/log.h"
#include "platform/physics/bullet_body.h"

namespace Quorvel::Platform {
namespace {

// Closer than this counts as touching (contacts are kept a little beyond the surface).
constexpr btScalar kContactSlop = 1e-3f;
// Bottom-up threshold of the broadphase rebuild: Bullet's default of 128 takes tens of
// milliseconds for a few thousand volumes, 16 gives trees that query as fast in a fraction.
constexpr int kRebuildBottomUpThreshold = 16;
// A static collider that has not moved for this many steps rests: it is no longer checked
// every step (reading thousands of scattered transforms would cost more than the broadphase).
constexpr std::uint32_t kSettleSteps = 30;
// Resting colliders checked per step, in turn, so that a static volume moved by script long
// after it settled is still picked up (within resting / kSweepPerStep steps).
constexpr std::size_t kSweepPerStep = 128;

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

std::uint64_t Key(const Collider& c) {
  return (std::uint64_t{c.id().index} << 32) | c.id().generation;
}

struct PairKey {
  std::uint64_t a;
  std::uint64_t b;
  friend auto operator<=>(const PairKey&, const PairKey&) = default;
};

PairKey MakeKey(const Collider& x, const Collider& y) {
  const std::uint64_t kx = Key(x), ky = Key(y);
  return kx < ky ? PairKey{kx, ky} : PairKey{ky, kx};
}

Collider& ColliderOf(const btCollisionObject* object) {
  return *static_cast<Collider*>(object->getUserPointer());
}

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

// Ray hits on solid colliders only.
struct SolidRayCallback final : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
};

bool Live(const Collider* c) { return c && c->isActiveAndEnabled(); }

template <class Fn>
void SendToComponents(GameObject& object, const char* step, Fn&& fn) {
  // By index: a callback may add components.
  for (std::size_t i = 0; i < object.components().size(); ++i) {
    Component& c = *object.components()[i];
    try {
      fn(c);
    } catch (const std::exception& e) {
      Log::Error(
          fmt::format("{} of {} on '{}' failed: {}", step, c.TypeName(), object.name(), e.what()));
    }
  }
}

}  // namespace

struct PhysicsWorld::Impl {
  struct Entry {
    Collider* collider;
    Transform* transform;  // the collider's, kept here so the scan reads one dense array
  };
  struct Contact {
    PairKey key;
    Collider* a;  // body 0 of the manifold
    Collider* b;
    glm::vec3 point;
    glm::vec3 normalOnB;  // from b towards a
  };
  struct Event {
    Ref<Collider> a;
    Ref<Collider> b;
    glm::vec3 point;
    glm::vec3 normalOnB;
  };

  // Colliders that share a body are one solid thing: they never touch each other.
  struct SameBodyFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      const Rigidbody* a = BodyOf(p0);
      return !a || a != BodyOf(p1);
    }
    static const Rigidbody* BodyOf(const btBroadphaseProxy* proxy) {
      return ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject))
          .body_->body.get();
    }
  };

  explicit Impl(Engine& e) : engine(e) {
    world.setForceUpdateAllAabbs(false);
    // Bullet re-optimises 1% of the static tree every step for a while after any volume
    // settles into it; with pooled volumes settling all the time that never stops. One pass
    // per step, and a rebuild after each level (OptimizeBroadphase), keep it balanced.
    broadphase.m_fupdates = 0;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&sameBodyFilter);
    entries.reserve(1024);
    moved.reserve(256);
  }

  ~Impl() {
    for (const Entry& e : entries) {
      Collider* c = e.collider;
      world.removeCollisionObject(&c->body_->object);
      c->world_ = nullptr;
      c->slot_ = UINT32_MAX;
    }
    for (Rigidbody* b : bodies) {
      b->world_ = nullptr;
      b->slot_ = UINT32_MAX;
    }
  }

  Rigidbody* BodyOf(Collider& c) const {
    Rigidbody* body = c.gameObject().GetComponentInParent<Rigidbody>();
    return body && body->world_ ? body : nullptr;
  }

  static bool IsFalling(const ColliderBody& b) {
    const Rigidbody* body = b.body.get();
    return body && !body->isKinematic;
  }

  // Shape, scale and pose from the collider and its transform.
  void Sync(Collider& c) {
    ColliderBody& b = *c.body_;
    Transform& t = c.transform();
    const ColliderShape shape = c.shape();
    if (!b.shape || shape != b.builtShape) {
      b.shape = MakeShape(shape);
      b.builtShape = shape;
      b.builtScale = glm::vec3(0.0f);
      b.object.setCollisionShape(b.shape.get());
      if (b.object.getBroadphaseHandle())
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.object.getBroadphaseHandle(),
                                                                  &dispatcher);
    }
    const glm::vec3 scale = glm::abs(t.lossyScale());
    if (scale != b.builtScale) {
      b.shape->setLocalScaling(ShapeScaling(shape.kind, scale));
      b.builtScale = scale;
    }
    const glm::quat r = t.rotation();
    b.object.setWorldTransform(
        btTransform(btQuaternion(r.x, r.y, r.z, r.w), ToBt(t.TransformPoint(c.center()))));
  }

  void Insert(Collider& c) {
    ColliderBody& b = *c.body_;
    b.body = BodyOf(c);
    Sync(c);
    int flags =
        b.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.object.setCollisionFlags(flags);
    // Static volumes sleep: the world never revisits them unless they move.
    b.object.forceActivationState(b.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    const int group = b.body ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
    const int mask = b.body ? btBroadphaseProxy::AllFilter
                            : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    world.addCollisionObject(&b.object, group, mask);
  }

  void MoveBy(Rigidbody& body, const glm::vec3& offset, const glm::vec3& normal) {
    body.transform().SetPosition(body.transform().position() + offset);
    const float into = glm::dot(body.velocity, normal);
    if (into < 0) body.velocity -= normal * into;
  }

  void Integrate(float dt) {
    for (Rigidbody* body : bodies) {
      if (body->isKinematic) continue;
      if (body->useGravity) body->velocity += gravity * dt;
      if (body->velocity != glm::vec3(0.0f))
        body->transform().SetPosition(body->transform().position() + body->velocity * dt);
    }
  }

  // Registry of colliders: entries[0, watched) are checked every step, the rest rest.
  void Place(std::size_t i, Entry e) {
    entries[i] = e;
    e.collider->slot_ = static_cast<std::uint32_t>(i);
  }
  void SwapEntries(std::size_t i, std::size_t j) {
    const Entry a = entries[i], b = entries[j];
    Place(i, b);
    Place(j, a);
  }
  void Watch(Collider& c) {
    c.body_->quietSteps = 0;
    if (c.slot_ < watched) return;
    SwapEntries(c.slot_, watched);
    ++watched;
  }
  // Colliders sharing a transform are watched together: the first to sync clears the flag.
  void WatchWithSiblings(Collider& c) {
    Watch(c);
    for (const auto& component : c.gameObject().components())
      if (auto* other = dynamic_cast<Collider*>(component.get()); other && other->world_)
        Watch(*other);
  }
  void Append(Collider& c) {
    entries.push_back({&c, &c.transform()});
    c.slot_ = static_cast<std::uint32_t>(entries.size() - 1);
    WatchWithSiblings(c);
  }
  void Erase(Collider& c) {
    std::size_t slot = c.slot_;
    if (slot < watched) {
      --watched;
      SwapEntries(slot, watched);
      slot = watched;
    }
    SwapEntries(slot, entries.size() - 1);
    entries.pop_back();
  }

  void SyncOne(const Entry& e) {
    Sync(*e.collider);
    world.updateSingleAabb(&e.collider->body_->object);
    moved.push_back(e.transform);
  }

  void SyncMoved() {
    moved.clear();
    for (std::size_t i = 0; i < watched;) {
      const Entry e = entries[i];
      ColliderBody& b = *e.collider->body_;
      if (e.transform->hasChanged) {
        SyncOne(e);
        b.quietSteps = 0;
      } else if (!b.body && ++b.quietSteps >= kSettleSteps) {
        --watched;
        SwapEntries(i, watched);  // the entry moved to i is looked at next
        continue;
      }
      ++i;
    }
    const std::size_t resting = entries.size() - watched;
    for (std::size_t k = 0; k < std::min(kSweepPerStep, resting); ++k) {
      if (sweep >= entries.size() - watched) sweep = 0;
      const Entry e = entries[watched + sweep];
      if (!e.transform->hasChanged) {
        ++sweep;
        continue;
      }
      SyncOne(e);
      WatchWithSiblings(*e.collider);
    }
    // Cleared afterwards: one transform may carry several colliders.
    for (Transform* t : moved) t->hasChanged = false;
  }

  void Detect() {
    world.computeOverlappingPairs();
    dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(),
                                         world.getDispatchInfo(), &dispatcher);
    if (rebuildIn >= 0 && rebuildIn-- == 0) {
      broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].optimizeTopDown(kRebuildBottomUpThreshold);
      broadphase.m_sets[btDbvtBroadphase::FIXED_SET].optimizeTopDown(kRebuildBottomUpThreshold);
      broadphase.m_fixedleft = 0;  // nothing left for the incremental pass to do
    }
  }

  // Pushes falling bodies out of solid colliders and stops their motion into them.
  void Resolve() {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      Collider& ca = ColliderOf(m->getBody0());
      Collider& cb = ColliderOf(m->getBody1());
      if (ca.isTrigger() || cb.isTrigger()) continue;
      const bool fallA = IsFalling(*ca.body_), fallB = IsFalling(*cb.body_);
      if (!fallA && !fallB) continue;
      int deepest = 0;
      for (int j = 1; j < m->getNumContacts(); ++j)
        if (m->getContactPoint(j).getDistance() < m->getContactPoint(deepest).getDistance())
          deepest = j;
      const btManifoldPoint& p = m->getContactPoint(deepest);
      if (p.getDistance() >= 0) continue;
      const glm::vec3 n = ToGlm(p.m_normalWorldOnB);  // from b towards a
      const float depth = -p.getDistance() * (fallA && fallB ? 0.5f : 1.0f);
      if (fallA) MoveBy(*ca.body_->body, n * depth, n);
      if (fallB) MoveBy(*cb.body_->body, -n * depth, -n);
    }
  }

  void CollectEnters() {
    current.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int nearest = -1;
      for (int j = 0; j < m->getNumContacts(); ++j)
        if (nearest < 0 ||
            m->getContactPoint(j).getDistance() < m->getContactPoint(nearest).getDistance())
          nearest = j;
      if (nearest < 0 || m->getContactPoint(nearest).getDistance() >= kContactSlop) continue;
      Collider& ca = ColliderOf(m->getBody0());
      Collider& cb = ColliderOf(m->getBody1());
      if (!ca.body_->body && !cb.body_->body) continue;  // static pairs raise nothing
      const btManifoldPoint& p = m->getContactPoint(nearest);
      current.push_back(
          {MakeKey(ca, cb), &ca, &cb, ToGlm(p.getPositionWorldOnB()), ToGlm(p.m_normalWorldOnB)});
    }
    std::sort(current.begin(), current.end(),
              [](const Contact& x, const Contact& y) { return x.key < y.key; });
    events.clear();
    auto before = previous.begin();
    for (const Contact& c : current) {
      while (before != previous.end() && *before < c.key) ++before;
      if (before != previous.end() && *before == c.key) continue;
      events.push_back({c.a, c.b, c.point, c.normalOnB});
    }
    previous.clear();
    for (const Contact& c : current) previous.push_back(c.key);
  }

  void SendEvents() {
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Event e = events[i];
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      // An earlier event of this step may have parked or switched off either side (a coin
      // touched by two of the runner's colliders at once counts once); both sides of an event
      // that goes out hear of it.
      if (!Live(a) || !Live(b)) continue;
      if (a->isTrigger() || b->isTrigger()) {
        SendToComponents(a->gameObject(), "OnTriggerEnter", [&](Component& c) {
          if (Collider* other = e.b.get()) c.OnTriggerEnter(*other);
        });
        SendToComponents(b->gameObject(), "OnTriggerEnter", [&](Component& c) {
          if (Collider* other = e.a.get()) c.OnTriggerEnter(*other);
        });
        continue;
      }
      const glm::vec3 va = a->body_->body ? a->body_->body->velocity : glm::vec3(0.0f);
      const glm::vec3 vb = b->body_->body ? b->body_->body->velocity : glm::vec3(0.0f);
      const Collision forA{e.b, e.point, e.normalOnB, va - vb};
      const Collision forB{e.a, e.point, -e.normalOnB, vb - va};
      SendToComponents(a->gameObject(), "OnCollisionEnter", [&](Component& c) {
        if (forA.other) c.OnCollisionEnter(forA);
      });
      if (Collider* live = e.b.get())
        SendToComponents(live->gameObject(), "OnCollisionEnter", [&](Component& c) {
          if (forB.other) c.OnCollisionEnter(forB);
        });
    }
    events.clear();
  }

  void ForgetPairsOf(const Collider& c) {
    const std::uint64_t k = Key(c);
    std::erase_if(previous, [k](const PairKey& p) { return p.a == k || p.b == k; });
  }

  Engine& engine;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  int rebuildIn = -1;  // steps until the broadphase is rebuilt; -1: none asked for

  std::vector<Entry> entries;
  std::size_t watched = 0;
  std::size_t sweep = 0;  // next resting entry to look at
  std::vector<Rigidbody*> bodies;
  std::vector<Transform*> moved;
  std::vector<PairKey> previous;  // sorted: pairs touching at the end of the last step
  std::vector<Contact> current;
  std::vector<Event> events;

  // Declared last so that the world goes first.
  SameBodyFilter sameBodyFilter;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
};

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(FramePhase) {
  const float dt = impl_->engine.clock().deltaTime();
  if (dt <= 0) return;
  impl_->Integrate(dt);
  impl_->SyncMoved();
  impl_->Detect();
  impl_->Resolve();
  impl_->CollectEnters();
  impl_->SendEvents();
}

const glm::vec3& PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::SetGravity(const glm::vec3& gravity) { impl_->gravity = gravity; }

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance) const {
  const float length = glm::length(direction);
  if (!(length > 1e-12f))
    throw std::invalid_argument("PhysicsWorld::Raycast: the direction is zero");
  const float reach = std::isinf(maxDistance) ? kUnlimitedRayLength : maxDistance;
  if (!(reach > 0)) return std::nullopt;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + direction / length * reach);
  SolidRayCallback callback(from, to);
  impl_->world.rayTest(from, to, callback);
  if (!callback.hasHit()) return std::nullopt;
  RaycastHit hit;
  hit.collider = Ref<Collider>(ColliderOf(callback.m_collisionObject));
  hit.distance = callback.m_closestHitFraction * reach;
  hit.point = ToGlm(callback.m_hitPointWorld);
  hit.normal = ToGlm(callback.m_hitNormalWorld);
  return hit;
}

void PhysicsWorld::OptimizeBroadphase() {
  // New volumes enter the broadphase's moving set and settle into its static set over a few
  // passes; the rebuild waits for them.
  impl_->rebuildIn = btDbvtBroadphase::STAGECOUNT + 1;
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->entries.size(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

void PhysicsWorld::Add(Collider& c) {
  if (c.world_) return;
  if (!c.body_) c.body_ = std::make_unique<ColliderBody>();  // kept for the next enabling
  c.body_->object.setUserPointer(&c);
  impl_->Insert(c);
  c.world_ = this;
  impl_->Append(c);
}

void PhysicsWorld::Remove(Collider& c) {
  if (c.world_ != this) return;
  impl_->world.removeCollisionObject(&c.body_->object);
  c.body_->body = nullptr;
  impl_->Erase(c);
  c.world_ = nullptr;
  c.slot_ = UINT32_MAX;
  // Re-enabled while still overlapping is a new overlap.
  impl_->ForgetPairsOf(c);
}

void PhysicsWorld::Refresh(Collider& c) {
  if (c.world_ != this) return;
  impl_->world.removeCollisionObject(&c.body_->object);
  impl_->Insert(c);
  impl_->WatchWithSiblings(c);
}

void PhysicsWorld::Reattach(Collider& c) {
  if (c.world_ != this || impl_->BodyOf(c) == c.body_->body.get()) return;
  Refresh(c);
}

void PhysicsWorld::Add(Rigidbody& body) {
  if (body.world_) return;
  body.world_ = this;
  body.slot_ = static_cast<std::uint32_t>(impl_->bodies.size());
  impl_->bodies.push_back(&body);
  for (Collider* c : body.gameObject().GetComponentsInChildren<Collider>(true)) Refresh(*c);
}

void PhysicsWorld::Remove(Rigidbody& body) {
  if (body.world_ != this) return;
  const std::uint32_t slot = body.slot_;
  Rigidbody* last = impl_->bodies.back();
  impl_->bodies[slot] = last;
  last->slot_ = slot;
  impl_->bodies.pop_back();
  body.world_ = nullptr;
  body.slot_ = UINT32_MAX;
  for (Collider* c : body.gameObject().GetComponentsInChildren<Collider>(true)) Refresh(*c);
}

QUORVEL_ENGINE_SYSTEM(PhysicsWorld, 200, FramePhase::Physics);

}  // namespace Quorvel::Platform
