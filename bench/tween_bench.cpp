// Heap allocations per tween start on a warmed pool: the game starts one every walk frame.
// The global operator new of this program counts every allocation.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/kernel/engine.h"
#include "platform/scene/game_object.h"
#include "platform/shell/backend_sets.h"
#include "platform/tween/tween_manager.h"
#include "platform/tween/tweens.h"

namespace {
std::atomic<std::size_t> allocations{0};
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Quorvel::Platform;

class Widget : public Component {
  QUORVEL_COMPONENT(Widget)
 public:
  glm::vec2 anchoredPosition() const { return position_; }
  void SetAnchoredPosition(const glm::vec2& p) { position_ = p; }

 private:
  glm::vec2 position_{0.0f};
};

// One walk frame: a 0.1 s anchored-position tween and a completion-carrying scale tween are
// started, then the frame runs.
void BM_TweenStartPerFrame(benchmark::State& state) {
  Engine engine(EngineOptions{.assetsDir = "."}, HeadlessBackends());
  GameObject& object = GameObject::Create("Bar");
  Widget& widget = object.AddComponent<Widget>();
  int completions = 0;
  auto frame = [&](int i) {
    Tweens::Property<&Widget::anchoredPosition, &Widget::SetAnchoredPosition>(
        widget, glm::vec2(static_cast<float>(i), 0.0f), 0.1f);
    Tweens::Scale(object.transform(), 1.0f, 0.2f).SetEase(Ease::OutBack).OnComplete([&completions] {
      ++completions;
    });
    engine.Get<TweenManager>().Advance(1.0f / 60.0f);
  };
  // Warm the pool. The count here (the pool growing inside the engine library) shows that the
  // counter sees allocations made in the shared libraries too.
  const std::size_t warmStart = allocations.load();
  for (int i = 0; i < 120; ++i) frame(i);
  const std::size_t warmCount = allocations.load() - warmStart;

  const std::size_t before = allocations.load();
  std::size_t starts = 0;
  int i = 0;
  for (auto _ : state) {
    frame(++i);
    starts += 2;
  }
  const std::size_t count = allocations.load() - before;
  state.counters["allocations_per_start"] =
      starts ? static_cast<double>(count) / static_cast<double>(starts) : 0.0;
  state.counters["pool_size"] = static_cast<double>(engine.Get<TweenManager>().poolSize());
  std::printf("warm-up allocations: %zu; ", warmCount);
  std::printf("tween starts: %zu, heap allocations: %zu, per start: %.4f\n", starts, count,
              starts ? static_cast<double>(count) / static_cast<double>(starts) : 0.0);
  benchmark::DoNotOptimize(completions);
}
BENCHMARK(BM_TweenStartPerFrame);

}  // namespace

BENCHMARK_MAIN();
