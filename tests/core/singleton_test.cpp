/*
 * Checks two kinds of single instance: a plain class made on first access, and a scene component
 * that makes its own object when no copy exists. For the first, the constructor's form is checked
 * at compile time and a race between threads at run time. For the second, the tests follow a copy
 * through creation, duplication and destruction, stepping the engine wherever destruction has to
 * take effect.
 */
#include "core/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/mono_singleton.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"
#include "support/test_engine.h"

namespace Quorvel::Manager {
namespace {

// Atomic because constructors would run in several threads at once if the guard under test failed.
std::atomic<int> madeCount{0};

class Counted : public Singleton<Counted> {
  // The constructor is private, so the base can call it only as a friend.
  friend class Singleton<Counted>;
  Counted() {
    ++madeCount;
    // Widens the window in which a second thread could slip past an unlocked check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
};

// The constructor is private and the base is no friend, so the base cannot reach it.
class NotAFriend : public Singleton<NotAFriend> {
  NotAFriend() = default;
};
class PublicConstructor : public Singleton<PublicConstructor> {
 public:
  PublicConstructor() = default;
};
// The base is a friend here, but there is no constructor it could call without an argument.
class OnlyWithParameter : public Singleton<OnlyWithParameter> {
  friend class Singleton<OnlyWithParameter>;
  explicit OnlyWithParameter(int) {}
};

// A missing or public parameterless constructor is refused at compile time.
static_assert(Singleton<Counted>::kHasNonPublicDefaultConstructor);
static_assert(!Singleton<NotAFriend>::kHasNonPublicDefaultConstructor);
static_assert(!Singleton<PublicConstructor>::kHasNonPublicDefaultConstructor);
static_assert(!Singleton<OnlyWithParameter>::kHasNonPublicDefaultConstructor);

TEST(Singleton, OneInstanceMadeOnceEvenWhenThreadsRaceForIt) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each one writes its own slot without a lock or a
  // reallocation; the joins come before any slot is read.
  std::vector<Counted*> seen(8, nullptr);
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &Counted::Instance(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(madeCount.load(), 1);
  for (Counted* p : seen) EXPECT_EQ(p, &Counted::Instance());
  EXPECT_EQ(madeCount.load(), 1);
}

class PoolLike : public MonoSingleton<PoolLike> {
  QUORVEL_COMPONENT(PoolLike)
 public:
  int setUps = 0;

 protected:
  void OnCreate() override {
    MonoSingleton::OnCreate();
    // Asked after the base's OnCreate has run, so that a surplus copy does not count a set-up.
    if (IsInstance()) ++setUps;
  }
};

using MonoSingletonTest = Testing::EngineTest;

TEST_F(MonoSingletonTest, InstanceWithNoCopyMakesANamedObjectOnce) {
  PoolLike& made = PoolLike::Instance();
  EXPECT_EQ(made.gameObject().name(), "[PoolLike]");
  EXPECT_TRUE(made.gameObject().keepAlive());
  EXPECT_EQ(made.setUps, 1);
  EXPECT_EQ(&PoolLike::Instance(), &made);
  // One object in total shows that the second Instance call made nothing.
  EXPECT_EQ(scene().objectCount(), 1u);
}

TEST_F(MonoSingletonTest, FirstCopyStaysAndALaterCopyIsGoneAfterTheFrame) {
  Platform::GameObject& first = scene().CreateObject("first");
  PoolLike& kept = first.AddComponent<PoolLike>();
  Platform::GameObject& second = scene().CreateObject("second");
  second.AddComponent<PoolLike>();
  Platform::Ref<Platform::GameObject> secondRef(second);
  EXPECT_EQ(&PoolLike::Instance(), &kept);
  EXPECT_TRUE(secondRef);  // destruction waits for the end of the frame
  engine().StepFixed();
  // The whole object that carried the later copy is gone, not just its component.
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(&PoolLike::Instance(), &kept);
  EXPECT_EQ(kept.setUps, 1);
}

TEST_F(MonoSingletonTest, DestroyingTheCopyEmptiesItAndTheNextAccessMakesANewOne) {
  Platform::GameObject& placed = scene().CreateObject("placed");
  placed.AddComponent<PoolLike>();
  // Instance returns the placed copy here, so no "[PoolLike]" object exists until the access after
  // the destruction.
  Platform::Ref<PoolLike> old(PoolLike::Instance());
  scene().Destroy(placed);
  engine().StepFixed();
  EXPECT_FALSE(old);
  PoolLike& fresh = PoolLike::Instance();
  EXPECT_EQ(fresh.gameObject().name(), "[PoolLike]");
  // Compares references and not addresses, since a new component may be given the memory of the
  // destroyed one.
  EXPECT_NE(Platform::Ref<PoolLike>(fresh), old);
}

}  // namespace
}  // namespace Quorvel::Manager
