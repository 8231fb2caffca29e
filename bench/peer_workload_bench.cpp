// The peer's workload (bench/peer/workload.gd) on our engine, without the game: one kinematic
// capsule carried along L5's path at the walk speed with the same sideways sway, a trigger
// sphere on every pickup and coin anchor of the level (or, with --triggers N, N spheres spread
// along the path) with a component that counts entries, and the same number of looping scale
// tweens. The engine steps at the fixed 1/60 s headless, as the peer runs with --fixed-fps 60,
// so the two engines do the same work per frame.
//
//   build/release/bench/peer_workload_bench                  (Google Benchmark, L5's anchors)
//   build/release/bench/peer_workload_bench --frames F [--triggers N] [--tweens T]
//       times each of F frames after the build on its own, as the peer's script does, and
//       prints "peer-frames: <median> <p99> <mean> us" (bench/peer/run.sh reads it)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// Spread triggers: sideways offsets cycled along the path, inside the runner's band.
constexpr int kLanes = 5;
constexpr float kLaneWidth = 0.9f;

int entries = 0;  // over every area, as the peer's one handler counts them

class EntryCounter final : public Component {
  QUORVEL_COMPONENT(EntryCounter)

 public:
  void OnTriggerEnter(Collider&) override { ++entries; }
};

// Back to the start at the end of the path, as the peer's follower loops. The follower is
// looked up once, as the peer's script keeps it in a variable.
class Loop final : public Component {
  QUORVEL_COMPONENT(Loop)

 protected:
  void OnStart() override { follow_ = gameObject().GetComponent<PathFollower>(); }
  void OnUpdate() override {
    if (follow_->relativePosition() >= 1.0f) follow_->SetRelativePosition(0.0f);
  }

 private:
  PathFollower* follow_ = nullptr;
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

void AddArea(glm::vec3 at, float radius, int& count) {
  GameObject& area = GameObject::Create("Area");
  area.transform().SetPosition(at);
  SphereCollider& sphere = area.AddComponent<SphereCollider>();
  sphere.SetRadius(radius);
  sphere.SetTrigger(true);
  area.AddComponent<EntryCounter>();
  ++count;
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
    AddArea(at, radius, count);
  }
}

// `n` pickup-sized triggers at even steps along the polyline through the path's points (the
// same arithmetic as the peer's script), each shifted sideways by its lane.
void SpreadAlong(const std::vector<glm::vec3>& points, int n, int& count) {
  std::vector<float> at{0.0f};
  for (std::size_t i = 1; i < points.size(); ++i)
    at.push_back(at.back() + glm::distance(points[i - 1], points[i]));
  std::size_t segment = 1;
  for (int i = 0; i < n; ++i) {
    const float d = (static_cast<float>(i) + 0.5f) / static_cast<float>(n) * at.back();
    while (segment + 1 < at.size() && at[segment] < d) ++segment;
    const float t = (d - at[segment - 1]) / std::max(at[segment] - at[segment - 1], 1e-6f);
    glm::vec3 p = glm::mix(points[segment - 1], points[segment], t);
    p.x += static_cast<float>(i % kLanes - kLanes / 2) * kLaneWidth;
    AddArea(p, kPickupRadius, count);
  }
}

struct Workload {
  // triggers 0: one on every anchor of the level's items; tweens: looping scale tweens.
  // `settle`: frames stepped before the caller times any.
  explicit Workload(int triggers = 0, int tweens = kTweens, int settle = 10)
      : engine(EngineOptions{}, HeadlessBackends()) {
    const std::string file = std::string(QUORVEL_BENCH_ASSETS) + "/Levels/L5.json";
    std::ifstream in(file);
    if (!in) throw std::runtime_error("peer_workload_bench: cannot read " + file);
    const json level = json::parse(in).at("root");

    GameObject& path = GameObject::Create("Path");
    std::vector<glm::vec3> points;
    for (const json& c : level.at("components"))
      if (c.value("type", "") == "SplinePath")
        for (const json& p : c.at("points")) points.push_back(Vec(p));
    path.AddComponent<SplinePath>().SetPoints(points);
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

    if (triggers > 0)
      SpreadAlong(points, triggers, areas);
    else
      for (const json& group : level.at("children"))
        if (group.value("name", "") == "Items")
          for (const json& g : group.at("children"))
            AddAnchors(g, LocalPosition(group) + LocalPosition(g),
                       g.value("name", "") == "Coin" ? kCoinRadius : kPickupRadius, areas);

    for (int i = 0; i < tweens; ++i) {
      GameObject& target = GameObject::Create("Tweened");
      Tweens::Scale(target.transform(), 1.3f, 0.5f + 0.01f * i).SetLoops(-1, LoopType::Yoyo);
    }
    engine.Get<PhysicsWorld>().OptimizeBroadphase();
    engine.StepFrames(settle);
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

// Every frame from the first after the build, timed on its own (the peer's way): the build's
// cost is outside, the first frame's inside.
int TimeFrames(int frames, int triggers, int tweens) {
  Workload work(triggers, tweens, 0);
  entries = 0;
  std::vector<double> us;
  us.reserve(static_cast<std::size_t>(frames));
  double total = 0;
  for (int i = 0; i < frames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    work.engine.StepFixed();
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    total += us.back();
  }
  std::sort(us.begin(), us.end());
  const auto at = [&](double q) {
    return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))];
  };
  std::printf("peer-frames: %.3f %.3f %.3f us (%d frames, %d areas, %d tweens, %d entries)\n",
              at(0.5), at(0.99), total / static_cast<double>(frames), frames, work.areas, tweens,
              entries);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 0, triggers = 0, tweens = kTweens;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--triggers") == 0) triggers = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--tweens") == 0) tweens = std::atoi(argv[i + 1]);
  }
  if (frames > 0) return TimeFrames(frames, triggers, tweens);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
