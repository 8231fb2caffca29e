// Offscreen frames per second of the whole game on the software renderer (Mesa's llvmpipe where
// there is no GPU), at the game's two sizes, in two places: the start screen (nobody touches
// it) and the walk of the busiest level (L5, the autoplay bot steering). Each case is the real
// program (RunGame, offscreen) in a child process of its own, as a fresh launch would be; the
// frames of the case are timed from the end of one frame to the end of the next, each frame
// finished on the GPU side (glFinish), after a warm-up.
//
//   build/release/bench/render_bench
//
// Time is per frame (manual time). Counters: fps, draw calls per frame ("draws"), instances,
// canvas quads and instances drawn into the sun's shadow map ("casters") per frame, running
// tweens (walk), and the process's CPU time per frame over all its threads ("cpu_ms"): the
// rasteriser's work, which a busy machine inflates far less than the frame's wall time. A case
// without a GL context is skipped with the child's log named.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/run_game.h"
#include "flow/enums.h"
#include "flow/play_state_manager.h"
#include "platform/render/render_system.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_manager.h"

namespace {

using namespace Quorvel;
using Clock = std::chrono::steady_clock;

constexpr int kBusiestLevel = 5;
constexpr int kWarmupFrames = 30;
constexpr int kSampleFrames = 240;

enum class Place { StartScreen, Walk };

// What a child reports back through its pipe.
struct Sample {
  int frames = 0;
  double seconds = 0;
  double cpuSeconds = 0;  // the process's CPU time (every thread, the rasteriser's too)
  double drawCalls = 0;   // sums over the sampled frames
  double instances = 0;
  double canvasQuads = 0;
  double shadowCasters = 0;
  double tweens = 0;
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// In the child: runs the game and fills `sample`.
void RunCase(Place place, int width, int height, const std::filesystem::path& dataDir,
             Sample& sample) {
  ProgramOptions options;
  options.offscreen = true;
  options.width = width;
  options.height = height;
  options.seed = 1;
  options.assetsDir = QUORVEL_BENCH_ASSETS;
  options.dataDir = dataDir.string();
  options.frames = 20000;
  if (place == Place::Walk) {
    options.autoplay = "fly";
    options.levels = 1;
    Platform::KeyValueStore::OpenSharedIn(options.dataDir).SetInt("QRVLevel", kBusiestLevel);
    Platform::KeyValueStore::CloseShared();
  }
  int inPlace = 0;
  Clock::time_point last = Clock::now();
  double lastCpu = ProcessCpuSeconds();
  RunGameHooks hooks;
  hooks.afterFrame = [&](Platform::Engine& engine) {
    Platform::RenderBackend& backend = engine.Get<Platform::RenderSystem>().backend();
    backend.Finish();
    const Clock::time_point now = Clock::now();
    const bool there = place == Place::StartScreen ||
                       Manager::PlayStateManager::Instance().curState() == Enum::PlayState::Walk;
    if (there && ++inPlace > kWarmupFrames) {
      const Platform::RenderStats& stats = backend.stats();
      ++sample.frames;
      sample.seconds += std::chrono::duration<double>(now - last).count();
      sample.cpuSeconds += ProcessCpuSeconds() - lastCpu;
      sample.drawCalls += stats.drawCalls;
      sample.instances += stats.instances;
      sample.canvasQuads += stats.canvasQuads;
      sample.shadowCasters += stats.shadowCasters;
      sample.tweens += static_cast<double>(engine.Get<Platform::TweenManager>().activeCount());
      if (sample.frames >= kSampleFrames) engine.RequestQuit();
    }
    last = Clock::now();
    lastCpu = ProcessCpuSeconds();
  };
  RunGame(options, "render_bench", hooks);
}

void GameFrame(benchmark::State& state, Place place) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  for (auto _ : state) {
    char dirTemplate[] = "/tmp/quorvel-render-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
      state.SkipWithError("cannot make a temporary data folder");
      return;
    }
    const std::filesystem::path dir = dirTemplate;
    const std::filesystem::path log = dir / "run.log";
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      // The game's console log would break the table: it goes to the case's log file.
      if (std::FILE* out = std::freopen(log.c_str(), "w", stdout)) dup2(fileno(out), 2);
      Sample sample;
      RunCase(place, width, height, dir / "data", sample);
      const bool written = write(fds[1], &sample, sizeof sample) == sizeof sample;
      std::fflush(nullptr);
      _exit(written ? 0 : 1);
    }
    close(fds[1]);
    Sample sample;
    const bool readOk = child > 0 && read(fds[0], &sample, sizeof sample) == sizeof sample;
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    if (!readOk || sample.frames < kSampleFrames) {
      const std::string why = fmt::format("the game did not render {} frames here; see {}",
                                          kSampleFrames, log.string());
      state.SkipWithError(why.c_str());
      return;
    }
    std::filesystem::remove_all(dir);
    const double frames = sample.frames;
    state.SetIterationTime(sample.seconds / frames);
    state.counters["fps"] = frames / sample.seconds;
    state.counters["cpu_ms"] = sample.cpuSeconds * 1000.0 / frames;
    state.counters["draws"] = sample.drawCalls / frames;
    state.counters["instances"] = sample.instances / frames;
    state.counters["quads"] = sample.canvasQuads / frames;
    state.counters["casters"] = sample.shadowCasters / frames;
    if (place == Place::Walk) state.counters["tweens"] = sample.tweens / frames;
  }
}

BENCHMARK_CAPTURE(GameFrame, StartScreen, Place::StartScreen)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GameFrame, WalkL5, Place::Walk)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
