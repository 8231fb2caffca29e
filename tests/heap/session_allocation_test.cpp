// A headless bot session over several levels allocates on the heap only where a level is laid
// out (its copy, its pickups and coins) and in the first frame, which starts the loaded scene:
// everything the play needs later is readied then. This program counts every operator new of
// the process, the game and engine libraries included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/message/message_manager.h"
#include "devtools/autoplay.h"
#include "flow/play_state_manager.h"
#include "platform/input/input.h"
#include "platform/kernel/engine.h"
#include "platform/kernel/random.h"
#include "platform/shell/backend_sets.h"
#include "platform/store/key_value_store.h"
#include "support/address_sanitizer.h"
#include "world/scene_manager.h"

namespace {
// Every replaced allocating operator adds to this tally. It is atomic because operator new may be
// called from any thread; relaxed order is enough, as the number guards no other data. Being
// constant-initialised, it is ready before other static objects allocate.
std::atomic<std::uint64_t> gAllocations{0};

#if !QUORVEL_ADDRESS_SANITIZER
// A size of 0 asks malloc for 1 byte: malloc(0) may return null, which operator new must not, and
// which would be taken here for exhausted memory.
void* Counted(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// posix_memalign accepts only alignments that are multiples of a pointer's size, so a smaller
// request is raised: with 8-byte pointers, 4 becomes 8.
void* CountedAligned(std::size_t size, std::align_val_t align) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  void* p = nullptr;
  if (posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size ? size : 1) == 0) return p;
  throw std::bad_alloc();
}
#endif
}  // namespace

#if !QUORVEL_ADDRESS_SANITIZER
// Under AddressSanitizer its own allocator stays in place (the test is skipped there).
void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
// This form reports failure as null. It does not go through Counted, whose bad_alloc would end the
// program on leaving a noexcept function.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) { return CountedAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedAligned(size, a); }
// Memory from both malloc and posix_memalign goes back through free, so all the forms below share
// it and ignore size and alignment.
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
#endif

namespace {

using namespace Quorvel;
namespace fs = std::filesystem;

struct Allocating {
  int frame;
  std::uint64_t count;
};

struct Session {
  int levelsWon = 0;
  int frames = 0;
  std::vector<Allocating> allocating;  // frames outside the first and the lay-outs
};

// Plays one session in a scratch directory of its own and returns plain values that outlive the
// engine. The process id in the directory name keeps test programs running side by side apart.
Session Play(Devtools::AutoplayWay way, int levels, std::uint64_t seed) {
  const fs::path dir =
      fs::temp_directory_path() / ("quorvel-heap-test-" + std::to_string(::getpid()));
  // A directory left by an earlier process with the same id would bring its saved values into this
  // session.
  fs::remove_all(dir);
  fs::create_directories(dir);
  Message::MessageManager::Instance().Clear();
  Manager::PlayStateManager::Instance().Switch(Enum::PlayState::Wait);
  Platform::KeyValueStore::OpenShared(dir / Platform::KeyValueStore::kFileName);
  // Seeding comes before the engine is built, so draws made during its construction or the scene
  // load follow the seed too.
  Platform::Random::Seed(seed);

  Session session;
  // Together with the limit checked before push_back, this keeps the list from growing during
  // play; a session records at most 4096 frames.
  session.allocating.reserve(4096);
  {
    Platform::Engine engine(Platform::EngineOptions{.assetsDir = QUORVEL_TEST_ASSETS},
                            Platform::HeadlessBackends());
    auto bot = std::make_unique<Devtools::Autoplay>(
        Devtools::AutoplayOptions{.way = way, .levels = levels, .seed = seed});
    // The bot's ownership moves to the input below, while the object stays where it is. This
    // reference lets the loop ask for its progress, but only as long as the engine lives.
    const Devtools::Autoplay& player = *bot;
    engine.Get<Platform::Input>().SetSource(std::move(bot));
    engine.LoadScene("Scenes/Main");
    auto builds = [] {
      const auto* scenes = Manager::SceneManager::LiveInstance();
      return scenes ? scenes->levelBuildCount : 0;
    };
    // A bot that gets stuck still ends: 3600 steps a level, so 18000 for five levels.
    for (int i = 0; i < 60 * 60 * levels && !player.finished(); ++i) {
      const int built = builds();
      // The two loads enclose nothing but the step, so the bookkeeping around it is not charged to
      // the frame.
      const std::uint64_t before = gAllocations.load(std::memory_order_relaxed);
      engine.StepFixed();
      const std::uint64_t made = gAllocations.load(std::memory_order_relaxed) - before;
      // A frame whose step raised the build count laid out a level and is left out, like frame 0.
      if (i > 0 && builds() == built && made > 0 && session.allocating.size() < 4096)
        session.allocating.push_back({i, made});
      session.frames = i + 1;
    }
    // Read inside the block, since the player goes when the engine does.
    session.levelsWon = player.levelsWon();
  }
  // The engine is gone by here. The store is closed before its directory is removed, because its
  // file lies in it.
  Message::MessageManager::Instance().Clear();
  Platform::KeyValueStore::CloseShared();
  fs::remove_all(dir);
  return session;
}

#if QUORVEL_ADDRESS_SANITIZER
constexpr bool kCounting = false;
#else
constexpr bool kCounting = true;
#endif

// The benchmark's session: five levels, the way drawn for each, so both finales are played
// (the swim one frames its own camera shot).
TEST(SessionAllocationTest, NoFrameButTheFirstAndTheLayOutsAllocates) {
  if (!kCounting) GTEST_SKIP() << "AddressSanitizer keeps its own operator new";
  const Session s = Play(Devtools::AutoplayWay::Random, 5, 7);
  // An empty list would prove little for a session that stopped early, so five wins and more than
  // 3000 frames are asked for as well.
  EXPECT_EQ(s.levelsWon, 5);
  EXPECT_GT(s.frames, 5 * 600);
  std::string where;
  for (const Allocating& a : s.allocating)
    where += " frame " + std::to_string(a.frame) + ": " + std::to_string(a.count) + ";";
  EXPECT_TRUE(s.allocating.empty())
      << s.allocating.size() << " of " << s.frames << " frames allocate:" << where;
}

}  // namespace
