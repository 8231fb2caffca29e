// Whole-frame cost of the game headless: the real main scene, the real levels and the autoplay
// bot, stepped at the fixed 1/60 s, each frame timed on its own. Reports, per level and for
// the session, the median and 99th percentile frame and the simulated frames per second; the
// same on stress levels with 10x and 25x the largest level's pickups, coins and gates; and the
// heap allocations per frame, counted by the operator new of this program: per walk frame,
// and the worst frame of the whole five-level session apart from the frames that lay a level
// out (the level's copy, its pickups and coins, made in one frame each).
//
//   build/release/bench/frame_bench [--repeat 3] [--seed 7]
//   build/release/bench/frame_bench --where 1   (one session: the call stack of every
//                                                allocation outside lay-out frames)
#include <execinfo.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/message/message_manager.h"
#include "devtools/autoplay.h"
#include "flow/level_manager.h"
#include "flow/play_state_manager.h"
#include "level_builder.h"
#include "platform/input/input.h"
#include "platform/kernel/engine.h"
#include "platform/kernel/random.h"
#include "platform/log/log.h"
#include "platform/shell/backend_sets.h"
#include "platform/store/key_value_store.h"
#include "stress_layout.h"
#include "world/scene_manager.h"

// ---- Counting allocator: every operator new of the process (the game libraries included) ----

namespace {
std::atomic<std::uint64_t> gAllocations{0};
// --where: the call stack of each counted allocation goes to stderr while this is set.
std::atomic<bool> gWhere{false};
thread_local bool tInWhere = false;

void Where() {
  if (!gWhere.load(std::memory_order_relaxed) || tInWhere) return;
  tInWhere = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  std::fputs("allocation:\n", stderr);
  backtrace_symbols_fd(frames + 1, n - 1, 2);
  tInWhere = false;
}

void* Allocate(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  Where();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  Where();
  const std::size_t a = static_cast<std::size_t>(align);
  void* p = nullptr;
  if (posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size ? size : 1) == 0) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace Quorvel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kAssets = fs::path(__FILE__).parent_path().parent_path() / "assets";
// Frames after the walk begins that still count as its start (the first lay-out, the camera
// settling); the steady walk is what follows.
constexpr int kWalkWarmup = 60;

struct Frame {
  std::int64_t ns;
  std::uint32_t allocations;
  Enum::PlayState state;  // at the start of the frame
  int level;
  int walkFrame;  // frames since the walk began, -1 outside the walk
  bool laysOut;   // a level was laid out in this frame
};

struct Session {
  std::vector<Frame> frames;
  int levelsWon = 0;
  std::string way;
};

// One autoplay session of `levels` levels from stored level `firstLevel`, on `assets`.
Session Play(const fs::path& assets, int firstLevel, int levels, std::uint64_t seed,
             int frameBudget, bool where = false) {
  const fs::path dir =
      fs::temp_directory_path() / fmt::format("quorvel-frame-bench-{}", ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  Message::MessageManager::Instance().Clear();
  Manager::PlayStateManager::Instance().Switch(Enum::PlayState::Wait);
  Platform::KeyValueStore::OpenShared(dir / Platform::KeyValueStore::kFileName);
  Platform::KeyValueStore::Shared().SetInt("QRVLevel", firstLevel);
  Platform::Random::Seed(seed);

  Session session;
  session.frames.reserve(static_cast<std::size_t>(frameBudget));
  {
    Platform::Engine engine(Platform::EngineOptions{.assetsDir = assets},
                            Platform::HeadlessBackends());
    auto bot = std::make_unique<Devtools::Autoplay>(Devtools::AutoplayOptions{
        .way = Devtools::AutoplayWay::Random, .levels = levels, .seed = seed});
    Devtools::Autoplay& player = *bot;
    engine.Get<Platform::Input>().SetSource(std::move(bot));
    engine.LoadScene("Scenes/Main");
    const auto& states = Manager::PlayStateManager::Instance();
    const auto& levelManager = Manager::LevelManager::Instance();
    int walkFrame = -1;
    auto builds = [] {
      const auto* scenes = Manager::SceneManager::LiveInstance();
      return scenes ? scenes->levelBuildCount : 0;
    };
    for (int i = 0; i < frameBudget && !player.finished(); ++i) {
      const Enum::PlayState state = states.curState();
      walkFrame = state == Enum::PlayState::Walk ? walkFrame + 1 : -1;
      const int level = levelManager.curLevel();
      const int built = builds();
      if (where) {
        std::fflush(stdout);
        std::fprintf(stderr, "frame %d (level %d)\n", i, level);
        gWhere = i > 0;
      }
      const std::uint64_t a0 = gAllocations.load(std::memory_order_relaxed);
      const auto t0 = Clock::now();
      engine.StepFixed();
      const auto t1 = Clock::now();
      const std::uint64_t a1 = gAllocations.load(std::memory_order_relaxed);
      gWhere = false;
      session.frames.push_back(
          {std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count(),
           static_cast<std::uint32_t>(a1 - a0), state, level, walkFrame, builds() != built});
      if (where && builds() != built) std::fprintf(stderr, "(frame %d laid a level out)\n", i);
    }
    session.levelsWon = player.levelsWon();
    if (player.way()) session.way = *player.way() == Enum::Way::Fly ? "Fly" : "Swim";
  }
  Message::MessageManager::Instance().Clear();
  Platform::KeyValueStore::CloseShared();
  fs::remove_all(dir);
  return session;
}

// Play in a child process: the game keeps process-wide state (singletons, the bus) that a
// second session in the same process would inherit, so every session starts from a fresh one.
Session PlayFresh(const fs::path& assets, int firstLevel, int levels, std::uint64_t seed,
                  int frameBudget) {
  const fs::path out =
      fs::temp_directory_path() / fmt::format("quorvel-frame-bench-{}.frames", ::getpid());
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    const Session s = Play(assets, firstLevel, levels, seed, frameBudget);
    std::ofstream file(out, std::ios::binary);
    const std::size_t n = s.frames.size();
    file.write(reinterpret_cast<const char*>(&s.levelsWon), sizeof s.levelsWon);
    file << s.way << '\n';
    file.write(reinterpret_cast<const char*>(&n), sizeof n);
    file.write(reinterpret_cast<const char*>(s.frames.data()),
               static_cast<std::streamsize>(n * sizeof(Frame)));
    file.close();
    std::_Exit(file ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Session s;
  std::ifstream file(out, std::ios::binary);
  std::size_t n = 0;
  file.read(reinterpret_cast<char*>(&s.levelsWon), sizeof s.levelsWon);
  std::getline(file, s.way);
  file.read(reinterpret_cast<char*>(&n), sizeof n);
  if (!file || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("frame_bench: a session's process failed");
  s.frames.resize(n);
  file.read(reinterpret_cast<char*>(s.frames.data()),
            static_cast<std::streamsize>(n * sizeof(Frame)));
  file.close();
  fs::remove(out);
  return s;
}

struct Stats {
  std::size_t frames = 0;
  double medianUs = 0, p99Us = 0, fps = 0;
};

Stats Measure(const std::vector<Frame>& frames, auto&& keep) {
  std::vector<std::int64_t> ns;
  double total = 0;
  for (const Frame& f : frames)
    if (keep(f)) ns.push_back(f.ns), total += static_cast<double>(f.ns);
  Stats s;
  s.frames = ns.size();
  if (ns.empty()) return s;
  std::sort(ns.begin(), ns.end());
  auto at = [&](double q) {
    return static_cast<double>(
               ns[static_cast<std::size_t>(q * static_cast<double>(ns.size() - 1))]) /
           1000.0;
  };
  s.medianUs = at(0.5);
  s.p99Us = at(0.99);
  s.fps = static_cast<double>(ns.size()) * 1e9 / total;
  return s;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Median over repeated runs of each figure.
Stats MedianOf(const std::vector<Stats>& runs) {
  Stats s;
  std::vector<double> m, p, f;
  for (const Stats& r : runs) m.push_back(r.medianUs), p.push_back(r.p99Us), f.push_back(r.fps);
  s.frames = runs.empty() ? 0 : runs.front().frames;
  s.medianUs = Median(m), s.p99Us = Median(p), s.fps = Median(f);
  return s;
}

void PrintRow(const std::string& what, const Stats& s) {
  fmt::print("  {:<28} {:>8} {:>10.2f} {:>10.2f} {:>12.0f}\n", what, s.frames, s.medianUs, s.p99Us,
             s.fps);
}
void PrintHeader() {
  fmt::print("  {:<28} {:>8} {:>10} {:>10} {:>12}\n", "frames of", "frames", "median us", "p99 us",
             "frames/s");
}

bool All(const Frame&) { return true; }
bool Walking(const Frame& f) { return f.state == Enum::PlayState::Walk; }

// A copy of the real asset folder (the store refuses links that lead out of it) with the
// largest level (L5) replaced by a stress level.
fs::path StressAssets(int times, const fs::path& root) {
  const fs::path dir = root / fmt::format("stress-{}", times);
  fs::remove_all(dir);
  fs::create_directories(root);
  fs::copy(kAssets, dir, fs::copy_options::recursive);
  std::ofstream(dir / "Levels/L5.json") << Tools::BuildLevel(Tools::StressLayout(times)).dump(1);
  return dir;
}

struct Options {
  int repeat = 3;
  std::uint64_t seed = 7;
  int only = 0;  // --stress N: only the stress level of N copies (for a profiler)
  bool where = false;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--repeat") == 0) o.repeat = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seed") == 0) o.seed = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--stress") == 0) o.only = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--where") == 0) o.where = std::atoi(argv[i + 1]) != 0;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  Platform::Log::Configure({.filePath = {}, .consoleColors = false, .console = false});
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (options.where) {
    const Session s = Play(kAssets, 1, 5, options.seed, 30000 * 5, true);
    fmt::print("won {} levels in {} frames\n", s.levelsWon, s.frames.size());
    return 0;
  }
  if (options.only) {
    const fs::path root = fs::temp_directory_path() / fmt::format("quorvel-stress-{}", ::getpid());
    const Session s =
        Play(StressAssets(options.only, root), 5, 1, options.seed, 30000 * options.only);
    PrintHeader();
    PrintRow(fmt::format("stress {}x (won {})", options.only, s.levelsWon), Measure(s.frames, All));
    fs::remove_all(root);
    return 0;
  }

  // 1. The standard levels: one session that wins all five, repeated.
  constexpr int kLevels = 5;
  std::vector<Stats> all, walk;
  std::map<int, std::vector<Stats>> perLevel;
  Session last;
  for (int r = 0; r < options.repeat; ++r) {
    last = PlayFresh(kAssets, 1, kLevels, options.seed, 30000 * kLevels);
    all.push_back(Measure(last.frames, All));
    walk.push_back(Measure(last.frames, Walking));
    for (int level = 1; level <= kLevels; ++level)
      perLevel[level].push_back(Measure(last.frames, [level](const Frame& f) {
        return f.level == level && f.state == Enum::PlayState::Walk;
      }));
  }
  fmt::print(
      "Headless frame, autoplay over levels 1-{} (won {}, first way {}), median of {} runs\n",
      kLevels, last.levelsWon, last.way, options.repeat);
  PrintHeader();
  PrintRow("whole session", MedianOf(all));
  PrintRow("walk", MedianOf(walk));
  for (const auto& [level, runs] : perLevel)
    PrintRow(fmt::format("walk of L{}", level), MedianOf(runs));

  // 3. Allocations per walk frame, from the last standard session.
  {
    std::uint64_t steady = 0, steadyFrames = 0, steadyAllocating = 0, start = 0, startFrames = 0;
    std::uint32_t most = 0;
    for (const Frame& f : last.frames) {
      if (f.walkFrame < 0) continue;
      if (f.walkFrame < kWalkWarmup) {
        start += f.allocations, ++startFrames;
        continue;
      }
      ++steadyFrames;
      steady += f.allocations;
      if (f.allocations) ++steadyAllocating;
      most = std::max(most, f.allocations);
    }
    fmt::print("\nHeap allocations (operator new) per walk frame\n");
    fmt::print(
        "  steady walk (after frame {}): {} frames, {} allocations, {:.3f} per frame, "
        "{} frames allocate, at most {} in one\n",
        kWalkWarmup, steadyFrames, steady,
        steadyFrames ? static_cast<double>(steady) / static_cast<double>(steadyFrames) : 0.0,
        steadyAllocating, most);
    fmt::print("  walk start (first {} frames of each walk): {} frames, {} allocations\n",
               kWalkWarmup, startFrames, start);
    std::uint64_t whole = 0;
    for (const Frame& f : last.frames) whole += f.allocations;
    fmt::print("  whole session: {} frames, {} allocations\n", last.frames.size(), whole);

    // Every frame of the session but those that lay a level out (the first frame, which
    // starts every object of the loaded scene, is shown apart).
    std::uint64_t layoutFrames = 0, layoutAllocs = 0, others = 0, allocating = 0;
    const Frame* worst = nullptr;
    std::size_t worstAt = 0;
    for (std::size_t i = 1; i < last.frames.size(); ++i) {
      const Frame& f = last.frames[i];
      if (f.laysOut) {
        ++layoutFrames, layoutAllocs += f.allocations;
        continue;
      }
      others += f.allocations;
      if (f.allocations) ++allocating;
      if (!worst || f.allocations > worst->allocations) worst = &f, worstAt = i;
    }
    fmt::print("  first frame (starts the loaded scene): {} allocations\n",
               last.frames.empty() ? 0 : last.frames.front().allocations);
    fmt::print("  frames laying a level out: {} frames, {} allocations\n", layoutFrames,
               layoutAllocs);
    fmt::print("  every other frame: {} frames, {} allocations, {} frames allocate",
               last.frames.size() - 1 - layoutFrames, others, allocating);
    if (worst)
      fmt::print(", worst frame {} (level {}, {}) with {}\n", worstAt, worst->level,
                 worst->walkFrame >= 0 ? fmt::format("walk frame {}", worst->walkFrame)
                                       : fmt::format("state {}", static_cast<int>(worst->state)),
                 worst->allocations);
    else
      fmt::print("\n");
  }

  // 2. Scaling: the largest level alone, then its stress copies in its place.
  const fs::path root = fs::temp_directory_path() / fmt::format("quorvel-stress-{}", ::getpid());
  fmt::print("\nScaling: level 5 alone and stress levels with N x its pickups, coins and gates\n");
  PrintHeader();
  double standardMedian = 0;
  for (int times : {1, 10, 25}) {
    const fs::path assets = times == 1 ? kAssets : StressAssets(times, root);
    std::vector<Stats> runs, walks;
    int won = 0;
    for (int r = 0; r < options.repeat; ++r) {
      const Session s = PlayFresh(assets, 5, 1, options.seed, 30000 * times);
      runs.push_back(Measure(s.frames, All));
      walks.push_back(Measure(s.frames, Walking));
      won = s.levelsWon;
    }
    const Stats whole = MedianOf(runs), walking = MedianOf(walks);
    if (times == 1) standardMedian = walking.medianUs;
    const std::string name = times == 1 ? "L5" : fmt::format("stress {}x", times);
    PrintRow(name + (won ? "" : " (not won)") + ", session", whole);
    PrintRow(name + ", walk", walking);
    if (times > 1)
      fmt::print("  {:<28} walk median {:.2f} x level 5's\n", name,
                 walking.medianUs / standardMedian);
  }
  fs::remove_all(root);
  return 0;
}
