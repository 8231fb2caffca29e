#include "platform/physics/physics_world.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/backends/engine_backends.h"
#include "platform/kernel/system_registry.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_backend.h"
#include "platform/physics/rigidbody.h"

namespace Quorvel::Platform {
namespace {

// Closer than this counts as touching (contacts are kept a little beyond the surface).
constexpr float kContactSlop = 1e-3f;
// A static collider that has not moved for this many steps rests: it is no longer checked
// every step (reading thousands of scattered transforms would cost more than the broadphase).
constexpr std::uint32_t kSettleSteps = 30;
// Resting colliders checked per step, in turn, so that a static volume moved by script long
// after it settled is still picked up (within resting / kSweepPerStep steps).
constexpr std::size_t kSweepPerStep = 128;

std::uint64_t Key(const Object& c) {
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

  Impl(Engine& e, std::unique_ptr<PhysicsBackend> b) : engine(e), backend(std::move(b)) {
    entries.reserve(1024);
    moved.reserve(256);
    previous.reserve(256);
    current.reserve(256);
    events.reserve(256);
  }

  ~Impl() {
    for (std::size_t i = watched; i < entries.size(); ++i)
      entries[i].transform->RemoveRestingCollider();
    for (const Entry& e : entries) {
      Collider* c = e.collider;
      backend->Remove(*c->volume_);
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

  static bool IsFalling(const Collider& c) {
    const Rigidbody* body = c.worldBody_.get();
    return body && !body->isKinematic;
  }

  // Shape, scale and pose from the collider and its transform.
  static VolumePlacement PlacementOf(Collider& c) {
    Transform& t = c.transform();
    return {.shape = c.shape(),
            .scale = glm::abs(t.lossyScale()),
            .position = t.TransformPoint(c.center()),
            .rotation = t.rotation()};
  }

  void Insert(Collider& c) {
    Rigidbody* body = BodyOf(c);
    c.worldBody_ = body;
    const VolumeRole role{.trigger = c.isTrigger(), .body = body ? Key(*body) : 0};
    backend->Insert(*c.volume_, PlacementOf(c), role);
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

  // Registry of colliders: entries[0, watched) are checked every step, the rest rest (and
  // are counted on their transforms, which then report their moves).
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
    c.quietSteps_ = 0;
    if (c.slot_ < watched) return;
    entries[c.slot_].transform->RemoveRestingCollider();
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
  // A resting collider found moved: it and the others on its object are carried over now (the
  // flag they share is cleared at the end of this step) and watched again.
  void WakeWithSiblings(Collider& c) {
    SyncOne(entries[c.slot_]);
    Watch(c);
    for (const auto& component : c.gameObject().components()) {
      auto* other = dynamic_cast<Collider*>(component.get());
      if (!other || !other->world_ || other == &c) continue;
      if (other->slot_ >= watched) SyncOne(entries[other->slot_]);
      Watch(*other);
    }
  }
  void Append(Collider& c) {
    entries.push_back({&c, &c.transform()});
    c.slot_ = static_cast<std::uint32_t>(entries.size() - 1);
    c.transform().AddRestingCollider();  // past `watched` until Watch takes it in
    WatchWithSiblings(c);
  }
  void Erase(Collider& c) {
    std::size_t slot = c.slot_;
    if (slot >= watched) entries[slot].transform->RemoveRestingCollider();
    if (slot < watched) {
      --watched;
      SwapEntries(slot, watched);
      slot = watched;
    }
    SwapEntries(slot, entries.size() - 1);
    entries.pop_back();
  }

  void SyncOne(const Entry& e) {
    backend->Move(*e.collider->volume_, PlacementOf(*e.collider));
    moved.push_back(e.transform);
  }

  void SyncMoved() {
    moved.clear();
    for (std::size_t i = 0; i < watched;) {
      const Entry e = entries[i];
      Collider& c = *e.collider;
      if (e.transform->hasChanged) {
        SyncOne(e);
        c.quietSteps_ = 0;
      } else if (!c.worldBody_ && ++c.quietSteps_ >= kSettleSteps) {
        --watched;
        SwapEntries(i, watched);  // the entry moved to i is looked at next
        e.transform->AddRestingCollider();
        continue;
      }
      ++i;
    }
    // Unless a transform with resting colliders moved since every resting one was last seen
    // unmoved, the looks would find nothing: the sweep only moves on.
    const bool restingMoved = Transform::restingMoves() != seenRestingMoves;
    const std::size_t looks = std::min(kSweepPerStep, entries.size() - watched);
    for (std::size_t k = 0; k < looks;) {
      const std::size_t resting = entries.size() - watched;
      if (resting == 0) break;  // the last of them woke with its siblings
      if (sweep >= resting) sweep = 0;
      // The run of unmoved entries ahead, in one tight pass: nearly every look finds one.
      const Entry* rest = entries.data() + watched;
      const std::size_t end = std::min(resting, sweep + (looks - k));
      std::size_t i = restingMoved ? sweep : end;
      while (i < end && !rest[i].transform->hasChanged) ++i;
      k += i - sweep;
      sweep = i;
      if (i == end) continue;
      WakeWithSiblings(*rest[i].collider);
      ++k;
    }
    // Cleared afterwards: one transform may carry several colliders.
    for (Transform* t : moved) t->hasChanged = false;
    if (restingMoved && NoRestingMoved()) seenRestingMoves = Transform::restingMoves();
  }

  bool NoRestingMoved() const {
    for (std::size_t i = watched; i < entries.size(); ++i)
      if (entries[i].transform->hasChanged) return false;
    return true;
  }

  // Pushes falling bodies out of solid colliders and stops their motion into them.
  void Resolve() {
    for (const VolumeContact& contact : backend->contacts()) {
      Collider& ca = *contact.a;
      Collider& cb = *contact.b;
      if (ca.isTrigger() || cb.isTrigger()) continue;
      const bool fallA = IsFalling(ca), fallB = IsFalling(cb);
      if (!fallA && !fallB) continue;
      if (contact.distance >= 0) continue;
      const glm::vec3 n = contact.normalOnB;  // from b towards a
      const float depth = -contact.distance * (fallA && fallB ? 0.5f : 1.0f);
      if (fallA) MoveBy(*ca.worldBody_, n * depth, n);
      if (fallB) MoveBy(*cb.worldBody_, -n * depth, -n);
    }
  }

  void CollectEnters() {
    current.clear();
    for (const VolumeContact& contact : backend->contacts()) {
      if (contact.distance >= kContactSlop) continue;
      Collider& ca = *contact.a;
      Collider& cb = *contact.b;
      if (!ca.worldBody_ && !cb.worldBody_) continue;  // static pairs raise nothing
      current.push_back({MakeKey(ca, cb), &ca, &cb, contact.pointOnB, contact.normalOnB});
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
      const glm::vec3 va = a->worldBody_ ? a->worldBody_->velocity : glm::vec3(0.0f);
      const glm::vec3 vb = b->worldBody_ ? b->worldBody_->velocity : glm::vec3(0.0f);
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
  std::unique_ptr<PhysicsBackend> backend;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  std::vector<Entry> entries;
  std::size_t watched = 0;
  std::size_t sweep = 0;  // next resting entry to look at
  // Transform::restingMoves() when no resting entry was last found moved; the moves of
  // resting colliders' transforms since then are in the difference.
  std::uint64_t seenRestingMoves = ~std::uint64_t{0};
  std::vector<Rigidbody*> bodies;
  std::vector<Transform*> moved;
  std::vector<PairKey> previous;  // sorted: pairs touching at the end of the last step
  std::vector<Contact> current;
  std::vector<Event> events;
};

PhysicsWorld::PhysicsWorld(Engine& engine, EngineBackends& backends)
    : impl_(std::make_unique<Impl>(engine, TakeBackend(backends.physics, "physics"))) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(FramePhase) {
  const float dt = impl_->engine.clock().deltaTime();
  if (dt <= 0) return;
  impl_->Integrate(dt);
  impl_->SyncMoved();
  impl_->backend->FindContacts();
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
  const std::optional<VolumeRayHit> ray =
      impl_->backend->RayCast(origin, origin + direction / length * reach);
  if (!ray) return std::nullopt;
  RaycastHit hit;
  hit.collider = Ref<Collider>(*ray->collider);
  hit.distance = ray->fraction * reach;
  hit.point = ray->point;
  hit.normal = ray->normal;
  return hit;
}

void PhysicsWorld::OptimizeBroadphase() { impl_->backend->OptimizeBroadphase(); }

void PhysicsWorld::MakeVolumes(GameObject& root) {
  for (Collider* c : root.GetComponentsInChildren<Collider>(true))
    if (!c->volume_) c->volume_ = impl_->backend->MakeVolume(*c);
}

PhysicsBackend& PhysicsWorld::backend() { return *impl_->backend; }

std::size_t PhysicsWorld::colliderCount() const { return impl_->entries.size(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

void PhysicsWorld::Add(Collider& c) {
  if (c.world_) return;
  if (!c.volume_) c.volume_ = impl_->backend->MakeVolume(c);  // kept for the next enabling
  impl_->Insert(c);
  c.world_ = this;
  impl_->Append(c);
}

void PhysicsWorld::Remove(Collider& c) {
  if (c.world_ != this) return;
  impl_->backend->Remove(*c.volume_);
  c.worldBody_ = nullptr;
  impl_->Erase(c);
  c.world_ = nullptr;
  c.slot_ = UINT32_MAX;
  // Re-enabled while still overlapping is a new overlap.
  impl_->ForgetPairsOf(c);
}

void PhysicsWorld::Refresh(Collider& c) {
  if (c.world_ != this) return;
  impl_->backend->Remove(*c.volume_);
  impl_->Insert(c);
  impl_->WatchWithSiblings(c);
}

void PhysicsWorld::Reattach(Collider& c) {
  if (c.world_ != this || impl_->BodyOf(c) == c.worldBody_.get()) return;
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
