// Cost of building a level: the first lay-out (cold: nothing pooled yet) and a lay-out again
// once the pool is warm (the way-choosing gate and a retry both lay out again), for BuildItem
// and for InitScene (environment, a new level instance, pickups and coins), plus the whole
// main scene loaded into a fresh engine. On the world test fixture's small level and on the
// largest real level (L5).
//
//   build/release/bench/world_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "core/message/message_manager.h"
#include "flow/play_state_manager.h"
#include "platform/kernel/engine.h"
#include "platform/log/log.h"
#include "platform/shell/backend_sets.h"
#include "platform/store/key_value_store.h"
#include "world/object_pool.h"
#include "world/scene_manager.h"

namespace {

using namespace Quorvel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The build names sources by absolute path, so the assets are found beside this file.
const fs::path kRoot = fs::path(__FILE__).parent_path().parent_path();
const fs::path kFixture = kRoot / "tests/fixtures/world";
const fs::path kAssets = kRoot / "assets";

// A store (on level `level`) and a clean bus for one benchmark.
class Store {
 public:
  explicit Store(int level) {
    fs::remove(file_);
    Message::MessageManager::Instance().Clear();
    Manager::PlayStateManager::Instance().Switch(Enum::PlayState::Wait);
    Platform::KeyValueStore::OpenShared(file_);
    Platform::KeyValueStore::Shared().SetInt("QRVLevel", level);
  }
  ~Store() {
    Message::MessageManager::Instance().Clear();
    Platform::KeyValueStore::CloseShared();
    fs::remove(file_);
  }

 private:
  fs::path file_ = fs::temp_directory_path() / "quorvel-world-bench.db";
};

Platform::EngineOptions Options(const fs::path& assets) {
  return Platform::EngineOptions{.assetsDir = assets};
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Parks the level's pickups and destroys every pooled copy, so the next lay-out makes all of
// its copies anew.
void EmptyPool(Platform::Engine& engine) {
  Manager::SceneManager::Instance().DestoryItem();
  Manager::ObjectPool::Instance().ClearAll();
  engine.StepFixed();
}

void BuildItemWarm(benchmark::State& state, const fs::path& assets, int level) {
  Store store(level);
  Platform::Engine engine(Options(assets), Platform::HeadlessBackends());
  engine.LoadScene("Scenes/Main");
  Manager::SceneManager& scenes = Manager::SceneManager::Instance();
  scenes.BuildItem(Enum::Way::Fly);
  scenes.BuildItem(Enum::Way::Swim);
  bool swim = false;
  for (auto _ : state) {
    scenes.BuildItem(swim ? Enum::Way::Swim : Enum::Way::Fly);
    swim = !swim;
  }
}

// The first lay-out of a way with nothing pooled.
void BuildItemCold(benchmark::State& state, const fs::path& assets, int level) {
  Store store(level);
  Platform::Engine engine(Options(assets), Platform::HeadlessBackends());
  engine.LoadScene("Scenes/Main");
  Manager::SceneManager& scenes = Manager::SceneManager::Instance();
  for (auto _ : state) {
    EmptyPool(engine);
    const auto t0 = Clock::now();
    scenes.BuildItem(Enum::Way::Swim);
    state.SetIterationTime(Seconds(t0));
  }
}

void InitSceneWarm(benchmark::State& state, const fs::path& assets, int level) {
  Store store(level);
  Platform::Engine engine(Options(assets), Platform::HeadlessBackends());
  engine.LoadScene("Scenes/Main");
  Manager::SceneManager& scenes = Manager::SceneManager::Instance();
  scenes.InitScene();
  engine.StepFixed();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    scenes.InitScene();
    state.SetIterationTime(Seconds(t0));
    engine.StepFixed();  // the old level instance goes at the end of the frame
  }
}

// A new level instance and its first lay-out with nothing pooled.
void InitSceneCold(benchmark::State& state, const fs::path& assets, int level) {
  Store store(level);
  Platform::Engine engine(Options(assets), Platform::HeadlessBackends());
  engine.LoadScene("Scenes/Main");
  Manager::SceneManager& scenes = Manager::SceneManager::Instance();
  for (auto _ : state) {
    EmptyPool(engine);
    const auto t0 = Clock::now();
    scenes.InitScene();
    state.SetIterationTime(Seconds(t0));
    engine.StepFixed();
  }
}

// A fresh engine loading the main scene: reading the scene and its prefabs, creating every
// object and the first InitScene.
void LoadMainCold(benchmark::State& state, const fs::path& assets, int level) {
  for (auto _ : state) {
    Store store(level);
    std::optional<Platform::Engine> engine(std::in_place, Options(assets),
                                           Platform::HeadlessBackends());
    const auto t0 = Clock::now();
    engine->LoadScene("Scenes/Main");
    state.SetIterationTime(Seconds(t0));
    engine.reset();
  }
}

const bool kQuiet = [] {
  Platform::Log::Configure({.filePath = {}, .consoleColors = false, .console = false});
  return true;
}();

BENCHMARK_CAPTURE(BuildItemWarm, fixture, kFixture, 1);
BENCHMARK_CAPTURE(BuildItemWarm, L5, kAssets, 5);
BENCHMARK_CAPTURE(BuildItemCold, L5, kAssets, 5)->UseManualTime();
BENCHMARK_CAPTURE(InitSceneWarm, L5, kAssets, 5)->UseManualTime();
BENCHMARK_CAPTURE(InitSceneCold, L5, kAssets, 5)->UseManualTime();
BENCHMARK_CAPTURE(LoadMainCold, L5, kAssets, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
