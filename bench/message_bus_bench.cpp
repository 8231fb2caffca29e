// Message bus dispatch: a send with a value payload through a chain of listeners must make no
// heap allocation. Global operator new is counted in this program; each benchmark reports
// allocations per send next to its time.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <glm/glm.hpp>
#include <new>

#include "core/message/message_manager.h"

namespace {

// Replaces the global allocation functions with malloc-backed ones that bump one shared counter,
// then times sends through the process-wide MessageManager. Each benchmark clears the bus,
// registers its listeners, takes a snapshot of the counter, sends in the timed loop and divides
// the growth by the iterations. The counter is never reset, so only differences mean anything, and
// setup stays out of the figure because it comes before the snapshot. The closing Clear keeps
// listeners from leaking into the next benchmark.
std::atomic<std::size_t> allocations{0};

}  // namespace

// A zero size becomes one byte because malloc(0) may return null, which would be taken here for
// exhaustion.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the scalar form, which does the counting, so an array allocation counts once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  // The size is rounded up to a multiple of the alignment for aligned_alloc: 40 bytes at 32 gives
  // 71 / 32 * 32 = 64.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
// Memory from both malloc and aligned_alloc is released by free, so the aligned and plain deletes
// can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Quorvel::Message::MessageManager;
using Quorvel::Message::Msg;
using Quorvel::Message::MsgDeletege;

// Listeners of the kinds the game uses: members of objects and free functions.
struct Sink {
  double total = 0;
  void OnInt(const Msg& m) { total += m.Data().As<int>(); }
  void OnFloat(const Msg& m) { total += m.Data().As<float>(); }
  void OnBool(const Msg& m) { total += m.Data().As<bool>() ? 1 : 0; }
  void OnVec2(const Msg& m) { total += m.Data().As<glm::vec2>().x; }
};
// Indexed by listener number, so no benchmark may ask for more than 16.
Sink sinks[16];

template <class T>
void (Sink::*MethodFor())(const Msg&) {
  // A new payload type needs its own branch here and a matching handler in Sink; otherwise no
  // return statement is left.
  if constexpr (std::is_same_v<T, int>) return &Sink::OnInt;
  if constexpr (std::is_same_v<T, float>) return &Sink::OnFloat;
  if constexpr (std::is_same_v<T, bool>) return &Sink::OnBool;
  if constexpr (std::is_same_v<T, glm::vec2>) return &Sink::OnVec2;
}

template <class T>
T Payload() {
  if constexpr (std::is_same_v<T, glm::vec2>)
    return glm::vec2(1.5f, 2.5f);
  else
    return T(1);
}

template <class T>
void BM_SendMsg(benchmark::State& state) {
  MessageManager& bus = MessageManager::Instance();
  bus.Clear();
  const int code = 5;
  const int listeners = static_cast<int>(state.range(0));
  // Each listener is bound to a different Sink, so a send walks distinct objects.
  for (int i = 0; i < listeners; ++i) bus.RegisterListener(code, {sinks[i], MethodFor<T>()});
  const T payload = Payload<T>();
  // Runs before the snapshot, so one-time allocations of a first send are not counted.
  bus.SendMsg(code, payload);  // warm
  const std::size_t before = allocations.load();
  for (auto _ : state) {
    bus.SendMsg(code, payload);
    // Makes the compiler assume memory is observed, so the listeners' writes to total are not
    // optimized away.
    benchmark::ClobberMemory();
  }
  const std::size_t made = allocations.load() - before;
  state.counters["allocs_per_send"] =
      static_cast<double>(made) / static_cast<double>(state.iterations());
  state.counters["listeners"] = listeners;
  bus.Clear();
}

BENCHMARK_TEMPLATE(BM_SendMsg, int)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK_TEMPLATE(BM_SendMsg, float)->Arg(1)->Arg(16);
BENCHMARK_TEMPLATE(BM_SendMsg, bool)->Arg(1)->Arg(16);
BENCHMARK_TEMPLATE(BM_SendMsg, glm::vec2)->Arg(1)->Arg(16);

void BM_SendMsgNoPayload(benchmark::State& state) {
  MessageManager& bus = MessageManager::Instance();
  bus.Clear();
  static int calls = 0;
  // The unary plus turns the captureless lambda into a plain function pointer; calls is static so
  // that it needs no capture.
  for (int i = 0; i < 16; ++i) bus.RegisterListener(9, MsgDeletege(+[](const Msg&) { ++calls; }));
  const std::size_t before = allocations.load();
  for (auto _ : state) bus.SendMsg(9);
  state.counters["allocs_per_send"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
  bus.Clear();
}
BENCHMARK(BM_SendMsgNoPayload);

// Control: a long text payload is boxed on the heap, so the counter must see it.
void BM_SendMsgLongTextControl(benchmark::State& state) {
  MessageManager& bus = MessageManager::Instance();
  bus.Clear();
  bus.RegisterListener(3, MsgDeletege(+[](const Msg& m) {
                         benchmark::DoNotOptimize(m.Data().As<std::string>().size());
                       }));
  // 64 characters exceed the inline buffer of the common std::string implementations, so a copy
  // has to allocate.
  const std::string text(64, 'z');
  const std::size_t before = allocations.load();
  for (auto _ : state) bus.SendMsg(3, text);
  state.counters["allocs_per_send"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
  bus.Clear();
}
// The fixed count makes the figure an average over exactly 1000 sends.
BENCHMARK(BM_SendMsgLongTextControl)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
