// Canvas widgets on the per-frame path: the running display moves its bar by an anchored-
// position tween every walk frame, and a tap searches the canvas for its button. The global
// operator new of this program counts every allocation.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/gui/button.h"
#include "platform/gui/canvas.h"
#include "platform/gui/gui_tweens.h"
#include "platform/gui/image.h"
#include "platform/gui/text.h"
#include "platform/kernel/engine.h"
#include "platform/scene/game_object.h"
#include "platform/shell/backend_sets.h"

namespace {
std::atomic<std::size_t> allocations{0};
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The counting new takes its memory from malloc, so free is the matching release; GCC cannot
// see that through the replaced operators and warns once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace Quorvel::Platform;

RectTransform& Element(const std::string& name, Transform& parent, const glm::vec2& anchorMin,
                       const glm::vec2& anchorMax, const glm::vec2& size) {
  GameObject& object = GameObject::Create(name);
  object.SetLayer(kUiLayer);
  object.transform().SetParent(&parent, false);
  auto& rect = object.AddComponent<RectTransform>();
  rect.SetAnchors(anchorMin, anchorMax);
  rect.SetSizeDelta(size);
  return rect;
}

// Five full-screen windows of six labelled images each, the last with a button.
struct Windows {
  Canvas* canvas = nullptr;
  RectTransform* bar = nullptr;
  Button* button = nullptr;

  Windows() {
    GameObject& root = GameObject::Create("Canvas");
    canvas = &root.AddComponent<Canvas>();
    for (int w = 0; w < 5; ++w) {
      RectTransform& window =
          Element("Window" + std::to_string(w), root.transform(), {0, 0}, {1, 1}, {0, 0});
      for (int i = 0; i < 6; ++i) {
        RectTransform& item = Element("Item" + std::to_string(i), window.transform(), {0.5f, 0.5f},
                                      {0.5f, 0.5f}, {300, 120});
        item.SetAnchoredPosition({0, -600.0f + 200.0f * static_cast<float>(i)});
        item.gameObject().AddComponent<Image>();
        RectTransform& label = Element("Label", item.transform(), {0, 0}, {1, 1}, {0, 0});
        label.gameObject().AddComponent<Text>().SetText("Level 1");
        bar = &item;
      }
    }
    button = &bar->gameObject().AddComponent<Button>();
  }
};

void BM_AnchorPosTweenPerFrame(benchmark::State& state) {
  Engine engine(EngineOptions{.assetsDir = "."}, HeadlessBackends());
  Windows windows;
  auto frame = [&](int i) {
    Tweens::AnchorPos(*windows.bar, glm::vec2(static_cast<float>(i % 100), 0.0f), 0.1f);
    engine.StepFixed();
  };
  for (int i = 0; i < 120; ++i) frame(i);  // warm the tween pool
  const std::size_t before = allocations.load();
  std::size_t frames = 0;
  int i = 0;
  for (auto _ : state) {
    frame(++i);
    ++frames;
  }
  const std::size_t count = allocations.load() - before;
  state.counters["allocations_per_frame"] =
      frames ? static_cast<double>(count) / static_cast<double>(frames) : 0.0;
  std::printf("frames: %zu, heap allocations: %zu\n", frames, count);
}
BENCHMARK(BM_AnchorPosTweenPerFrame);

void BM_TapOnTheTopmostButton(benchmark::State& state) {
  Engine engine(EngineOptions{.assetsDir = "."}, HeadlessBackends());
  Windows windows;
  int clicks = 0;
  windows.button->onClick.AddListener([&clicks] { ++clicks; });
  const glm::vec2 at = windows.canvas->CanvasToScreen(windows.bar->anchoredPosition());
  const std::size_t before = allocations.load();
  std::size_t taps = 0;
  for (auto _ : state) {
    windows.canvas->HandlePointer(PointerPhase::Down, at);
    windows.canvas->HandlePointer(PointerPhase::Up, at);
    ++taps;
  }
  const std::size_t count = allocations.load() - before;
  state.counters["allocations_per_tap"] =
      taps ? static_cast<double>(count) / static_cast<double>(taps) : 0.0;
  if (clicks != static_cast<int>(taps)) state.SkipWithError("a tap missed its button");
}
BENCHMARK(BM_TapOnTheTopmostButton);

}  // namespace

BENCHMARK_MAIN();
