// Per-frame cost of the physics world with one moving player sphere among N static trigger
// spheres laid out like a level: rows of five lanes along a straight track; and the cost of
// building such a level's triggers and of the frames right after.
//
//   build/release/bench/broadphase_bench
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/kernel/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/shell/backend_sets.h"

namespace {

using namespace Quorvel::Platform;

constexpr int kLanes = 5;
constexpr float kLaneWidth = 2.0f;
constexpr float kRowSpacing = 1.5f;

glm::vec3 Slot(int i) {
  return {(i % kLanes) * kLaneWidth - 4.0f, 0.5f, (i / kLanes) * kRowSpacing};
}
float TrackLength(int n) { return (n / kLanes) * kRowSpacing; }

struct Level {
  explicit Level(int n) : engine(EngineOptions{}, HeadlessBackends()) {
    for (int i = 0; i < n; ++i) {
      GameObject& o = GameObject::Create("Pickup");
      o.transform().SetPosition(Slot(i));
      o.AddComponent<SphereCollider>().SetTrigger(true);
      pickups.push_back(&o);
    }
    player = &GameObject::Create("Player");
    player->AddComponent<SphereCollider>();
    player->AddComponent<Rigidbody>().isKinematic = true;
    engine.Get<PhysicsWorld>().OptimizeBroadphase();
    engine.StepFrames(10);
  }
  void MovePlayer() {
    z += 0.1f;
    if (z > length) z = 0;
    player->transform().SetPosition({0, 0.5f, z});
  }
  Engine engine;
  std::vector<GameObject*> pickups;
  GameObject* player = nullptr;
  float z = 0;
  float length = 0;
};

void BM_PhysicsFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Level level(n);
  level.length = TrackLength(n);
  PhysicsWorld& world = level.engine.Get<PhysicsWorld>();
  for (auto _ : state) {
    level.MovePlayer();
    world.Step(FramePhase::Physics);
  }
  state.counters["colliders"] = static_cast<double>(world.colliderCount());
}
BENCHMARK(BM_PhysicsFrame)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(8000)
    ->Unit(benchmark::kMicrosecond);

// The same with the pool at work: every two seconds a layout parks 100 pickups and places
// 100 others, as laying a level out again for a way does. The cost is per frame, averaged.
void BM_PhysicsFrameWithLayouts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Level level(n);
  level.length = TrackLength(n);
  PhysicsWorld& world = level.engine.Get<PhysicsWorld>();
  const std::size_t count = level.pickups.size();
  std::size_t next = 0;
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 120 == 0)
      for (int k = 0; k < 100; ++k) {
        level.pickups[next]->SetActive(false);
        level.pickups[(next + count / 2) % count]->SetActive(true);
        next = (next + 1) % count;
      }
    level.MovePlayer();
    world.Step(FramePhase::Physics);
  }
}
BENCHMARK(BM_PhysicsFrameWithLayouts)->Arg(200)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A level's triggers built while the player is in the world: each made as a level's objects
// are (placed, given a sphere collider, made a trigger, sized), then the broadphase told the
// level is built. The time is the build's; `first_ms` is the physics frame right after it
// and `worst_ms` the slowest of the first 60 (the broadphase settles new volumes over a few).
void BM_BuildTriggers(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  const int n = static_cast<int>(state.range(0));
  double first = 0, worst = 0;
  for (auto _ : state) {
    Engine engine(EngineOptions{}, HeadlessBackends());
    PhysicsWorld& world = engine.Get<PhysicsWorld>();
    GameObject& player = GameObject::Create("Player");
    player.AddComponent<SphereCollider>();
    player.AddComponent<Rigidbody>().isKinematic = true;
    engine.StepFrames(3);

    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
      GameObject& o = GameObject::Create("Pickup");
      o.transform().SetPosition(Slot(i));
      SphereCollider& sphere = o.AddComponent<SphereCollider>();
      sphere.SetTrigger(true);
      sphere.SetRadius(0.7f);
    }
    world.OptimizeBroadphase();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());

    double slowest = 0;
    float z = 0;
    for (int frame = 0; frame < 60; ++frame) {
      z += 0.1f;
      player.transform().SetPosition({0, 0.5f, z});
      const auto before = Clock::now();
      world.Step(FramePhase::Physics);
      const double took = ms(Clock::now() - before);
      if (frame == 0) first += took;
      slowest = std::max(slowest, took);
    }
    worst += slowest;
    benchmark::DoNotOptimize(world.colliderCount());
  }
  state.counters["first_ms"] = benchmark::Counter(first, benchmark::Counter::kAvgIterations);
  state.counters["worst_ms"] = benchmark::Counter(worst, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildTriggers)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// For comparison: Bullet's collision world as it comes (every bound updated every step).
void BM_BulletDefaults(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  btSphereShape shape(0.5f);
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  for (int i = 0; i < n; ++i) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&shape);
    const glm::vec3 p = Slot(i);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(o.get());
    objects.push_back(std::move(o));
  }
  btCollisionObject player;
  player.setCollisionShape(&shape);
  world.addCollisionObject(&player);
  const float length = TrackLength(n);
  float z = 0;
  for (auto _ : state) {
    z += 0.1f;
    if (z > length) z = 0;
    player.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, z)));
    world.performDiscreteCollisionDetection();
  }
  world.removeCollisionObject(&player);
  for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BulletDefaults)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
