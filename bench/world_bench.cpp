// Cost of laying a level out again for a way once the pool is warm (the way-choosing gate
// and a retry both do it), on the world test fixture's level: seven pickup anchors, two gate
// groups, both finishes.
//
//   build/release/bench/world_bench
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/message/message_manager.h"
#include "platform/app/engine.h"
#include "platform/store/key_value_store.h"
#include "world/scene_manager.h"

namespace {

using namespace Quorvel;

// The build names sources by absolute path, so the fixture is found beside this file.
const std::filesystem::path kFixture =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/fixtures/world";

void BM_BuildItemWarm(benchmark::State& state) {
  const std::filesystem::path store =
      std::filesystem::temp_directory_path() / "quorvel-world-bench.db";
  std::filesystem::remove(store);
  Platform::KeyValueStore::OpenShared(store);
  {
    Platform::Engine engine(Platform::EngineOptions{.assetsDir = kFixture});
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
  Message::MessageManager::Instance().Clear();
  Platform::KeyValueStore::CloseShared();
  std::filesystem::remove(store);
}
BENCHMARK(BM_BuildItemWarm);

}  // namespace

BENCHMARK_MAIN();
