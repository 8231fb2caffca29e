// The peer's workload (bench/peer/workload.gd) on our engine, without the game: one kinematic
// capsule carried along L5's path at the walk speed with the same sideways sway, a trigger
// sphere on every pickup and coin anchor of the level with a component that counts entries,
// and the same number of looping scale tweens. The engine steps at the fixed 1/60 s headless,
// as the peer runs with --fixed-fps 60, so the two engines do the same work per frame.
//
//   build/release/bench/peer_workload_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kernel/engine.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline_path.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/shell/backend_sets.h"
#include "platform/tween/tweens.h"

namespace {

using namespace Quorvel::Platform;
using nlohmann::json;

// The same constants as the peer's script.
constexpr float kWalkSpeed = 5.0f;
constexpr float kBand = 1.8f;
constexpr float kSwayPeriod = 3.0f;
constexpr float kPickupRadius = 0.7f;
constexpr float kCoinRadius = 0.5f;
constexpr float kRunnerRadius = 0.4f;
constexpr float kRunnerHeight = 1.8f;
constexpr int kTweens = 10;

int entries = 0;  // over every area, as the peer's one handler counts them

class EntryCounter final : public Component {
  QUORVEL_COMPONENT(EntryCounter)

 public:
  void OnTriggerEnter(Collider&) override { ++entries; }
};

// Back to the start at the end of the path, as the peer's follower loops.
class Loop final : public Component {
  QUORVEL_COMPONENT(Loop)

 protected:
  void OnUpdate() override {
    PathFollower& follow = *gameObject().GetComponent<PathFollower>();
    if (follow.relativePosition() >= 1.0f) follow.SetRelativePosition(0.0f);
  }
};

class Sway final : public Component {
  QUORVEL_COMPONENT(Sway)

 protected:
  void OnUpdate() override {
    seconds_ += 1.0f / 60.0f;
    transform().SetLocalPosition(
        {kBand * std::sin(6.2831853f * seconds_ / kSwayPeriod), 0.0f, 0.0f});
  }

 private:
  float seconds_ = 0;
};

glm::vec3 Vec(const json& a) {
  return {a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>()};
}
glm::vec3 LocalPosition(const json& node) {
  if (node.contains("transform") && node["transform"].contains("position"))
    return Vec(node["transform"]["position"]);
  return glm::vec3(0.0f);
}

// Every anchor under `node`, as the level's builder and the peer's script read them.
void AddAnchors(const json& node, glm::vec3 origin, float radius, int& count) {
  if (!node.contains("children")) return;
  for (const json& anchor : node["children"]) {
    const glm::vec3 at = origin + LocalPosition(anchor);
    if (anchor.contains("children") && anchor["children"].size() > 1) {
      AddAnchors(anchor, at, radius, count);
      continue;
    }
    GameObject& area = GameObject::Create("Area");
    area.transform().SetPosition(at);
    SphereCollider& sphere = area.AddComponent<SphereCollider>();
    sphere.SetRadius(radius);
    sphere.SetTrigger(true);
    area.AddComponent<EntryCounter>();
    ++count;
  }
}

struct Workload {
  Workload() : engine(EngineOptions{}, HeadlessBackends()) {
    const std::string file = std::string(QUORVEL_BENCH_ASSETS) + "/Levels/L5.json";
    std::ifstream in(file);
    if (!in) throw std::runtime_error("peer_workload_bench: cannot read " + file);
    const json level = json::parse(in).at("root");

    GameObject& path = GameObject::Create("Path");
    for (const json& c : level.at("components"))
      if (c.value("type", "") == "SplinePath") {
        std::vector<glm::vec3> points;
        for (const json& p : c.at("points")) points.push_back(Vec(p));
        path.AddComponent<SplinePath>().SetPoints(std::move(points));
      }
    GameObject& follower = GameObject::Create("Follower");
    PathFollower& follow = follower.AddComponent<PathFollower>();
    follow.speed = kWalkSpeed;
    follow.SetPath(path.GetComponent<SplinePath>());
    follower.AddComponent<Loop>();
    GameObject& body = GameObject::Create("Body");
    body.transform().SetParent(&follower.transform(), false);
    CapsuleCollider& capsule = body.AddComponent<CapsuleCollider>();
    capsule.SetRadius(kRunnerRadius);
    capsule.SetHeight(kRunnerHeight);
    body.AddComponent<Rigidbody>().isKinematic = true;
    body.AddComponent<Sway>();

    for (const json& group : level.at("children"))
      if (group.value("name", "") == "Items")
        for (const json& g : group.at("children"))
          AddAnchors(g, LocalPosition(group) + LocalPosition(g),
                     g.value("name", "") == "Coin" ? kCoinRadius : kPickupRadius, areas);

    for (int i = 0; i < kTweens; ++i) {
      GameObject& target = GameObject::Create("Tweened");
      Tweens::Scale(target.transform(), 1.3f, 0.5f + 0.01f * i).SetLoops(-1, LoopType::Yoyo);
    }
    engine.Get<PhysicsWorld>().OptimizeBroadphase();
    engine.StepFrames(10);
  }
  Engine engine;
  int areas = 0;
};

void BM_PeerWorkloadFrame(benchmark::State& state) {
  Workload work;
  entries = 0;
  for (auto _ : state) work.engine.StepFixed();
  state.counters["entries"] = entries;
  state.counters["areas"] = work.areas;
  state.counters["tweens"] = kTweens;
}
BENCHMARK(BM_PeerWorkloadFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
